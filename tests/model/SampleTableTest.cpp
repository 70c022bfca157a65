/*
 * Builds a small tree of sample files in a scratch folder and checks how a document's sample
 * entries get their names, paths and list rows. The entries form one chain behind SampleChain,
 * whose first entry has the empty name and is left out of the lists. Relative names are searched
 * from the folder in FullPath once HasFile is set, so OpenIn has to run before such names are
 * added. Searching can change the process's current folder, which is why the fixture saves and
 * restores it. Sample opcodes hold an index into the list that ShowSamples refills from the chain.
 */
#include "CatalogueFixture.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A document in a scratch folder: <root>/inst/piano.sfz, with sample files beside it.
class SampleTable : public FreshCatalogue {
protected:
    void SetUp() override {
        FreshCatalogue::SetUp();
        saved = fs::current_path();
        fs::create_directories(root / "inst" / "samples");
        fs::create_directories(root / "other");
        // Three files share one name, so a search from the wrong folder shows as a wrong path and
        // not merely a missing one.
        for (const char* file :
             {"inst/piano.wav", "inst/samples/piano.wav", "other/piano.wav", "inst/Kick.wav"})
            std::ofstream(root / file) << "RIFF";
    }
    void TearDown() override {
        // The members, the scratch folder among them, are destroyed after TearDown, so the process
        // has to step out of it first.
        fs::current_path(saved);
        FreshCatalogue::TearDown();
    }

    // Sets the path only: no document file is written, and the folder need not exist.
    void OpenIn(const char* folder) {
        doc.FullPath = (root / folder / "piano.sfz").string();
        doc.HasFile = 1;
    }
    std::string At(const char* file) const { return (root / file).string(); }

    // What the refresh does with the sample names.
    void ShowSamples() {
        doc.SampleNames.Clear();
        doc.SampleChain->AddToStringList(doc.SampleNames);
        CurrentSampleList = &doc.SampleNames;
    }

    fs::path saved;
    TempFolder scratch;
    // Declared after scratch because members are initialised in that order and this one reads it.
    const fs::path root{scratch.Path};
    SfzInstrument doc;
};

TEST_F(SampleTable, NoteOrderKeys) {
    // The key is the text before the note name plus the note's number in three digits, so that
    // plain text order follows pitch: C#4 is (4 + 1) x 12 + 1 = 61, written 061. What follows the
    // note is dropped, and a name without a note is its own key.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Piano_C#4.wav", "Piano_061"},
        {"Bass A1 soft.wav", "Bass 033"},
        {"kick.wav", "kick.wav"},
        {"g9.wav", "127"},
        {"c-1 loud.wav", "000"},
        {"Strings_Db2_p.wav", "Strings_037"},
        {"d4_c4.wav", "d4_060"},    // of equally long names the first in list order
        {"Eb2 c#4.wav", "Eb2 061"}, // sharps come before flats
        {"", ""}};
    for (const auto& [name, key] : cases) {
        SfzSample sample;
        sample.SetName(name);
        EXPECT_EQ(sample.Name, name);
        EXPECT_EQ(sample.NoteKey(), key) << name;
        EXPECT_EQ(SampleNoteKey(name), key) << name;
    }
}

TEST_F(SampleTable, EmptyNameIsTheFirstEntry) {
    EXPECT_EQ(doc.FindOrAddSample(""), doc.SampleChain);
    EXPECT_EQ(doc.SampleChain->Next, nullptr);
    doc.AddRegion()->SetOpcode("volume", "1");
    EXPECT_TRUE(doc.UpdateSampleList()); // no sample value counts as missing
    EXPECT_EQ(doc.SampleChain->Next, nullptr);
}

