#include "SfzFuzzInput.h"
#include "model/SfzInstrument.h"
#include "model/SfzScanner.h"
#include "model/SfzWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// Feeds arbitrary bytes to the scanner, to the file reader and to the paste reader, and checks
// that what the file reader and the paste command take in saves as text a file holds.

namespace {

// Scans the whole text and checks that every token is a non-empty piece of it.
void ScanAll(std::string text) {
    SfzScanner scanner;
    const size_t size = text.size();
    scanner.SetInput(std::move(text));
    std::string_view token;
    size_t taken = 0;
    while (int type = scanner.Next(token)) {
        if (type < SfzTokenName || type > SfzTokenComment || token.empty())
            std::abort();
        taken += token.size();
        if (taken > size)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const InputCatalogue catalogue;
    ScanAll(PrepareSfzFileText(bytes).Text);
    ScanAll(PrepareSfzStreamText(bytes));

    SfzInstrument document;
    ReadFuzzInput(document, bytes);
    document.SortRegions();
    if (!ReadsBackAsFile(BuildSfzFileText(&document, "fuzz.sfz", 0)))
        std::abort();
    return 0;
}
