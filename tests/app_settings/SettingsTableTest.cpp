/*
 * Checks how stored text becomes typed settings and how these go back to the file. Most tests go
 * through EditorRun: constructing it reads the file into a StringList, turns that into
 * StoredSettings and marks the run as open; ShutDown writes the values into the list and the list
 * into the file. Between the two a test may change Values as the editor would. The conversion
 * rules for single values are checked without a file, on a list of one line.
 */
#include "app/core/SettingsTable.h"
#include "app/core/RegSettings.h"
#include "platform/core/StringList.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// One run of the editor as far as its settings go: read at start-up, mark the run, let the
// caller change values, write at shut-down.
class EditorRun {
public:
    // The values are read before the run is marked, so Values.Closed tells how the previous run
    // ended. In the other order it would be "No" each time.
    explicit EditorRun(const std::string& root) : Root(root) {
        RegSettings(Root, ZumarKeyPath).ReadAll(Settings);
        Values = ReadStoredSettings(Settings);
        RegSettings marker(Root, ZumarKeyPath);
        MarkRunStarted(Settings, marker);
    }
    // WriteAll keeps stored lines that the list lacks, so the names that WriteStoredSettings
    // reports as removed must be handed on, or old recent entries would stay in the file.
    void ShutDown() {
        std::vector<std::string> removed = WriteStoredSettings(Settings, Values);
        RegSettings(Root, ZumarKeyPath).WriteAll(Settings, removed);
    }
    std::string File() const { return ReadFile(RegSettings(Root, ZumarKeyPath).FilePath()); }

    std::string Root;
    StringList Settings;
    StoredSettings Values;
};

TEST(SettingsTable, FirstRunUsesDefaultsAndMarksTheRunUntilShutDown) {
    TempFolder folder;
    EditorRun run(folder.Path);
    EXPECT_EQ(run.Values.NoteStyle, 1);
    EXPECT_TRUE(run.Values.Hints);
    EXPECT_TRUE(run.Values.InputControls);
    EXPECT_TRUE(run.Values.Auditioning);
    EXPECT_EQ(run.Values.Volume, 800);
    EXPECT_EQ(run.Values.Grouping, 1);
    EXPECT_EQ(run.Values.Closed, "");
    EXPECT_TRUE(run.Values.RecentFiles.empty());
    // Start-up writes the marker alone; the defaults reach the file at shut-down.
    EXPECT_EQ(run.File(), "closed=No\n");

    run.ShutDown();
    // "closed" comes first because its line was already there from start-up; the other settings
    // are appended behind it.
    EXPECT_EQ(run.File(), "closed=Yes\n"
                          "noteStyle=1\n"
                          "hints=Yes\n"
                          "inputControls=Yes\n"
                          "midiIn=None\n"
                          "waveOut=None\n"
                          "sfzpath= \n"
                          "audition=Yes\n"
                          "volume=800\n"
                          "grouping=1\n");
    EXPECT_EQ(run.Values.PlayerPath, " ");

    // The next run sees the clean close; a run that never shuts down leaves "No".
    EditorRun second(folder.Path);
    // The second run read "Yes" before it wrote its own "No". As it is never shut down, the third
    // run finds that "No".
    EXPECT_EQ(second.Values.Closed, "Yes");
    EXPECT_NE(second.File().find("closed=No\n"), std::string::npos);
    EditorRun third(folder.Path);
    EXPECT_EQ(third.Values.Closed, "No");
}

TEST(SettingsTable, UnknownValuesSurviveInTheirPlace) {
    TempFolder folder;
    WriteFile(RegSettings(folder.Path, ZumarKeyPath).FilePath(),
              "windowX=10\nNOTESTYLE=0\nclosed=Yes\n");
    EditorRun run(folder.Path);
    EXPECT_EQ(run.Values.NoteStyle, 0);
    run.ShutDown();
    // rfind with position 0 matches only at the very start, so this is a prefix test. "NOTESTYLE"
    // is recognised in spite of its case and keeps its spelling, and "hints" is the first line
    // added.
    EXPECT_EQ(run.File().rfind("windowX=10\nNOTESTYLE=0\nclosed=Yes\nhints=Yes\n", 0), 0u)
        << run.File();
}

