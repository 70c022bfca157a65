/*
 * Moves cells back and forth through an undo journal and checks the cells, the journal's fields
 * and the return values after each move. `Set` records a snapshot before and after a change, which
 * makes one undoable step or extends the newest one if that belongs to the same cell. `Commands`
 * brackets several changes with snapshots of a marker cell and repeats single steps until the
 * marker reads 0, so a group is undone or redone as one. Many tests also move around a save to see
 * when `Modified` flips. Each test has its own journal and cells.
 */
#include "model/UndoJournal.h"

#include <gtest/gtest.h>

namespace {

// A cell change as the param setters make it: before-snapshot, change, after-snapshot.
void Set(ValueCell& cell, int value, UndoJournal* journal) {
    // The order matters: the first record must see the old value and the second the new one,
    // because undo copies the first back and redo the second. With a null journal the records do
    // nothing, but the cell still changes.
    UndoRecord(&cell, journal, 0);
    cell.Value = value;
    cell.Changed = 1;
    UndoRecord(&cell, journal, 1);
}

// What the main window's undo-group bracket and its Undo and Redo commands do with the marker.
struct Commands {
    // Steps write to this cell through its recorded address, which is how `Repeat` learns where a
    // group ends. The object must therefore stay in place while the journal has entries for it.
    ValueCell Marker;
    UndoJournal* Journal;

