/*
 * Checks a settings store that keeps name=value lines in a text file below a root folder. Most
 * tests prepare the file directly, go through WriteValue, WriteAll or ReadAll, and compare the
 * resulting bytes, so spelling, order and line ends are all part of what is fixed. Parse turns the
 * text into pairs, while ReadAll fills a StringList whose lines are split at "=". Every test that
 * touches files works in its own temporary folder.
 */
#include "app/core/RegSettings.h"
#include "platform/core/StringList.h"
#include "tests/support/StringListTexts.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(RegSettings, KeyPathNamesAFileUnderTheRoot) {
    EXPECT_EQ(RegSettings("/home/me/.config", ZumarKeyPath).FilePath(),
              "/home/me/.config/Tessaline/Zumar.conf");
    EXPECT_EQ(RegSettings("/cfg/", "Tessaline/Other").FilePath(), "/cfg/Tessaline/Other.conf");
    // An empty path stands for refusal. It is the answer to a key path with backslashes and "..",
    // to one of a single part, and to a root that is relative or empty.
    EXPECT_EQ(RegSettings("/cfg", "Software\\..\\x").FilePath(), "");
    EXPECT_EQ(RegSettings("/cfg", "Software").FilePath(), "");
    EXPECT_EQ(RegSettings("relative", ZumarKeyPath).FilePath(), "");
    EXPECT_EQ(RegSettings("", ZumarKeyPath).FilePath(), "");
}

TEST(RegSettings, CurrentUserRootFollowsXdgConfigHome) {
    // Copied into strings because later setenv calls may invalidate the pointers getenv returned.
    // The checks are EXPECTs, so a failure still reaches the lines that restore the environment.
    std::string savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    // Tells an unset variable from an empty one; without it the restore would leave an empty
    // variable where there was none.
    bool hadConfig = std::getenv("XDG_CONFIG_HOME") != nullptr;
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/home/me", 1);
    ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    EXPECT_EQ(RegSettings::CurrentUserRoot(), "/xdg/config");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1); // not absolute: ignored
    EXPECT_EQ(RegSettings::CurrentUserRoot(), "/home/me/.config");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegSettings::CurrentUserRoot(), "/home/me/.config");
    if (hadConfig)
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(RegSettings, AwkwardTextsSurviveAndNeverAddLines) {
    struct Case {
        const char* Name;
        std::string Key, Value;
    };
    // The strings with an explicit length need it: "a\0b" would otherwise end at the zero byte and
    // lose its last character.
    const Case cases[] = {
        {"line feed", "a", "one\ntwo=3"},
        {"carriage return", "b", "x\r\ny\r"},
        {"equals in the name", "c=d", "e"},
        {"backslashes", "f\\", "\\n is not a line feed\\"},
        {"control bytes", "g", std::string("\x01\x1a\x7f\t", 4)},
        {"nul byte", "h", std::string("a\0b", 3)},
        {"blanks kept", " i ", "  padded  "},
        {"empty value", "j", ""},
        {"utf-8 and latin-1", "k", "caf\xc3\xa9 \xe9"},
    };
    TempFolder folder;
    RegSettings store(folder.Path, ZumarKeyPath);
    for (const Case& c : cases)
        store.WriteValue(c.Key, c.Value);

    std::string text = ReadFile(store.FilePath());
    // One line feed per record, nine in all: those inside values must be stored in escaped form,
    // or "one\ntwo=3" would read back as two settings.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::size(cases));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 0);

    RegSettings::Entries entries = RegSettings::Parse(text);
    // Has to stop the test on failure, since the loop indexes both sequences together.
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(entries[i].first, cases[i].Key) << cases[i].Name;
        EXPECT_EQ(entries[i].second, cases[i].Value) << cases[i].Name;
    }
    // The list holds every value but the one whose name has "=", which would read as "c".
    StringList list;
    store.ReadAll(list);
    // Eight of the nine cases remain. The list cannot tell the name "c=d" with value "e" from the
    // name "c" with value "d=e".
    ASSERT_EQ(list.Count(), static_cast<int>(std::size(cases)) - 1);
    EXPECT_EQ(list[0], "a=one\ntwo=3");
    EXPECT_EQ(list.IndexOfName("c"), -1);
    // Writing the list back must not delete the entry it could not hold, so the file comes out
    // byte for byte the same.
    store.WriteAll(list);
    EXPECT_EQ(ReadFile(store.FilePath()), text);
}

TEST(RegSettings, NamesMatchWithoutCaseAndKeepTheirPlace) {
    TempFolder folder;
    RegSettings store(folder.Path, ZumarKeyPath);
    WriteFile(store.FilePath(), "noteStyle=2\nmyOwn=kept\nClosed=Yes\n");
    // The existing line is found despite the capitals and keeps its own spelling and place; only
    // the value changes. A name not yet in the file is added at the end.
    store.WriteValue("CLOSED", "No");
    store.WriteValue("volume", "800");
    EXPECT_EQ(ReadFile(store.FilePath()), "noteStyle=2\nmyOwn=kept\nClosed=No\nvolume=800\n");
}

