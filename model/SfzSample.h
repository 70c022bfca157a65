#pragma once

#include "platform/core/ObjectHolder.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The sample of a SoundFont bank that an entry is extracted from. LoopStart, as LoopEnd, counts
// from Start.
struct SoundfontSample {
    std::string SoundfontPath;
    int32_t SampleRate = 0;
    int32_t LoopStart = 0;
    int32_t Length = 0;
    int32_t Channels = 1;
    int32_t Start = 0;
    int32_t End = 0;
    int32_t LinkedStart = 0;
    int32_t LinkedEnd = 0;
    int32_t SampleType = 0;
    int32_t LoopEnd = 0; // not 0: regions playing the sample get a "loop_mode" param
    uint16_t SampleLink = 0;
    uint8_t OriginalPitch = 0;
    int8_t PitchCorrection = 0;
    uint8_t WriteLoop = 0;
};

// One entry of a document's sample table. Entries form a chain owned by the document; an entry
// owns the rest of the chain after it.
class SfzSample {
public:
    SfzSample();
    ~SfzSample(); // deletes the rest of the chain (iteratively)
    SfzSample(const SfzSample&) = delete;
    SfzSample& operator=(const SfzSample&) = delete;

    // Name := text, and the note that NoteKey finds in it. Both keep Path().
    void SetName(const std::string& text);
    void NameInFolder(std::string_view folder); // Name := folder + FileName(), the note kept

    // The note-order key: Name up to its longest note name + the note as three digits, or Name
    // itself when it holds none.
    std::string NoteKey() const;
    // For this entry and every following listed one, in chain order: the rows of the sample list
    // view, each showing the entry's name and Where().
    void AddToListView(std::vector<const SfzSample*>& rows) const;
    void AddToStringList(StringList& list);
    // A hash of the rows AddToListView would add (their count, entries and texts), to tell
    // whether a view that shows them is still current without keeping a copy.
    uint64_t ListViewHash() const;
    // Where the file is, as the list view shows it: the path, "Extract from " + the SoundFont's
    // path, or "(missing)".
    std::string Where() const;
    // Whether the list is what AddToStringList would add to an empty one.
    bool ListedIn(const StringList& list) const;

    // The file found on disk: its folder, held by the document's sample table for every entry
    // in it, and its name there. "" when missing or never located.
    std::string Path() const;
    bool Located() const { return Folder != nullptr; }
    const std::string* PathFolder() const { return Folder; } // ends in "/"; null when missing
    std::string_view FileName() const;                       // File, or the last part of Name
    // The file is at folder + file; folder is held as long as the entry.
    void SetPath(const std::string* folder, std::string_view file);
    void ClearPath();

    std::string Name; // as "sample" values write it; changed by SetName or NameInFolder
    ObjectHolder Holder{this};
    // Where in a SoundFont bank the sample is; null for an entry that never came from one.
    std::unique_ptr<SoundfontSample> Soundfont;
    SoundfontSample& FromSoundfont(); // Soundfont, made when missing
    int32_t LoopEnd() const { return Soundfont ? Soundfont->LoopEnd : 0; }
    SfzSample* Next = nullptr; // owned
    uint32_t NoteAt = 0;       // where the note name of NoteKey starts in Name
    int16_t Note = -1;         // the note number of NoteKey, -1 for none
    int8_t Pending = -1;       // -1 new, 0 located or extracted, 1 waits to be extracted
    uint8_t Listed = 1;

private:
    const std::string* Folder = nullptr;
    std::unique_ptr<std::string> File; // only when the last part of Name is not the file's name
};

// The note-order key of a sample name.
std::string SampleNoteKey(const std::string& name);
