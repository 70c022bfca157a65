#pragma once

#include <string>

// The raw help prose of an opcode, "" when no key line of the help table names it (letter case
// significant).
std::string GetOpcodeHelpText(const std::string& name);

// The short hint made from a raw help text: the part before the first "|", trimmed, with line
// breaks every 30 characters or so.
std::string MakeOpcodeHint(const std::string& rawHelp);
