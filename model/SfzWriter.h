#pragma once

#include "platform/core/AtomicFile.h"

#include <string>

class SfzInstrument;

// The templates file in the program's folder: written without groups.
inline constexpr char TemplatesFileName[] = "voriduzurarovo.rur";

// Grouping modes of WriteSfzFile.
enum SfzGrouping : int { SfzNoGroups = 0, SfzOneGroup = 1, SfzMultipleGroups = 2 };

// The text WriteSfzFile writes: the file comment, the properties, then every active region in
// row order with shared opcodes in "<group>" blocks as the mode asks (none when path names the
// templates file). CR LF line ends. Sets the group ids of the document's values.
std::string BuildSfzFileText(SfzInstrument* document, const std::string& path, int mode);

// Replaces the file at path with the document's text (see WriteFileAtomically).
FileWriteResult WriteSfzFile(SfzInstrument* document, const std::string& path, int mode);
