/*
 * Records cell edits as snapshots on a doubly linked list and moves through them for undo and
 * redo. UndoRecord appends before- and after-snapshots at the newest end; UndoStep walks older to
 * the next before-snapshot, RedoStep newer to the next after-snapshot, and both copy it into the
 * cell it came from. A null Cursor means no step was taken since the last record; otherwise it
 * marks the entry last copied back. Entries live in blocks the journal owns and are reused through
 * a free list, so Cursor and SavedEntry must not outlast the entries they point to.
 */
#include "model/UndoJournal.h"

namespace {

// Blocks double from 16 entries up to 1024.
size_t BlockEntries(size_t block) {
    return block >= 6 ? 1024 : size_t{16} << block;
}

UndoEntry* NewEntry(UndoJournal& journal) {
    if (UndoEntry* entry = journal.FreeEntries) {
        // Older doubles as the free-list link, so it is read before the entry is reset.
        journal.FreeEntries = entry->Older;
        *entry = UndoEntry();
        return entry;
    }
    if (journal.EntriesLeft == 0) {
        const size_t size = BlockEntries(journal.EntryBlocks.size());
        journal.EntryBlocks.push_back(std::make_unique<UndoEntry[]>(size));
        journal.EntriesLeft = size;
    }
    const size_t size = BlockEntries(journal.EntryBlocks.size() - 1);
    // EntriesLeft counts down while the index counts up: in a first block of 16, 16 left gives
    // index 0 and 1 left gives index 15.
    return &journal.EntryBlocks.back()[size - journal.EntriesLeft--];
}

// Frees entries from the newest down to (not including) keep; keep null frees them all.
void FreeDownTo(UndoJournal& journal, UndoEntry* keep) {
    // Clearing the blocks destroys the free entries too, so the free list is dropped with them.
    // Cursor is not touched here; a caller that goes on using the journal resets it.
    if (keep == nullptr) {
        if (journal.SavedEntry != nullptr) {
            journal.SavedEntry = nullptr;
            journal.Saved = UndoJournal::SavedMark::Unreachable;
        }
        journal.Newest = nullptr;
        journal.EntryBlocks.clear();
        journal.EntriesLeft = 0;
        journal.FreeEntries = nullptr;
        return;
    }
    while (journal.Newest != nullptr && journal.Newest != keep) {
        UndoEntry* entry = journal.Newest;
        journal.Newest = entry->Older;
        // A freed entry can be handed out again at the same address, so a SavedEntry left behind
        // could match an unrelated change.
        if (journal.SavedEntry == entry) {
            journal.SavedEntry = nullptr;
            journal.Saved = UndoJournal::SavedMark::Unreachable;
        }
        entry->Older = journal.FreeEntries;
        journal.FreeEntries = entry;
    }
    if (journal.Newest != nullptr)
        journal.Newest->Newer = nullptr;
}

void Touched(UndoJournal& journal, bool listsRegion) {
    if (listsRegion)
        ++journal.RegionListRevision;
    journal.Modified = 1;
    journal.ChangedSincePreview = 1;
}

// Modified after a step: 0 exactly when the journal is back where the document was saved and
// no unjournalled change happened since.
uint8_t ModifiedAt(const UndoJournal& journal, const UndoEntry* position) {
    // This flag outlasts undo and redo steps: no snapshot covers such a change, so no position
    // counts as unmodified until a save or a clear resets it.
    if (journal.UnjournalledChange)
        return 1;
    switch (journal.Saved) {
    case UndoJournal::SavedMark::Clean:
        return position != nullptr && position->Older == nullptr ? 0 : 1;
    case UndoJournal::SavedMark::AtEntry:
        return position == journal.SavedEntry ? 0 : 1;
    case UndoJournal::SavedMark::Unreachable:
        break;
    }
    return 1;
}

bool MergesWithNewest(const UndoJournal& journal, const ValueCell* cell) {
    return journal.Newest != nullptr && journal.Newest->Target == cell &&
           journal.Newest->IsAfter == 1;
}

} // namespace

UndoJournal::~UndoJournal() {
    FreeDownTo(*this, nullptr);
}

