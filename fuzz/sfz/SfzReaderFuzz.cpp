#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "model/SfzPasteText.h"
#include "model/SfzRegion.h"
#include "model/SfzScanner.h"
#include "model/SfzWriter.h"
#include "platform/core/LogPane.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// Feeds arbitrary bytes to the scanner, to the file reader and to the paste reader, checks that
// what the file reader and the paste command take in saves as text a file holds, writes the
// document in every grouping mode and as clipboard text, and checks that what was written reads
// back with the same values, comments, control lines and kept blocks.
//
// The input holds up to eight files, separated by lines "#file": the first is the document, the
// others are 1.sfz to 7.sfz beside it in a scratch folder, for its "#include" lines.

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

// The files of an input in the scratch folder; returns the document's path.
std::string WriteFiles(std::string_view bytes) {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zumar-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return std::filesystem::path(pattern);
    }();
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ignored;
                                          std::filesystem::remove_all(folder, ignored);
                                      }) == 0;
    (void)removedAtExit;
    constexpr std::string_view separator = "\n#file\n";
    for (int k = 0; k < 8; ++k) {
        size_t end = bytes.find(separator);
        if (k == 7 || end == std::string_view::npos)
            end = bytes.size();
        const std::string name = k == 0 ? "main.sfz" : std::to_string(k) + ".sfz";
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(end));
        bytes.remove_prefix(std::min(bytes.size(), end + separator.size()));
    }
    return (folder / "main.sfz").string();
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
    // Read as a file with the files it includes, then pasted twice: as the clipboard gives it
    // and as the paste command prepares it. Includes make at most 32 KB: text grown beyond that
    // by including files again and again finds nothing new but takes the time of many inputs.
    constexpr size_t limit = size_t{1} << 15;
    const std::string path = WriteFiles(bytes);
    SfzInstrument document;
    document.FullPath = path;
    document.HasFile = 1;
    LogPane log;
    SfzFileText file;
    std::string reason;
    ReadSfzFileText(path, file, reason);
    ReadPreparedSfzText(&document, std::move(file), true, nullptr, &log, path, limit);
    ParseStream(&document, LowerCasePastedText(ExpandPastedText(bytes, document, &log, limit)));
    // What the file reader and the paste command take in, a file can always hold.
    document.SortRegions();
    if (!ReadsBackAsFile(BuildSfzFileText(&document, "fuzz.sfz", 0)))
        std::abort();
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
