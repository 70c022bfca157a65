// Parses any text as a value of every opcode kind, and checks that a parsed value written back
// as text parses to the same cell.
#include "model/OpcodeCatalogue.h"
#include "model/SfzParamDef.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
const char* const Opcodes[] = {"keyword", "sample",    "lokey",   "volume", "pan",
                               "cutoff",  "fil_type",  "offset",  "tune",   "sw_previous",
                               "lorand",  "loop_mode", "eq1_freq"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool built = [] {
        BuildOpcodeCatalogue();
        CurrentSampleList->Add("piano.wav");
        return true;
    }();
    (void)built;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* name : Opcodes) {
        const SfzParamDef* def = FindParamDef(name);
        ValueCell cell;
        def->ParseValue(text, cell);
        const std::string shown = def->ValueToText(cell);
        ValueCell again;
        def->ParseValue(shown, again);
        if (again.Value != cell.Value || again.Flags != cell.Flags)
            std::abort();
        def->AddToValue(static_cast<int64_t>(size) - 64, cell);
        (void)def->FormatLine(cell);
        (void)def->SortKeyText(cell, size % 2 == 0);
    }
    return 0;
}