TEST_F(SampleTable, NamesCompareWithLetterCase) {
    OpenIn("inst");
    doc.AddRegion()->SetOpcode("sample", "kick.wav");
    doc.AddRegion()->SetOpcode("sample", "Kick.wav");
    doc.AddRegion()->SetOpcode("sample", "Kick.wav");
    EXPECT_TRUE(doc.UpdateSampleList()); // kick.wav does not exist
    ShowSamples();
    ASSERT_EQ(doc.SampleNames.Count(), 2);
    EXPECT_EQ(doc.SampleNames[0], "kick.wav");
    EXPECT_EQ(doc.SampleNames[1], "Kick.wav");
    const SfzSample* kick = doc.SampleNames.Objects(1)->As<SfzSample>();
    EXPECT_EQ(kick->Path(), At("inst/Kick.wav"));
    EXPECT_EQ(kick->Pending, 0);
    // Relies on a file system that tells kick.wav from Kick.wav.
    EXPECT_EQ(doc.SampleNames.Objects(0)->As<SfzSample>()->Path(), "");
}

TEST_F(SampleTable, LocatingFollowsTheDocumentsFolder) {
    OpenIn("inst");
    SfzSample* inFolder = doc.FindOrAddSample("samples\\piano.wav"); // read with "\"
    EXPECT_EQ(inFolder->Path(), At("inst/samples/piano.wav"));
    EXPECT_EQ(fs::current_path(), root / "inst");
    SfzSample* up = doc.FindOrAddSample("../other/piano.wav");
    EXPECT_EQ(up->Path(), At("other/piano.wav"));
    SfzSample* absolute = doc.FindOrAddSample(At("other/piano.wav"));
    EXPECT_EQ(absolute->Path(), At("other/piano.wav"));
    // The entry is found by the name as it was given, backslash included.
    EXPECT_EQ(doc.FindOrAddSample("samples\\piano.wav"), inFolder);
}

// One pass over the regions finds each name from the document's folder, wherever the process
// is, folders shared by several names included.
TEST_F(SampleTable, ThePassFindsNamesFromTheDocumentsFolder) {
    fs::create_directories(root / "other/deep");
    std::ofstream(root / "other/x.wav") << "RIFF";
    // Crossing this link and going up one leads to other, not back to inst.
    fs::create_directory_symlink(root / "other/deep", root / "inst/deep");
    fs::current_path(root / "other"); // holds a piano.wav too
    OpenIn("inst");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"piano.wav", At("inst/piano.wav")},
        {"samples/piano.wav", At("inst/samples/piano.wav")},
        {"samples\\piano.wav", At("inst/samples/piano.wav")},
        {"deep/../x.wav", At("other/x.wav")},
        {"deep/../piano.wav", At("other/piano.wav")},
        {At("other/piano.wav"), At("other/piano.wav")},
        {"samples", ""}, // a folder
        {"missing.wav", ""}};
    for (const auto& [name, path] : cases)
        doc.AddRegion()->SetOpcode("sample", name);
    // True, as samples is a folder and missing.wav does not exist.
    EXPECT_TRUE(doc.UpdateSampleList());
    for (const auto& [name, path] : cases)
        EXPECT_EQ(doc.FindOrAddSample(name)->Path(), path) << name;
    EXPECT_EQ(fs::current_path(), root / "inst");
}

// Names are never looked for elsewhere than from the document's folder.
TEST_F(SampleTable, ADocumentInAFolderThatIsGoneFindsOnlyFullPaths) {
    // A piano.wav lies right here, so a search that fell back on the current folder would find it
    // and fail the check.
    fs::current_path(root / "inst");
    OpenIn("gone");
    EXPECT_EQ(doc.FindOrAddSample("piano.wav")->Path(), "");
    EXPECT_EQ(doc.FindOrAddSample(At("inst/piano.wav"))->Path(), At("inst/piano.wav"));
}