TEST(RegSettings, WriteAllStoresTheListsValueOfEachNamedLine) {
    TempFolder folder;
    RegSettings store(folder.Path, ZumarKeyPath);
    WriteFile(store.FilePath(), "unknown=survives\nhints=Yes\nrecent3=/old/c.sfz\n");
    StringList list;
    list.Add("hints=No");
    list.Add("HINTS=second line is not the list's value");
    list.Add("no name here");
    list.Add("=empty name");
    list.Add("added=1");
    // The second argument names entries to remove. recent3 disappears, recent4 is not there and
    // does no harm, and "unknown" stays because neither list mentions it. Lines without a name are
    // passed over, and of the two hints lines the first counts.
    store.WriteAll(list, {"recent3", "recent4"});
    EXPECT_EQ(ReadFile(store.FilePath()), "unknown=survives\nhints=No\nadded=1\n");
}

TEST(RegSettings, ReadAllReplacesTheListInFileOrder) {
    TempFolder folder;
    RegSettings store(folder.Path, ZumarKeyPath);
    // Hand-edited: CR LF ends, a blank line, lines without a name or without "=".
    WriteFile(store.FilePath(), "z=1\r\n\r\nbroken\n=nameless\na=2\nz=3");
    StringList list;
    list.Add("old=line");
    // Earlier contents of the list are dropped once the file could be read, so "old=line" is gone.
    store.ReadAll(list);
    // Of the two z values the first counts, and the next write drops the second.
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"z=1", "a=2"}));
    EXPECT_EQ(list.Values("Z"), "1");
    store.WriteValue("a", "4");
    // Rewriting tidies the whole file: the blank, broken and nameless lines vanish and CR LF ends
    // become plain line feeds.
    EXPECT_EQ(ReadFile(store.FilePath()), "z=1\na=4\n");
}

TEST(RegSettings, MissingOrUnreadableStoreLeavesTheListAlone) {
    TempFolder folder;
    StringList list;
    list.Add("kept=1");
    RegSettings(folder.Path, ZumarKeyPath).ReadAll(list);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"kept=1"}));

    // A folder in the file's place cannot be read as a file even by a user whose rights override
    // permissions.
    std::filesystem::create_directories(folder.Path + "/Tessaline/Zumar.conf");
    RegSettings(folder.Path, ZumarKeyPath).ReadAll(list);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"kept=1"}));
}

TEST(RegSettings, WritesCreateFoldersAndKeepTheFilePrivate) {
    TempFolder folder;
    RegSettings store(folder.Path + "/deeper/config", ZumarKeyPath);
    WriteFile(store.FilePath(), "a=1\n");
    ::chmod(store.FilePath().c_str(), 0644);
    // The file starts out readable by everyone, so the check below shows that a write also
    // tightens an existing file.
    store.WriteValue("b", "2");
    struct stat info {};
    ASSERT_EQ(::stat(store.FilePath().c_str(), &info), 0);
    // The mask strips the file type bits, leaving only the permissions to compare.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(store.FilePath()), "a=1\nb=2\n");

    RegSettings fresh(folder.Path + "/new", ZumarKeyPath);
    fresh.WriteValue("closed", "No");
    EXPECT_EQ(ReadFile(fresh.FilePath()), "closed=No\n");
    // Nothing but the file is left in its folder.
    int entries = 0;
    for ([[maybe_unused]] auto& entry :
         std::filesystem::directory_iterator(folder.Path + "/new/Tessaline"))
        ++entries;
    // A leftover temporary file from the write would raise the count.
    EXPECT_EQ(entries, 1);
}

TEST(RegSettings, FailedWritesAreIgnoredAndChangeNothing) {
    TempFolder folder;
    // The root is a file: no folder can be made under it.
    WriteFile(folder.Path + "/file", "not a folder");
    RegSettings blocked(folder.Path + "/file", ZumarKeyPath);
    // Neither write reports an error to the caller, so the outcome is judged from what is on disk.
    blocked.WriteValue("closed", "No");
    StringList list;
    list.Add("closed=Yes");
    blocked.WriteAll(list);
    EXPECT_EQ(ReadFile(folder.Path + "/file"), "not a folder");

    // The target is a folder: it is not replaced.
    RegSettings store(folder.Path, ZumarKeyPath);
    std::filesystem::create_directories(store.FilePath());
    store.WriteValue("closed", "No");
    EXPECT_TRUE(std::filesystem::is_directory(store.FilePath()));
    // Still an empty folder: the failed write did not leave anything inside it either.
    EXPECT_TRUE(std::filesystem::is_empty(store.FilePath()));
}

} // namespace
