#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "model/SfzRegion.h"
#include "model/SfzScanner.h"
#include "model/SfzWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Feeds arbitrary bytes to the scanner, to the file reader and to the paste reader, writes the
// document in every grouping mode and as clipboard text, and checks that what was written reads
// back with the same values.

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

// The catalogue and the text pool only grow; start afresh now and then so that memory stays
// bounded over a long run.
void FreshCatalogueWhenGrown() {
    int defs = 0;
    for (SfzParamDef* def = OpcodeCatalogue; def; def = def->Next)
        ++defs;
    if (defs == 0 || defs > 5000 || TextPool.Count() > 50000) {
        ClearOpcodeCatalogue();
        BuildOpcodeCatalogue();
    }
    // Registered once the catalogue's own statics exist, so that it runs before they go.
    static const bool clearedAtExit = std::atexit(ClearOpcodeCatalogue) == 0;
    (void)clearedAtExit;
}

// The written values of the active regions in row order, in catalogue order. A name that begins
// with "/", or a value with "//", once their control characters are trimmed, makes a comment
// line when written and cannot read back; such values are left out.
std::string Values(SfzInstrument& document) {
    std::string dump;
    for (int row = 1; SfzRegion* r = document.FindRegion(row); ++row) {
        std::vector<SfzParam*> params;
        for (SfzParam* p = r->Params; p; p = p->Next)
            if (!CellIsDefault(p->Cell) && !p->GetName().starts_with("/") &&
                !p->GetValueText().starts_with("//"))
                params.push_back(p);
        std::sort(params.begin(), params.end(),
                  [](SfzParam* a, SfzParam* b) { return a->DefIndex < b->DefIndex; });
        dump += "<region>\n";
        for (SfzParam* p : params)
            dump += p->GetLine() + "\n";
    }
    return dump;
}

// Text that a file holds unchanged: no byte below 9 and no byte 26.
bool ReadsBackAsFile(const std::string& text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 9 || c == 26; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ScanAll(PrepareSfzFileText(bytes).Text);
    ScanAll(PrepareSfzStreamText(bytes));

    FreshCatalogueWhenGrown();
    NoteDisplayMode = size % 3;
    SfzInstrument document;
    ReadPreparedSfzText(&document, PrepareSfzFileText(bytes), true, nullptr);
    ParseStream(&document, bytes);
    document.SortRegions();
    const std::string values = Values(document);

    for (int mode : {0, 1, 2}) {
        const std::string text = BuildSfzFileText(&document, "fuzz.sfz", mode);
        if (!ReadsBackAsFile(text))
            continue;
        SfzInstrument readBack;
        if (!ReadPreparedSfzText(&readBack, PrepareSfzFileText(text), true, nullptr))
            std::abort();
        readBack.SortRegions();
        if (Values(readBack) != values)
            std::abort();
    }

    document.SelectRegions(nullptr, 0, true);
    SfzInstrument pasted;
    ParseStream(&pasted, document.SelectedRegionsText());
    pasted.SortRegions();
    if (Values(pasted) != values)
        std::abort();
    return 0;
}