    // Opening records 0 then 1, closing records 1 then 0. Undo meets the closing first and gets 1,
    // then 0 from the opening; redo gets 1 from the opening and 0 from the closing. Either way the
    // marker is 1 from the first bracket met to the second.
    void Group(bool open) {
        Marker.Value = open ? 0 : 1;
        UndoRecord(&Marker, Journal, 2);
        Marker.Value = open ? 1 : 0;
        UndoRecord(&Marker, Journal, 3);
    }
    bool Undo() { return Repeat(UndoStep); }
    bool Redo() { return Repeat(RedoStep); }

private:
    // The result tells only whether the first step worked. Running out of entries inside a group
    // still counts as success.
    bool Repeat(bool (*step)(UndoJournal*)) {
        // Cleared first, so that a 1 left behind by an unclosed group can't make an ordinary
        // single step run on into its neighbours.
        Marker.Value = 0;
        if (!step(Journal))
            return false;
        while (Marker.Value != 0 && step(Journal)) {
        }
        return true;
    }
};

// The second change finds its own cell's after-snapshot on top and merges into it. The value 1 is
// therefore never seen again: undo goes from 2 to 0 and redo from 0 to 2.
TEST(UndoJournal, RepeatedChangeOfOneCellIsOneStep) {
    UndoJournal journal;
    ValueCell a;
    Set(a, 1, &journal);
    Set(a, 2, &journal);
    EXPECT_TRUE(UndoStep(&journal));
    EXPECT_EQ(a.Value, 0);
    EXPECT_FALSE(UndoStep(&journal));
    EXPECT_TRUE(RedoStep(&journal));
    EXPECT_EQ(a.Value, 2);
    EXPECT_FALSE(RedoStep(&journal));
}

// Merging looks at the newest entry only. The change of b lies between the two changes of a, so a
// passes through 1 on its way back to 0.
TEST(UndoJournal, CellsChangedInTurnAreSeparateSteps) {
    UndoJournal journal;
    ValueCell a, b;
    Set(a, 1, &journal);
    Set(b, 5, &journal);
    Set(a, 2, &journal);
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(a.Value, 1);
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(b.Value, 0);
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(a.Value, 0);
    EXPECT_FALSE(UndoStep(&journal));
    ASSERT_TRUE(RedoStep(&journal));
    ASSERT_TRUE(RedoStep(&journal));
    EXPECT_EQ(a.Value, 1);
    EXPECT_EQ(b.Value, 5);
}

TEST(UndoJournal, SnapshotsCopyTheWholeCellAndMarkItChanged) {
    UndoJournal journal;
    ValueCell a;
    a.Flags = 1; // a default value
    UndoRecord(&a, &journal, 0);
    a.Flags = 2;
    a.Value = -7;
    // Both the field and the after-snapshot now hold 0, so the 1 expected after the redo must come
    // from the step itself and not from the copied cell.
    a.Changed = 0;
    UndoRecord(&a, &journal, 1);
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(a.Flags, 1);
    EXPECT_EQ(a.Value, 0);
    EXPECT_EQ(a.Changed, 1);
    a.Changed = 0;
    ASSERT_TRUE(RedoStep(&journal));
    EXPECT_EQ(a.Flags, 2);
    EXPECT_EQ(a.Value, -7);
    EXPECT_EQ(a.Changed, 1);
}

TEST(UndoJournal, ModifiedFollowsTheOnlyChange) {
    UndoJournal journal;
    ValueCell a;
    Set(a, 1, &journal);
    EXPECT_EQ(journal.Modified, 1);
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(journal.Modified, 0);
    ASSERT_TRUE(RedoStep(&journal));
    EXPECT_EQ(journal.Modified, 1);
}

// The merge adds no new step, so a comparison of positions alone would still say saved. Recording
// has to set the flag as well.
TEST(UndoJournal, ChangeAfterSaveModifiesAgainEvenWhenMerged) {
    UndoJournal journal;
    ValueCell a;
    Set(a, 1, &journal);
    UndoMarkSaved(&journal);
    EXPECT_EQ(journal.Modified, 0);
    Set(a, 2, &journal);
    EXPECT_EQ(journal.Modified, 1);
}

// Load, edit, save, undo: the document differs from its file again.
TEST(UndoJournal, UndoPastTheSaveIsModified) {
    UndoJournal journal;
    ValueCell a;
    UndoClear(&journal); // after a load
    Set(a, 1, &journal);
    UndoMarkSaved(&journal);
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(journal.Modified, 1);
    ASSERT_TRUE(RedoStep(&journal));
    EXPECT_EQ(journal.Modified, 0); // back at the saved state
}

// A change that has no journal entry (the document's properties) is undone by nothing: the
// document stays modified until it is saved, and a load forgets it.
TEST(UndoJournal, UnjournalledChangeStaysUntilSaved) {
    UndoJournal journal;
    ValueCell a;
    UndoMarkUnjournalled(&journal);
    EXPECT_EQ(journal.Modified, 1);
    EXPECT_EQ(journal.ChangedSincePreview, 1);
    EXPECT_EQ(journal.Newest, nullptr);
    // The journalled change is undone, yet `Modified` stays 1 because the unjournalled one is
    // still there.
    Set(a, 1, &journal);
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(journal.Modified, 1);
    ASSERT_TRUE(RedoStep(&journal));
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(journal.Modified, 1);

    // The save covers the unjournalled change too. From here on the position decides again, and
    // the saved one is where both changes of a are undone.
    UndoMarkSaved(&journal);
    EXPECT_EQ(journal.Modified, 0);
    ASSERT_TRUE(RedoStep(&journal));
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(journal.Modified, 0); // back at the saved state
    UndoMarkUnjournalled(&journal);
    UndoClear(&journal);
    Set(a, 2, &journal);
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(journal.Modified, 0);
}

// A save leaves the history alone: both steps recorded before it can still be undone, one by one.
TEST(UndoJournal, CanUndoWhileAStepIsLeftAlsoPastASave) {
    UndoJournal journal;
    ValueCell a, b;
    EXPECT_FALSE(CanUndo(nullptr));
    EXPECT_FALSE(CanUndo(&journal));
    Set(a, 1, &journal);
    Set(b, 1, &journal);
    UndoMarkSaved(&journal);
    EXPECT_TRUE(CanUndo(&journal));
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_TRUE(CanUndo(&journal));
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_FALSE(CanUndo(&journal));
    EXPECT_FALSE(UndoStep(&journal));
}

// The save happens between the two changes, with a at 1 and b at 0. `Modified` must be 1 on both
// sides of that point and 0 only on it.
TEST(UndoJournal, SavedPositionInsideTheHistory) {
    UndoJournal journal;
    ValueCell a, b;
    Set(a, 1, &journal);
    Set(b, 1, &journal);
    ASSERT_TRUE(UndoStep(&journal)); // b back to 0
    UndoMarkSaved(&journal);
    ASSERT_TRUE(RedoStep(&journal));
    EXPECT_EQ(journal.Modified, 1);
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(journal.Modified, 0);
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(journal.Modified, 1); // the oldest entry, but not what was saved
}

TEST(UndoJournal, MergingIntoTheSavedEntryMakesItUnreachable) {
    UndoJournal journal;
    ValueCell a;
    Set(a, 1, &journal);
    UndoMarkSaved(&journal);
    Set(a, 2, &journal); // merges into the saved after-snapshot
    // The redo returns to the same entry, but it now holds 2 where the saved document had 1, so it
    // no longer counts as saved.
    ASSERT_TRUE(UndoStep(&journal));
    ASSERT_TRUE(RedoStep(&journal));
    EXPECT_EQ(a.Value, 2);
    EXPECT_EQ(journal.Modified, 1);
}

TEST(UndoJournal, DroppingTheSavedEntryMakesItUnreachable) {
    UndoJournal journal;
    ValueCell a, b;
    Set(a, 1, &journal);
    UndoMarkSaved(&journal);
    ASSERT_TRUE(UndoStep(&journal));
    Set(b, 1, &journal); // drops the saved after-snapshot of a
    // These two undos take back b and then reach the oldest entry. The saved state, a at 1 with b
    // at 0, was lost with the dropped snapshot, so no position clears the flag.
    ASSERT_TRUE(UndoStep(&journal));
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(journal.Modified, 1);
    ASSERT_TRUE(RedoStep(&journal));
    EXPECT_EQ(journal.Modified, 1);
}

// The cursor rests on b's before-snapshot when a changes. That entry stays and only what follows
// it is dropped, so it later takes an undo of its own: three undos for two remaining changes.
TEST(UndoJournal, NewChangeAfterUndoDropsRedoAndKeepsTheCursorEntry) {
    UndoJournal journal;
    ValueCell a, b;
    Set(a, 1, &journal);
    Set(b, 1, &journal);
    ASSERT_TRUE(UndoStep(&journal)); // b 0
    Set(a, 2, &journal);
    EXPECT_EQ(journal.Cursor, nullptr);
    EXPECT_FALSE(RedoStep(&journal));
    ASSERT_TRUE(UndoStep(&journal)); // the new change
    EXPECT_EQ(a.Value, 1);
    ASSERT_TRUE(UndoStep(&journal)); // b's before-snapshot again: nothing visible
    EXPECT_EQ(a.Value, 1);
    EXPECT_EQ(b.Value, 0);
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(a.Value, 0);
    EXPECT_FALSE(UndoStep(&journal));
}

TEST(UndoJournal, EmptyAndNullJournals) {
    UndoJournal journal;
    ValueCell a;
    EXPECT_FALSE(UndoStep(&journal));
    EXPECT_FALSE(RedoStep(&journal));
    Set(a, 1, &journal);
    // Redo needs a cursor, which an undo leaves behind. A fresh change alone gives it nothing to
    // repeat.
    EXPECT_FALSE(RedoStep(&journal)); // no cursor
    UndoClear(&journal);
    EXPECT_EQ(journal.Newest, nullptr);
    EXPECT_EQ(journal.Cursor, nullptr);
    EXPECT_EQ(journal.Modified, 0);
    EXPECT_EQ(journal.ChangedSincePreview, 0);
    EXPECT_FALSE(UndoStep(&journal));
    EXPECT_FALSE(RedoStep(&journal));

    Set(a, 2, nullptr);
    UndoClear(nullptr);
    UndoMarkSaved(nullptr);
    EXPECT_FALSE(UndoStep(nullptr));
    EXPECT_FALSE(RedoStep(nullptr));
    EXPECT_FALSE(UndoCanOverwrite(&a, nullptr));
    EXPECT_EQ(a.Value, 2);
}

// The journal only raises this flag. The test lowers it by hand before each step, so that the 1
// seen afterwards must come from that step.
TEST(UndoJournal, ChangedSincePreviewIsSetByRecordsAndSteps) {
    UndoJournal journal;
    ValueCell a;
    Set(a, 1, &journal);
    EXPECT_EQ(journal.ChangedSincePreview, 1);
    journal.ChangedSincePreview = 0; // preview written
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(journal.ChangedSincePreview, 1);
    journal.ChangedSincePreview = 0;
    ASSERT_TRUE(RedoStep(&journal));
    EXPECT_EQ(journal.ChangedSincePreview, 1);
}

// Overwriting needs several things at once: the newest entry is this cell's after-snapshot, an
// older entry exists, `Modified` is set and there is no cursor. Each refusal below takes one of
// them away.
TEST(UndoJournal, CanOverwriteOnlyRightAfterTheCellsAfterSnapshot) {
    UndoJournal journal;
    ValueCell a, b;
    EXPECT_FALSE(UndoCanOverwrite(&a, &journal));
    Set(a, 1, &journal);
    EXPECT_TRUE(UndoCanOverwrite(&a, &journal));
    EXPECT_FALSE(UndoCanOverwrite(&b, &journal));
    journal.Modified = 0;
    EXPECT_FALSE(UndoCanOverwrite(&a, &journal));
    journal.Modified = 1;
    ASSERT_TRUE(UndoStep(&journal));
    ASSERT_TRUE(RedoStep(&journal));
    EXPECT_FALSE(UndoCanOverwrite(&a, &journal)); // cursor set
    UndoClear(&journal);
    UndoRecord(&a, &journal, 1); // an after-snapshot with nothing older
    EXPECT_FALSE(UndoCanOverwrite(&a, &journal));
}

// The first step of the undo sets the marker to 1, which carries the loop through all five cells
// until the opening's 0 stops it. The change made before the group must survive that, and needs a
// second undo.
TEST(UndoGroup, FiveChangesAreOneUndoAndOneRedo) {
    UndoJournal journal;
    Commands commands{{}, &journal};
    ValueCell cells[5];
    ValueCell outside;
    Set(outside, 9, &journal);
    commands.Group(true);
    for (int i = 0; i < 5; ++i)
        Set(cells[i], i + 1, &journal);
    commands.Group(false);
    ASSERT_TRUE(commands.Undo());
    for (const ValueCell& cell : cells)
        EXPECT_EQ(cell.Value, 0);
    EXPECT_EQ(outside.Value, 9);
    EXPECT_EQ(commands.Marker.Value, 0);
    ASSERT_TRUE(commands.Redo());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cells[i].Value, i + 1);
    EXPECT_EQ(commands.Marker.Value, 0);
    ASSERT_TRUE(commands.Undo());
    ASSERT_TRUE(commands.Undo());
    EXPECT_EQ(outside.Value, 0);
    EXPECT_FALSE(commands.Undo());
}

