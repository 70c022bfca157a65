#pragma once

// What the reader's fuzz targets share: an input holds up to eight files, separated by lines
// "#file": the first is the document, the others are 1.sfz to 7.sfz beside it in a scratch
// folder, for its "#include" lines.

#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "model/SfzPasteText.h"
#include "platform/core/LogPane.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// The catalogue as built, for the length of one input: the defs and pooled texts the input
// adds go when it ends, so that memory stays bounded over a long run and an input frees what it
// took (else every input that meets a new opcode is run once more to look for a leak). Made
// before the input's documents, so that it goes after them.
class InputCatalogue {
public:
    InputCatalogue() : Mark(Built()) {}
    ~InputCatalogue() { TrimOpcodeCatalogue(Mark); }
    InputCatalogue(const InputCatalogue&) = delete;
    InputCatalogue& operator=(const InputCatalogue&) = delete;

private:
    static CatalogueMark Built() {
        static const CatalogueMark built = [] {
            BuildOpcodeCatalogue();
            // Registered once the catalogue's own statics exist, so that it runs before they go.
            std::atexit(ClearOpcodeCatalogue);
            return MarkOpcodeCatalogue();
        }();
        return built;
    }

    CatalogueMark Mark;
};

// The files of an input in the scratch folder; returns the document's path. An empty file that
// is already empty on disk is not written again.
inline std::string WriteFuzzFiles(std::string_view bytes) {
    static const std::filesystem::path folder = [] {
        // In memory where there is such a folder: a disk's file system flushes a file rewritten
        // from empty when it is closed.
        std::error_code unknown;
        const std::filesystem::path memory = "/dev/shm";
        const std::filesystem::path parent =
            std::filesystem::is_directory(memory, unknown) && ::access(memory.c_str(), W_OK) == 0
                ? memory
                : std::filesystem::temp_directory_path();
        std::string pattern = (parent / "zumar-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return std::filesystem::path(pattern);
    }();
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ignored;
                                          std::filesystem::remove_all(folder, ignored);
                                      }) == 0;
    (void)removedAtExit;
    static std::array<bool, 8> emptyOnDisk{};
    constexpr std::string_view separator = "\n#file\n";
    for (size_t k = 0; k < emptyOnDisk.size(); ++k) {
        size_t end = bytes.find(separator);
        if (k + 1 == emptyOnDisk.size() || end == std::string_view::npos)
            end = bytes.size();
        if (end > 0 || !emptyOnDisk[k]) {
            const std::string name = k == 0 ? "main.sfz" : std::to_string(k) + ".sfz";
            std::ofstream(folder / name, std::ios::binary | std::ios::trunc)
                .write(bytes.data(), static_cast<std::streamsize>(end));
            emptyOnDisk[k] = end == 0;
        }
        bytes.remove_prefix(std::min(bytes.size(), end + separator.size()));
    }
    return (folder / "main.sfz").string();
}

// Reads the input into document as a file with the files it includes, then pastes it twice: as
// the clipboard gives it and as the paste command prepares it. Includes make at most 8 KB: text
// grown beyond that by including files again and again finds nothing new but takes the time of
// many inputs.
inline void ReadFuzzInput(SfzInstrument& document, std::string_view bytes) {
    NoteDisplayMode = bytes.size() % 3;
    constexpr size_t limit = size_t{1} << 13;
    const std::string path = WriteFuzzFiles(bytes);
    document.FullPath = path;
    document.HasFile = 1;
    LogPane log;
    SfzFileText file;
    std::string reason;
    ReadSfzFileText(path, file, reason);
    ReadPreparedSfzText(&document, std::move(file), true, nullptr, &log, path, limit);
    ParseStream(&document, LowerCasePastedText(ExpandPastedText(bytes, document, &log, limit)));
}

// Text that a file holds unchanged: no byte below 9 and no byte 26.
inline bool ReadsBackAsFile(const std::string& text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 9 || c == 26; });
}
