#pragma once

#include <string>
#include <string_view>

// Removes every character with a code up to 32 (blanks and control characters) at both ends.
// Bytes are compared unsigned, so UTF-8 text is ordinary text.
std::string Trim(std::string_view text);
// The same without a copy: the part of text that Trim would return.
std::string_view TrimView(std::string_view text);
// The text with every byte below 32 (line breaks, tabs, other control characters) turned into a
// blank, as one line of text.
std::string BlankControls(std::string_view text);
// The text with every byte that an SFZ file cannot hold turned into a blank: its reader takes a
// byte below 9 for a file that is no text, and a byte 26 for the end of the text. Line breaks and
// tabs stay.
std::string BlankUnreadableBytes(std::string_view text);