TEST(SettingsTable, ValuesAreReadAsTheTableSays) {
    struct Case {
        const char* Name;
        const char* Stored;
        bool (*Check)(const StoredSettings&);
    };
    // Only the exact text "No" switches a flag off. A volume is clamped to 0..1000, but "500.5" is
    // no whole number and gives the default of 800. A note style is not checked for range, so 7
    // stays; text that does not convert, such as "sharp", " 2" or a number too large for an int,
    // gives 1.
    const Case cases[] = {
        {"lower-case no keeps hints on", "hints=no", [](auto& s) { return s.Hints; }},
        {"No turns hints off", "hints=No", [](auto& s) { return !s.Hints; }},
        {"No turns input controls off", "inputControls=No",
         [](auto& s) { return !s.InputControls; }},
        {"NO keeps auditioning on", "audition=NO", [](auto& s) { return s.Auditioning; }},
        {"volume above 1000", "volume=1500", [](auto& s) { return s.Volume == 1000; }},
        {"volume below 0", "volume=-5", [](auto& s) { return s.Volume == 0; }},
        {"volume with a fraction", "volume=500.5", [](auto& s) { return s.Volume == 800; }},
        {"note style not a number", "noteStyle=sharp", [](auto& s) { return s.NoteStyle == 1; }},
        {"note style too large", "noteStyle=99999999999", [](auto& s) { return s.NoteStyle == 1; }},
        {"note style out of range kept", "noteStyle=7", [](auto& s) { return s.NoteStyle == 7; }},
        {"note style with blanks", "noteStyle= 2", [](auto& s) { return s.NoteStyle == 1; }},
        {"grouping with a sign", "grouping=+2", [](auto& s) { return s.Grouping == 2; }},
        {"grouping empty", "grouping=", [](auto& s) { return s.Grouping == 1; }},
        {"player path None", "sfzpath=None", [](auto& s) { return s.PlayerPath == "None"; }},
        {"recent gaps skipped", "recent1=/b.sfz",
         [](auto& s) { return s.RecentFiles == std::vector<std::string>{"/b.sfz"}; }},
    };
    for (const Case& c : cases) {
        StringList list;
        list.Add(c.Stored);
        EXPECT_TRUE(c.Check(ReadStoredSettings(list))) << c.Name;
    }
}

TEST(SettingsTable, HintsOffAndClampedVolumeAreWrittenBack) {
    TempFolder folder;
    WriteFile(RegSettings(folder.Path, ZumarKeyPath).FilePath(), "hints=No\nvolume=1500\n");
    EditorRun run(folder.Path);
    run.ShutDown();
    // The clamp happens on reading: 1500 becomes 1000 in Values, and shut-down stores that.
    EXPECT_EQ(run.File().rfind("hints=No\nvolume=1000\n", 0), 0u) << run.File();
}

TEST(SettingsTable, RecentEntriesBeyondTheListAreRemoved) {
    TempFolder folder;
    WriteFile(RegSettings(folder.Path, ZumarKeyPath).FilePath(),
              "recent0=/a.sfz\nrecent1=/b.sfz\nrecent2=/c.sfz\nrecent3=/d.sfz\n");
    EditorRun run(folder.Path);
    EXPECT_EQ(run.Values.RecentFiles.size(), 4u);
    // The list shrinks from four entries to two, so recent0 and recent1 get new values while
    // recent2 and recent3 must go.
    run.Values.RecentFiles = {"/new.sfz", "/a.sfz"};
    run.ShutDown();
    std::string file = run.File();
    // "closed" was appended after the four recent lines at start-up, so it follows recent1
    // directly once the last two are gone.
    EXPECT_EQ(file.rfind("recent0=/new.sfz\nrecent1=/a.sfz\nclosed=Yes\n", 0), 0u) << file;
    EXPECT_EQ(file.find("recent2"), std::string::npos);
    EXPECT_EQ(file.find("recent3"), std::string::npos);
    EditorRun next(folder.Path);
    EXPECT_EQ(next.Values.RecentFiles, (std::vector<std::string>{"/new.sfz", "/a.sfz"}));
}

TEST(SettingsTable, EmptyPathsAreNotWrittenAndKeepTheirStoredValue) {
    TempFolder folder;
    WriteFile(RegSettings(folder.Path, ZumarKeyPath).FilePath(), "lastSfzPath=/music\n");
    EditorRun run(folder.Path);
    EXPECT_EQ(run.Values.LastSfzPath, "/music");
    // Clearing a path does not erase it from the file: an empty path is not written, so the line
    // "/music" from before stays.
    run.Values.LastSfzPath.clear();
    run.Values.LastSamplePath = "/samples";
    run.ShutDown();
    std::string file = run.File();
    EXPECT_NE(file.find("lastSfzPath=/music\n"), std::string::npos);
    EXPECT_NE(file.find("lastSamplePath=/samples\n"), std::string::npos);
    // A path that was never set adds no line at all.
    EXPECT_EQ(file.find("lastSoundfontPath"), std::string::npos);
}

} // namespace
