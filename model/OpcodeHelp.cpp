#include "model/OpcodeHelp.h"

// Placeholder until the help table lands.
std::string GetOpcodeHelpText(const std::string&) {
    return {};
}
std::string MakeOpcodeHint(const std::string&) {
    return {};
}
