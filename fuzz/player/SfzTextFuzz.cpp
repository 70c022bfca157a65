#include "player/InstrumentLoader.h"
#include "player/SfzText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const SfzRegionText& region : ScanSfzText(text))
        for (const auto& [name, value] : region.opcodes) {
            ParseNote(value);
            ParseNumber(value);
        }
    // Sample names resolve into a folder that does not exist: only the description is built.
    SampleCache samples;
    BuildInstrument(text, "/nonexistent-zumar-fuzz/", samples);
    return 0;
}
