#include "model/SfzScanner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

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

bool HasByteBelow9(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) < 9)
            return true;
    return false;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool SfzFileTextPreparer::Add(std::string_view bytes) {
    for (char c : bytes) {
        if (Ended)
            return false;
        if (c == EndOfText) {
            Ended = true;
            break;
        }
        if (c == '\r')
            continue;
        Block += c;
        if (Block.size() == BlockSize && !FlushBlock())
            Ended = true;
    }
    return !Ended;
}

bool SfzFileTextPreparer::FlushBlock() {
    if (HasByteBelow9(Block)) {
        Result.Valid = false;
        Block.clear();
        return false;
    }
    Result.Text += Block;
    Block.clear();
    return true;
}

SfzFileText SfzFileTextPreparer::Finish() {
    if (!Block.empty())
        FlushBlock();
    Result.Text += TextEnding;
    SfzFileText done = std::move(Result);
    Result = {};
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
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        reason = std::strerror(errno);
        text = preparer.Finish();
        return false;
    }
    char chunk[65536];
    for (;;) {
        size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        if (got > 0 && !preparer.Add(std::string_view(chunk, got)))
            break;
        if (got < sizeof chunk) {
            if (std::ferror(file.get())) {
                reason = std::strerror(errno);
                text = preparer.Finish();
                return false;
            }
            break;
        }
    }
    text = preparer.Finish();
    return true;
}

std::string PrepareSfzStreamText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + 3);
    for (char c : bytes)
        if (c != '\r')
            text += c;
    text += TextEnding;
    return text;
}

void SfzScanner::SetInput(std::string text) {
    Text = std::move(text);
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

int SfzScanner::Word(size_t start, bool valueOnly, std::string_view& token) {
    const size_t n = Text.size();
    size_t e = start;
    size_t lastBlank = std::string::npos;
    while (e < n && !IsWordEnd(Text[e])) {
        if (IsBlank(Text[e]))
            lastBlank = e;
        ++e;
    }
    size_t end = e;
    int type = SfzTokenValue;
    if (e < n && Text[e] == '=') {
        if (lastBlank != std::string::npos)
            end = lastBlank + 1;
        else if (!valueOnly) {
            type = SfzTokenName;
            NameEnd = e;
        }
    }
    token = std::string_view(Text).substr(start, end - start);
    Pos = end;
    return type;
}
