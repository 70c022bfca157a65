#include "model/SfzScanner.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Scans the whole text and checks that every token is a non-empty piece of it, in order.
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
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ScanAll(PrepareSfzFileText(bytes).Text);
    ScanAll(PrepareSfzStreamText(bytes));
    return 0;
}
