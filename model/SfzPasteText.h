#pragma once

#include "model/SfzDirectives.h"

#include <string>
#include <string_view>

class LogPane;
class SfzInstrument;

// Clipboard text with its directive lines run ("#define", "#include"), before its letter case is
// folded: CR dropped, the bytes a file cannot hold made blanks (BlankUnreadableBytes), so that
// what is pasted saves into a file that reads back; includes resolve against the folder of the
// document's file, and are skipped with a log line when it has none.
std::string ExpandPastedText(std::string_view text, const SfzInstrument& document, LogPane* log,
                             size_t limit = SfzExpandedTextLimit);

// Clipboard text as a paste reads it: CR dropped and every ASCII letter lower-cased, except in
// the values of the opcode "sample", whose file names keep their letter case.
std::string LowerCasePastedText(std::string_view text);