void UndoRecord(ValueCell* cell, UndoJournal* journal, int kind, bool listsRegion) {
    if (journal == nullptr)
        return;
    // After a step, recording drops the entries newer than the cursor, which ends redo, and the
    // change gets its own entry even where it could have merged.
    if (journal->Cursor != nullptr) {
        FreeDownTo(*journal, journal->Cursor);
        journal->Cursor = nullptr;
    } else if ((kind == 0 || kind == 1) && MergesWithNewest(*journal, cell)) {
        // A repeated change of the last changed cell: the first before-snapshot stays, the
        // after-snapshot follows the cell.
        if (kind == 1) {
            journal->Newest->Snapshot = *cell;
            // The entry stood for the saved state, but its snapshot has just been replaced.
            if (journal->SavedEntry == journal->Newest) {
                journal->SavedEntry = nullptr;
                journal->Saved = UndoJournal::SavedMark::Unreachable;
            }
        }
        Touched(*journal, listsRegion);
        return;
    }
    UndoEntry* entry = NewEntry(*journal);
    // The cell's address is kept and later steps write through it, so the cell must stay in place
    // as long as the entry can be reached.
    entry->Target = cell;
    entry->IsAfter = static_cast<uint8_t>(kind & 1);
    entry->ListsRegion = listsRegion ? 1 : 0;
    entry->Snapshot = *cell;
    entry->Snapshot.Changed = 1;
    entry->Older = journal->Newest;
    if (journal->Newest != nullptr)
        journal->Newest->Newer = entry;
    journal->Newest = entry;
    Touched(*journal, listsRegion);
}

bool UndoCanOverwrite(const ValueCell* cell, const UndoJournal* journal) {
    return journal != nullptr && journal->Newest != nullptr && journal->Newest->Target == cell &&
           journal->Newest->IsAfter == 1 && journal->Modified == 1 &&
           journal->Newest->Older != nullptr && journal->Cursor == nullptr;
}

namespace {

// Copies an entry's snapshot back into its cell and makes it the cursor.
void BringBack(UndoJournal& journal, UndoEntry* entry) {
    *entry->Target = entry->Snapshot;
    if (entry->ListsRegion)
        ++journal.RegionListRevision;
    journal.Cursor = entry;
    journal.Modified = ModifiedAt(journal, entry);
    journal.ChangedSincePreview = 1;
}

// The before-snapshot the next undo step copies back; null when there is none.
UndoEntry* NextUndoEntry(const UndoJournal* journal) {
    if (journal == nullptr || journal->Newest == nullptr)
        return nullptr;
    // With before and after pairs b1 a1 b2 a2 and no cursor, the first undo skips a2 and finds b2;
    // the next starts at a1, skips it and finds b1.
    UndoEntry* entry = journal->Cursor != nullptr ? journal->Cursor->Older : journal->Newest;
    while (entry != nullptr && entry->IsAfter == 1)
        entry = entry->Older;
    return entry;
}

} // namespace

bool UndoStep(UndoJournal* journal) {
    UndoEntry* entry = NextUndoEntry(journal);
    if (entry == nullptr)
        return false;
    BringBack(*journal, entry);
    return true;
}

bool CanUndo(const UndoJournal* journal) {
    return NextUndoEntry(journal) != nullptr;
}

bool RedoStep(UndoJournal* journal) {
    if (journal == nullptr || journal->Newest == nullptr || journal->Cursor == nullptr)
        return false;
    // Once the newest entry is redone the cursor stays on it, and its null Newer ends further
    // redo.
    UndoEntry* entry = journal->Cursor->Newer;
    while (entry != nullptr && entry->IsAfter == 0)
        entry = entry->Newer;
    if (entry == nullptr)
        return false;
    BringBack(*journal, entry);
    return true;
}

void UndoClear(UndoJournal* journal) {
    if (journal == nullptr)
        return;
    FreeDownTo(*journal, nullptr);
    journal->Cursor = nullptr;
    journal->Modified = 0;
    journal->ChangedSincePreview = 0;
    journal->UnjournalledChange = 0;
    // Set after FreeDownTo, which marks the saved state unreachable if it drops SavedEntry.
    journal->Saved = UndoJournal::SavedMark::Clean;
    journal->SavedEntry = nullptr;
}

void UndoMarkSaved(UndoJournal* journal) {
    if (journal == nullptr)
        return;
    journal->Modified = 0;
    journal->UnjournalledChange = 0;
    UndoEntry* position = journal->Cursor != nullptr ? journal->Cursor : journal->Newest;
    if (position == nullptr) {
        journal->Saved = UndoJournal::SavedMark::Clean;
        journal->SavedEntry = nullptr;
    } else {
        journal->Saved = UndoJournal::SavedMark::AtEntry;
        journal->SavedEntry = position;
    }
}

void UndoMarkUnjournalled(UndoJournal* journal) {
    if (journal == nullptr)
        return;
    journal->UnjournalledChange = 1;
    journal->Modified = 1;
    journal->ChangedSincePreview = 1;
}
