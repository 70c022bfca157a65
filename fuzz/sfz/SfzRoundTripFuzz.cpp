#include "SfzFuzzInput.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParser.h"
#include "model/SfzRegion.h"
#include "model/SfzWriter.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Reads arbitrary bytes as a file, as pasted text and as a stream, writes the document in every
// grouping mode and as clipboard text, and checks that what was written reads back with the same
// values, comments, control lines and kept blocks.

namespace {

// A name that begins with "/", or a value with "//", written on a line of its own begins a
// comment there.
bool ReadsAsComment(std::string_view name, std::string_view value) {
    return name.starts_with("/") || value.starts_with("//");
}

// The written values of the active regions in row order, in catalogue order. A name that begins
// with "/", or a value with "//", once their control characters are trimmed, makes a comment
// line when written and cannot read back; such values are left out.
std::string Values(SfzInstrument& document) {
    std::string dump;
    for (int row = 1; SfzRegion* r = document.FindRegion(row); ++row) {
        std::vector<SfzParam*> params;
        for (SfzParam* p = r->Params; p; p = p->Next)
            if (!CellIsDefault(p->Cell) && !ReadsAsComment(p->GetName(), p->GetValueText()))
                params.push_back(p);
        std::sort(params.begin(), params.end(),
                  [](SfzParam* a, SfzParam* b) { return a->DefIndex < b->DefIndex; });
        dump += "<region>\n";
        for (SfzParam* p : params)
            dump += p->GetLine() + "\n";
    }
    return dump;
}

// Whether the written text can keep the comments and blocks: no value of the document turns
// into a comment when written.
bool KeepsComments(SfzInstrument& document) {
    for (SfzRegion* r = document.HeadRegion->Next; r; r = r->Next)
        for (SfzParam* p = r->Params; p; p = p->Next)
            if (r->IsActive() && !CellIsDefault(p->Cell) &&
                ReadsAsComment(p->GetName(), p->GetValueText()))
                return false;
    std::vector<std::string> lines = document.ControlLines;
    for (const SfzKeptBlock& block : document.KeptBlocks)
        lines.insert(lines.end(), block.Lines.begin(), block.Lines.end());
    for (const std::string& line : lines) {
        const size_t equals = line.find('=');
        if (ReadsAsComment(std::string_view(line).substr(0, equals), line.substr(equals + 1)))
            return false;
    }
    return true;
}

// The comments of the active regions in row order, each line trimmed, empty ones left out: what
// a write and a read keep of them.
std::string Comments(SfzInstrument& document) {
    std::string dump;
    for (int row = 0; SfzRegion* r = row == 0 ? document.HeadRegion : document.FindRegion(row);
         ++row) {
        const std::string comment = r->GetComment();
        size_t start = 0;
        while (start <= comment.size()) {
            const size_t end = std::min(comment.find_first_of("\r\n", start), comment.size());
            const std::string line = Trim(std::string_view(comment).substr(start, end - start));
            if (!line.empty())
                dump += line + "\n";
            start = end + 1;
        }
        dump += "<region>\n";
    }
    return dump;
}

// The control lines and kept blocks.
std::string Blocks(const SfzInstrument& document) {
    std::string dump;
    for (const std::string& line : document.ControlLines)
        dump += line + "\n";
    for (const SfzKeptBlock& block : document.KeptBlocks) {
        dump += block.Header + "\n";
        for (const std::string& line : block.Lines)
            dump += line + "\n";
    }
    return dump;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const InputCatalogue catalogue;
    SfzInstrument document;
    ReadFuzzInput(document, bytes);
    ParseStream(&document, bytes);
    document.SortRegions();
    const std::string values = Values(document);
    const bool keepsComments = KeepsComments(document);
    const std::string comments = Comments(document);
    const std::string blocks = Blocks(document);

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
        if (keepsComments && (Comments(readBack) != comments || Blocks(readBack) != blocks))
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