TEST_F(SampleTable, PendingSamplesAreNeverLocated) {
    OpenIn("inst");
    SfzSample* entry = doc.FindOrAddSample("x.wav");
    entry->Pending = 1;
    entry->FromSoundfont().SoundfontPath = "/banks/a.sf2";
    entry->Name = "piano.wav"; // a file of that name exists, but the entry waits
    // The name was assigned directly, so the document has to be told that its chain has changed.
    doc.SampleChainChanged();
    // Must leave a pending entry alone, or it would take inst/piano.wav for the file still to be
    // extracted.
    doc.LocateSample(*entry);
    EXPECT_EQ(entry->Path(), "");
    EXPECT_EQ(entry->Pending, 1);
    EXPECT_TRUE(doc.HasSamplesToExtract());
    std::vector<const SfzSample*> rows;
    doc.SampleChain->AddToListView(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->Where(), "Extract from /banks/a.sf2");
    EXPECT_EQ(rows[0], entry);
}

TEST_F(SampleTable, ListViewShowsWhereEachFileIs) {
    OpenIn("inst");
    doc.FindOrAddSample("piano.wav");
    doc.FindOrAddSample("missing.wav");
    std::vector<const SfzSample*> rows;
    doc.SampleChain->AddToListView(rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->Name, "piano.wav");
    EXPECT_EQ(rows[0]->Where(), At("inst/piano.wav"));
    EXPECT_EQ(rows[1]->Where(), "(missing)");
    EXPECT_FALSE(doc.HasSamplesToExtract());
}

TEST_F(SampleTable, RelativeFolders) {
    // Both folders end in a slash and so does the result, unless it is empty, so a file name can
    // simply be appended.
    EXPECT_EQ(RelativeFolder("/d/inst/", "/d/inst/"), "");
    EXPECT_EQ(RelativeFolder("/d/inst/", "/d/inst/samples/"), "samples/");
    EXPECT_EQ(RelativeFolder("/d/inst/", "/d/other/"), "../other/");
    // Nothing is shared but the root: three folders up, then down into e.
    EXPECT_EQ(RelativeFolder("/d/a/b/", "/e/"), "../../../e/");
    EXPECT_EQ(RelativeFolder("/d/Inst/", "/d/inst/"), "../inst/"); // letter case counts
}

TEST_F(SampleTable, AddedFilesAreNamedRelativeToTheDocument) {
    OpenIn("inst");
    EXPECT_EQ(doc.AddSampleFile(At("inst/samples/piano.wav"))->Name, "samples/piano.wav");
    EXPECT_EQ(doc.AddSampleFile(At("other/piano.wav"))->Name, "../other/piano.wav");
    SfzSample* here = doc.AddSampleFile(At("inst/piano.wav"));
    EXPECT_EQ(here->Name, "piano.wav");
    // -1 marks a file added through AddSampleFile, against 0 for one named by a region and 1 for
    // one still to be extracted.
    EXPECT_EQ(here->Pending, -1);
    EXPECT_EQ(here->Path(), At("inst/piano.wav"));
    EXPECT_EQ(doc.AddSampleFile(At("inst/piano.wav")), here);
}

TEST_F(SampleTable, TakenNamesAreNumbered) {
    SfzInstrument fresh; // no file: names are file names
    EXPECT_EQ(fresh.AddSampleFile(At("inst/piano.wav"))->Name, "piano.wav");
    EXPECT_EQ(fresh.AddSampleFile(At("other/piano.wav"))->Name, "piano.wav (2)");
    EXPECT_EQ(fresh.AddSampleFile(At("inst/samples/piano.wav"))->Name, "piano.wav (3)");
    // Recognised by its path, so it comes back as (2) and not as a fourth name.
    EXPECT_EQ(fresh.AddSampleFile(At("other/piano.wav"))->Name, "piano.wav (2)");
}

