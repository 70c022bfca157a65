#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// Token types handed from the scanner to the parser.
enum SfzTokenType : int {
    SfzTokenEnd = 0,     // end of input
    SfzTokenName = 1,    // opcode name, without the "=" after it
    SfzTokenValue = 2,   // value text, trailing blanks kept
    SfzTokenHeader = 3,  // "<" letters ">"
    SfzTokenComment = 4, // blanks and line feeds before it, the comment, its line feed
};

// Text of a file brought into the scanner's form: CR dropped, a byte 26 ends the text, the text
// taken in blocks of 4096 bytes of which the first that holds a byte below 9 ends the copy and
// marks the file invalid, three line feeds appended.
struct SfzFileText {
    std::string Text;
    bool Valid = true;
};

// Prepares file text fed in pieces of any size, so a large file that turns out to be no text is
// not read whole.
class SfzFileTextPreparer {
public:
    static constexpr size_t BlockSize = 4096;

    // Returns false once the text has ended (byte 26 or an invalid block): later bytes are ignored.
    bool Add(std::string_view bytes);
    SfzFileText Finish();
    void Reserve(size_t bytes) { Result.Text.reserve(std::min(bytes, size_t{1} << 28) + 3); }

private:
    bool EndBlock();

    SfzFileText Result;
    size_t BlockStart = 0; // where the block being copied begins in the text
    bool BlockBad = false;
    bool Ended = false;
};

SfzFileText PrepareSfzFileText(std::string_view bytes);

// Reads and prepares the file at path. Returns false, with the system's reason, when the file
// cannot be opened or read; text then holds what was read before the failure, prepared.
bool ReadSfzFileText(const std::string& path, SfzFileText& text, std::string& reason);

// Text of a stream (pasted text): CR dropped and three line feeds appended; no other test.
std::string PrepareSfzStreamText(std::string_view bytes);

// Cuts prepared text into tokens. The scanner holds the whole text, so a token of any length is
// taken whole. Characters no rule takes are discarded.
class SfzScanner {
public:
    void SetInput(std::string text);
    bool HasInput() const { return !Text.empty(); }

    // The next token's type and text (valid until the input is next set or ends); SfzTokenEnd at
    // the end of the input, which also drops the input.
    int Next(std::string_view& token);
    // Where a token that Next returned begins in the input; npos for any other text.
    size_t Offset(std::string_view token) const {
        if (token.data() < Text.data() || token.data() > Text.data() + Text.size())
            return std::string::npos;
        return static_cast<size_t>(token.data() - Text.data());
    }

private:
    int Comment(size_t start, size_t slash, std::string_view& token);
    int Word(size_t start, bool valueOnly, std::string_view& token);
    // Where a value that a name follows on its line ends: at its last blank, or before a
    // comment in it.
    size_t ValueBeforeComment(size_t start, size_t lastBlank) const;

    std::string Text;
    size_t Pos = 0;
    size_t NameEnd = std::string::npos;     // position of the "=" that ends the last name
    size_t AfterEquals = std::string::npos; // position right after that "=" once it is skipped
};