// With no cells between the brackets the undo must still stop at the opening's 0, and not run on
// into the change of a before it.
TEST(UndoGroup, EmptyGroupIsOneStepThatChangesNothing) {
    UndoJournal journal;
    Commands commands{{}, &journal};
    ValueCell a;
    Set(a, 1, &journal);
    commands.Group(true);
    commands.Group(false);
    ASSERT_TRUE(commands.Undo());
    EXPECT_EQ(a.Value, 1);
    ASSERT_TRUE(commands.Undo());
    EXPECT_EQ(a.Value, 0);
}

// The closing marker is the newest entry when a changes again, so there is no after-snapshot of a
// on top to merge into, and 2 becomes a step of its own.
TEST(UndoGroup, ChangeAfterAGroupNeverMergesIntoIt) {
    UndoJournal journal;
    Commands commands{{}, &journal};
    ValueCell a;
    commands.Group(true);
    Set(a, 1, &journal);
    commands.Group(false);
    Set(a, 2, &journal); // same cell as the group's last change
    ASSERT_TRUE(commands.Undo());
    EXPECT_EQ(a.Value, 1);
    ASSERT_TRUE(commands.Undo());
    EXPECT_EQ(a.Value, 0);
    ASSERT_TRUE(commands.Redo());
    EXPECT_EQ(a.Value, 1);
    ASSERT_TRUE(commands.Redo());
    EXPECT_EQ(a.Value, 2);
}

