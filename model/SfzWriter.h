#pragma once

#include "platform/core/AtomicFile.h"

#include <string>

class SfzInstrument;

// The templates file in the program's folder: written without groups.
inline constexpr char TemplatesFileName[] = "voriduzurarovo.rur";

// Grouping modes of WriteSfzFile.
enum SfzGrouping : int { SfzNoGroups = 0, SfzOneGroup = 1, SfzMultipleGroups = 2 };

// The text WriteSfzFile writes: the file comment, the properties, the control lines and kept
// blocks, then every active region in row order with its comment, shared opcodes in "<group>"
// blocks as the mode asks. The templates file (named in path) gets no groups, control lines or
// kept blocks. CR LF line ends. Sets the group ids of the document's values.
std::string BuildSfzFileText(SfzInstrument* document, const std::string& path, int mode);

// Replaces the file at path with the document's text (see WriteFileAtomically).
FileWriteResult WriteSfzFile(SfzInstrument* document, const std::string& path, int mode);
