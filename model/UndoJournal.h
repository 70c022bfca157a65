#pragma once

#include "model/ValueCell.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One recorded snapshot of a cell. The journal owns its entries; the target cell is not owned.
struct UndoEntry {
    ValueCell* Target = nullptr;
    uint8_t IsAfter = 0;     // 0 before-snapshot, 1 after-snapshot
    uint8_t ListsRegion = 0; // the target says whether a region is in the document's list
    ValueCell Snapshot;
    UndoEntry* Older = nullptr;
    UndoEntry* Newer = nullptr; // back link, so a redo finds its entry without a walk from Newest
};

// A document's edit history: snapshots of value cells from the newest to the oldest, the cursor
// of the last undo or redo step, and the document's change flags.
//
// The journal also keeps where the document was last saved, so that Modified after an undo or
// redo step says whether the document differs from its file.
struct UndoJournal {
    UndoJournal() = default;
    ~UndoJournal();
    UndoJournal(const UndoJournal&) = delete;
    UndoJournal& operator=(const UndoJournal&) = delete;

    UndoEntry* Newest = nullptr;
    UndoEntry* Cursor = nullptr; // the entry last copied back; null at the journal's end
    uint8_t Modified = 0;
    uint8_t ChangedSincePreview = 0;
    // A change without entries (the document's properties) happened since the last save or
    // clear: no step takes it back, so the document stays modified.
    uint8_t UnjournalledChange = 0;

    enum class SavedMark : uint8_t {
        Clean,      // the state at the oldest entry, as after a clear or a load
        AtEntry,    // the state at SavedEntry
        Unreachable // the saved state was dropped or merged away
    };
    SavedMark Saved = SavedMark::Clean;
    UndoEntry* SavedEntry = nullptr;

    // Counts the records and steps of cells that say whether a region is in the list, so that
    // a document's row index can tell it may be stale; value edits leave it alone.
    uint64_t RegionListRevision = 0;

    // Storage of the entries: blocks owned by the journal, handed out in order, and the entries
    // freed since, for reuse (linked through Older). A clear drops the blocks at once.
    std::vector<std::unique_ptr<UndoEntry[]>> EntryBlocks;
    size_t EntriesLeft = 0; // unused entries at the end of the last block
    UndoEntry* FreeEntries = nullptr;
};

// Kind 0 is taken just before a change and kind 1 just after it; a repeated change of one cell
// merges into one step. Kinds 2 and 3 are a before and an after that never merge. listsRegion
// marks a cell that says whether a region is in the list. All of these accept a null journal.
void UndoRecord(ValueCell* cell, UndoJournal* journal, int kind, bool listsRegion = false);
// True when the last record was the after-snapshot of this cell, so its owner may change what
// the cell refers to without a new record.
bool UndoCanOverwrite(const ValueCell* cell, const UndoJournal* journal);
bool UndoStep(UndoJournal* journal);      // false when there is nothing to undo
bool CanUndo(const UndoJournal* journal); // whether UndoStep would find a step
bool RedoStep(UndoJournal* journal);      // false when there is nothing to redo
void UndoClear(UndoJournal* journal);
// A change that is not recorded: Modified and ChangedSincePreview until the next save or clear.
void UndoMarkUnjournalled(UndoJournal* journal);
// The document was written: Modified 0, and the current position becomes the saved one.
void UndoMarkSaved(UndoJournal* journal);
