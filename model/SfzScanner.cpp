#include "model/SfzScanner.h"

#include "platform/core/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char EndOfText = 26;
constexpr char TextEnding[] = "\n\n\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsBlankOrLineFeed(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsWordEnd(char c) {
    return c == '\n' || c == '<' || c == '=';
}

constexpr uint64_t Ones = 0x0101010101010101ull;
constexpr uint64_t Highs = 0x80 * Ones;

// The high bit of every byte of x that equals c.
uint64_t BytesEqual(uint64_t x, char c) {
    const uint64_t y = x ^ (static_cast<unsigned char>(c) * Ones);
    const uint64_t low7 = 0x7F * Ones;
    return ~(((y & low7) + low7) | y | low7);
}

// The high bit of every byte of x below 9.
uint64_t BytesBelowNine(uint64_t x) {
    return ~((x | Highs) - 9 * Ones) & ~x & Highs;
}

// The length of the run of bytes before the first CR or end-of-text byte (n when there is
// none); bad is set when the run holds a byte below 9. Eight bytes at a time.
size_t RunLength(const char* p, size_t n, bool& bad) {
    size_t i = 0;
    uint64_t below = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x = 0;
        std::memcpy(&x, p + i, 8);
        const uint64_t stop = BytesEqual(x, '\r') | BytesEqual(x, EndOfText);
        if (stop != 0) {
            const int at = __builtin_ctzll(stop) >> 3;
            if (at > 0)
                below |= BytesBelowNine(x) & (~uint64_t(0) >> (64 - at * 8));
            bad |= below != 0;
            return i + at;
        }
        below |= BytesBelowNine(x);
    }
    bad |= below != 0;
    for (; i < n && p[i] != '\r' && p[i] != EndOfText; ++i)
        bad |= static_cast<unsigned char>(p[i]) < 9;
    return i;
}

} // namespace

bool SfzFileTextPreparer::Add(std::string_view bytes) {
    // Runs of bytes go straight into the text, cut at block ends; a block that turns out to hold
    // a byte below 9 is taken back out.
    std::string& text = Result.Text;
    size_t i = 0;
    while (!Ended && i < bytes.size()) {
        const size_t limit = std::min(bytes.size(), i + BlockSize - (text.size() - BlockStart));
        bool bad = false;
        const size_t end = i + RunLength(bytes.data() + i, limit - i, bad);
        BlockBad |= bad;
        text.append(bytes.data() + i, end - i);
        i = end;
        if (text.size() - BlockStart == BlockSize && !EndBlock())
            Ended = true;
        else if (i < bytes.size() && bytes[i] == EndOfText)
            Ended = true;
        else if (i < bytes.size() && bytes[i] == '\r')
            ++i;
    }
    return !Ended;
}

bool SfzFileTextPreparer::EndBlock() {
    if (BlockBad) {
        Result.Valid = false;
        Result.Text.resize(BlockStart);
        return false;
    }
    BlockStart = Result.Text.size();
    return true;
}

SfzFileText SfzFileTextPreparer::Finish() {
    if (Result.Valid)
        EndBlock(); // the last block, whole or not, is tested too
    Result.Text += TextEnding;
    SfzFileText done = std::move(Result);
    Result = {};
    BlockStart = 0;
    BlockBad = false;
    Ended = false;
    return done;
}

SfzFileText PrepareSfzFileText(std::string_view bytes) {
    SfzFileTextPreparer preparer;
    preparer.Add(bytes);
    return preparer.Finish();
}

bool ReadSfzFileText(const std::string& path, SfzFileText& text, std::string& reason) {
    SfzFileTextPreparer preparer;
    // Without O_NONBLOCK a named pipe would hold the open until something writes to it.
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    const int fd = file.Get();
    if (fd < 0) {
        reason = std::strerror(errno);
        text = preparer.Finish();
        return false;
    }
    struct stat info;
    const bool known = fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        reason = !known                  ? std::strerror(errno)
                 : S_ISDIR(info.st_mode) ? std::strerror(EISDIR)
                                         : "Not a regular file";
        text = preparer.Finish();
        return false;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    preparer.Reserve(size);
    // One read takes a small file whole; the next one finds its end.
    std::vector<char> chunk(std::min(size + 1, size_t{1} << 16));
    bool ok = true;
    for (;;) {
        const ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = std::strerror(errno);
            ok = false;
            break;
        }
        if (got == 0 || !preparer.Add(std::string_view(chunk.data(), static_cast<size_t>(got))))
            break;
    }
    text = preparer.Finish();
    return ok;
}

