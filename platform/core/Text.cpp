/*
 * Cleans up byte strings, either by trimming their ends or by swapping unwanted bytes for blanks
 * one for one, so that the blanking functions keep the text's length.
 */
#include "platform/core/Text.h"

namespace {
bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= 32;
}
} // namespace

std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

std::string_view TrimView(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    // A text of nothing but blanks leaves first equal to last, so this loop is skipped and the
    // view is empty.
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string BlankControls(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    return line;
}

std::string BlankUnreadableBytes(std::string_view text) {
    std::string kept(text);
    for (char& c : kept)
        if (static_cast<unsigned char>(c) < 9 || c == 26)
            c = ' ';
    return kept;
}
