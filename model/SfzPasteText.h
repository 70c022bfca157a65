#pragma once

#include <string>
#include <string_view>

// Clipboard text as a paste reads it: CR dropped and every ASCII letter lower-cased, except in
// the values of the opcode "sample", whose file names keep their letter case.
std::string LowerCasePastedText(std::string_view text);