std::string PrepareSfzStreamText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + 3);
    text.assign(bytes);
    std::erase(text, '\r');
    text += TextEnding;
    return text;
}

void SfzScanner::SetInput(std::string text) {
    Text.swap(text); // the old text leaves with the argument, and its memory with it
    Pos = 0;
    NameEnd = AfterEquals = std::string::npos;
}

int SfzScanner::Next(std::string_view& token) {
    const size_t n = Text.size();
    while (Pos < n) {
        const size_t i = Pos;
        const char c = Text[i];
        if (IsBlankOrLineFeed(c)) {
            size_t j = i;
            while (j < n && IsBlankOrLineFeed(Text[j]))
                ++j;
            if (j < n && Text[j] == '/')
                return Comment(i, j, token);
            // Every position of the run fails the comment test the same way: skip the run.
            Pos = j;
            continue;
        }
        if (c == '/') {
            // A path right after a name's "=" is a value; "//" there still begins a comment.
            if (i == AfterEquals && !(i + 1 < n && Text[i + 1] == '/'))
                return Word(i, true, token);
            return Comment(i, i, token);
        }
        if (c == '<') {
            size_t j = i + 1;
            while (j < n && IsAsciiLetter(Text[j]))
                ++j;
            if (j > i + 1 && j < n && Text[j] == '>') {
                token = std::string_view(Text).substr(i, j + 1 - i);
                Pos = j + 1;
                return SfzTokenHeader;
            }
            Pos = i + 1;
            continue;
        }
        if (c == '=') {
            if (i == NameEnd)
                AfterEquals = i + 1;
            Pos = i + 1;
            continue;
        }
        return Word(i, false, token);
    }
    SetInput({});
    token = {};
    return SfzTokenEnd;
}

int SfzScanner::Comment(size_t start, size_t slash, std::string_view& token) {
    size_t end = Text.find('\n', slash);
    end = end == std::string::npos ? Text.size() : end + 1;
    token = std::string_view(Text).substr(start, end - start);
    Pos = end;
    return SfzTokenComment;
}

size_t SfzScanner::ValueBeforeComment(size_t start, size_t lastBlank) const {
    // A comment after the value ends it, also when the comment's text holds an "=":
    // "lfo_wave=0 // 1 = triangle" is no value followed by a name "=". Such a comment begins
    // after a blank before the last one.
    size_t blank = start;
    while (blank < lastBlank && !IsBlank(Text[blank]))
        ++blank;
    for (size_t at = blank; at + 1 < lastBlank; ++at)
        if (Text[at] == '/' && Text[at + 1] == '/' && IsBlank(Text[at - 1]))
            return at;
    return lastBlank + 1;
}

int SfzScanner::Word(size_t start, bool valueOnly, std::string_view& token) {
    const size_t n = Text.size();
    size_t e = start;
    size_t lastBlank = std::string::npos;
    // Eight bytes at a time up to the word's end, then byte by byte near the end of the text.
    for (; e + 8 <= n; e += 8) {
        uint64_t x = 0;
        std::memcpy(&x, Text.data() + e, 8);
        const uint64_t stop = BytesEqual(x, '\n') | BytesEqual(x, '<') | BytesEqual(x, '=');
        uint64_t blank = BytesEqual(x, ' ') | BytesEqual(x, '\t');
        const int at = stop != 0 ? __builtin_ctzll(stop) >> 3 : 8;
        if (at < 8)
            blank &= at == 0 ? 0 : ~uint64_t(0) >> (64 - at * 8);
        if (blank != 0)
            lastBlank = e + ((63 - __builtin_clzll(blank)) >> 3);
        if (at < 8) {
            e += at;
            break;
        }
    }
    while (e < n && !IsWordEnd(Text[e])) {
        if (IsBlank(Text[e]))
            lastBlank = e;
        ++e;
    }
    size_t end = e;
    int type = SfzTokenValue;
    if (e < n && Text[e] == '=') {
        if (lastBlank != std::string::npos) {
            // A comment needs a blank and "//" before the last blank: short values have none.
            end = lastBlank < start + 4 ? lastBlank + 1 : ValueBeforeComment(start, lastBlank);
        } else if (!valueOnly) {
            type = SfzTokenName;
            NameEnd = e;
        }
    }
    token = std::string_view(Text).substr(start, end - start);
    Pos = end;
    return type;
}