// An entry keeps its file through renames, its name's last part that file's name or not.
TEST_F(SampleTable, RenamedEntriesKeepTheirFiles) {
    SfzInstrument fresh;
    fresh.AddSampleFile(At("inst/piano.wav"));
    SfzSample* numbered = fresh.AddSampleFile(At("other/piano.wav"));
    ASSERT_EQ(numbered->Name, "piano.wav (2)");
    EXPECT_EQ(numbered->Where(), At("other/piano.wav"));
    // Some of these names end in the file's real name and some do not, with either separator; the
    // path must not be worked out from them.
    for (const char* name : {"a\\b.wav", "piano.wav", "x/piano.wav", "y\\piano.wav", "c.wav"}) {
        numbered->SetName(name);
        EXPECT_EQ(numbered->Path(), At("other/piano.wav")) << name;
    }
    fresh.FullPath = At("inst/piano.sfz");
    fresh.HasFile = 1;
    // Works from the kept path, so the last name given, c.wav, leaves no trace.
    fresh.MakeSamplePathsRelative();
    EXPECT_EQ(numbered->Name, "../other/piano.wav");
    EXPECT_EQ(numbered->Path(), At("other/piano.wav"));
    fresh.LocateSample(*numbered);
    EXPECT_EQ(numbered->Path(), At("other/piano.wav"));
    fresh.SetSamplePath(*numbered, "");
    EXPECT_EQ(numbered->Where(), "(missing)");
}

TEST_F(SampleTable, PathsBecomeRelativeOnSaving) {
    doc.FindOrAddSample(At("inst/samples/piano.wav"));
    doc.FindOrAddSample(At("other/piano.wav"));
    doc.FindOrAddSample("gone.wav");
    doc.FindOrAddSample(At("inst/piano.wav")); // two in one folder
    doc.FindOrAddSample(At("inst/Kick.wav"));
    SfzRegion* region = doc.AddRegion();
    // The list has to be filled before the opcode is set, as the cell stores the position found in
    // it, here 0.
    ShowSamples();
    region->SetOpcode("sample", At("inst/samples/piano.wav"));
    EXPECT_EQ(region->FindParam("sample")->Cell.Value, 0);
    OpenIn("inst");
    doc.MakeSamplePathsRelative();
    // Renaming keeps the chain's order. The cell still holds 0, so the region picks up the new
    // name as soon as the list is rebuilt.
    ShowSamples();
    EXPECT_EQ(doc.SampleNames[0], "samples/piano.wav");
    EXPECT_EQ(doc.SampleNames[1], "../other/piano.wav");
    EXPECT_EQ(doc.SampleNames[2], "gone.wav");
    EXPECT_EQ(doc.SampleNames[3], "piano.wav");
    EXPECT_EQ(doc.SampleNames[4], "Kick.wav");
    EXPECT_EQ(region->GetOpcodeText("sample"), "samples/piano.wav");
    EXPECT_EQ(doc.FindOrAddSample("samples/piano.wav"),
              doc.SampleNames.Objects(0)->As<SfzSample>());
}