TEST(UndoGroup, GroupWithoutItsClosingStopsWhenNothingIsLeft) {
    UndoJournal journal;
    Commands commands{{}, &journal};
    ValueCell a, b;
    commands.Group(true);
    Set(a, 1, &journal);
    Set(b, 1, &journal); // the command stopped half-way: no closing
    // Single steps are used here because they ignore the marker and unwind the whole journal,
    // opening included.
    while (UndoStep(&journal)) {
    }
    EXPECT_EQ(a.Value, 0);
    ASSERT_TRUE(commands.Redo()); // repeats while the marker is 1, until nothing is left
    EXPECT_EQ(a.Value, 1);
    EXPECT_EQ(b.Value, 1);
    EXPECT_EQ(commands.Marker.Value, 1);
    EXPECT_FALSE(commands.Redo());
}

// Alternating between two cells prevents merging, so all 200000 changes stay as entries. Freeing
// such a chain by nested calls could exhaust the stack, both when the redo part is dropped and
// when the journal is cleared.
TEST(UndoJournal, LongHistoryIsFreedWithoutRecursion) {
    UndoJournal journal;
    ValueCell cells[2];
    for (int i = 0; i < 200000; ++i)
        Set(cells[i % 2], i, &journal);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(UndoStep(&journal));
    Set(cells[0], -1, &journal); // frees the redo entries
    UndoClear(&journal);
    EXPECT_EQ(journal.Newest, nullptr);
}

} // namespace