// <root>/real holds the document's folder inst/ with a.wav and sub/c.wav, and s/b.wav beside
// it; <root>/link points at <root>/real.
TEST_F(SampleTable, FoldersReachedThroughALinkKeepTheirNames) {
    fs::create_directories(root / "real/inst/sub");
    fs::create_directories(root / "real/s");
    for (const char* file : {"real/inst/a.wav", "real/s/b.wav", "real/inst/sub/c.wav"})
        std::ofstream(root / file) << "RIFF";
    fs::create_directory_symlink(root / "real", root / "link");
    const std::vector<std::string> names = {"a.wav", "../s/b.wav", "sub/c.wav"};
    const auto namesOf = [](SfzInstrument& document) {
        std::vector<std::string> found;
        for (SfzSample* entry = document.SampleChain->Next; entry; entry = entry->Next)
            found.push_back(entry->Name);
        return found;
    };

    // Saved where it was opened, through the link.
    OpenIn("link/inst");
    for (const std::string& name : names)
        EXPECT_NE(doc.FindOrAddSample(name)->Path(), "") << name;
    doc.MakeSamplePathsRelative();
    EXPECT_EQ(namesOf(doc), names);

    // Opened from the real folder and saved as a file of the linked one.
    SfzInstrument real;
    real.FullPath = At("real/inst/piano.sfz");
    real.HasFile = 1;
    for (const std::string& name : names)
        real.FindOrAddSample(name);
    // The samples were located under real, while the document now sits under link. Compared as
    // text the folders would give ../../real/inst/a.wav; as they are one folder, the name stays
    // a.wav.
    real.FullPath = At("link/inst/copy.sfz");
    real.MakeSamplePathsRelative();
    EXPECT_EQ(namesOf(real), names);

    // Added through either spelling of the folders.
    SfzInstrument added;
    added.FullPath = At("link/inst/piano.sfz");
    added.HasFile = 1;
    EXPECT_EQ(added.AddSampleFile(At("real/inst/a.wav"))->Name, "a.wav");
    EXPECT_EQ(added.AddSampleFile(At("link/s/b.wav"))->Name, "../s/b.wav");
    EXPECT_EQ(added.AddSampleFile(At("real/inst/sub/c.wav"))->Name, "sub/c.wav");
    // The other spelling of the first file added: it must lead to that entry and not to a numbered
    // second one.
    EXPECT_EQ(added.AddSampleFile(At("link/inst/a.wav")), added.SampleChain->Next);
}

// inst/deep points at other/deep: "deep/../x.wav" is other/x.wav to the file system.
TEST_F(SampleTable, DotDotIsLeftToTheFileSystem) {
    fs::create_directories(root / "other/deep");
    std::ofstream(root / "other/x.wav") << "RIFF";
    fs::create_directory_symlink(root / "other/deep", root / "inst/deep");
    OpenIn("inst");
    // Striking out deep/.. as text would give inst/x.wav, which does not exist.
    SfzSample* entry = doc.FindOrAddSample("deep/../x.wav");
    EXPECT_EQ(entry->Path(), At("other/x.wav"));
    doc.MakeSamplePathsRelative();
    EXPECT_EQ(entry->Name, "../other/x.wav");
}

TEST_F(SampleTable, TheNameIndexKeepsTheFirstEntryOfAName) {
    // Holds the entries, since the index is handed bare pointers; growing this vector does not
    // move the samples.
    std::vector<std::unique_ptr<SfzSample>> entries;
    SampleNameIndex index;
    EXPECT_EQ(index.Find("a.wav"), nullptr);
    for (int i = 0; i < 1000; ++i) { // growing many times over
        entries.push_back(std::make_unique<SfzSample>());
        // The names repeat after 500, so entries 0 and 500 are both s0.wav and the earlier one has
        // to win.
        entries.back()->SetName("s" + std::to_string(i % 500) + ".wav");
        index.Add(entries.back().get());
    }
    EXPECT_EQ(index.Find("s0.wav"), entries[0].get());
    EXPECT_EQ(index.Find("s499.wav"), entries[499].get());
    EXPECT_EQ(index.Find("s500.wav"), nullptr);
    EXPECT_EQ(index.Find("S0.wav"), nullptr);
    index.Clear();
    EXPECT_EQ(index.Find("s0.wav"), nullptr);
    // After Clear the former first entry no longer counts, so entry 500 now holds the name.
    index.Add(entries[500].get());
    EXPECT_EQ(index.Find("s0.wav"), entries[500].get());
}

TEST_F(SampleTable, LongSampleChainsAreDeletedWithoutRecursion) {
    SfzSample* last = doc.SampleChain;
    for (int i = 0; i < 100000; ++i) {
        last->Next = new SfzSample;
        last = last->Next;
    }
    // The nodes were hung on directly, so the document must be told before the next lookup. The
    // chain itself is freed with doc, after the test body, where one nested destructor call per
    // entry could exhaust the stack.
    doc.SampleChainChanged();
    EXPECT_NE(doc.FindOrAddSample("new.wav"), nullptr);
}

} // namespace
