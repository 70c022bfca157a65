/*
 * Checks the path helpers on fixed strings: splitting a path, making it absolute, and shortening
 * it to a pixel width. Only the working directory is read from the system.
 */
#include "app/core/PathText.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(PathText, PartsOfAPath) {
    struct Case {
        const char* Path;
        const char* Ext;
        const char* Folder;
        const char* Name;
    };
    // The folder keeps its trailing slash, so folder and name join back into the path. A dot in a
    // folder name is no extension, and only the last dot of a name counts.
    const Case cases[] = {
        {"/music/piano.sfz", ".sfz", "/music/", "piano.sfz"},
        {"/music/PIANO.SFZ", ".SFZ", "/music/", "PIANO.SFZ"},
        {"/music.d/piano", "", "/music.d/", "piano"},
        {"piano.tar.sfz", ".sfz", "", "piano.tar.sfz"},
        {"/music/", "", "/music/", ""},
        {".sfz", ".sfz", "", ".sfz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFileExt(c.Path), c.Ext) << c.Path;
        EXPECT_EQ(ExtractFilePath(c.Path), c.Folder) << c.Path;
        EXPECT_EQ(ExtractFileName(c.Path), c.Name) << c.Path;
    }
}

TEST(PathText, LongFileNameIsAbsoluteAndNormal) {
    EXPECT_EQ(GetLongFileName("/music/./a/../piano.sfz"), "/music/piano.sfz");
    EXPECT_EQ(GetLongFileName("/music//piano.sfz"), "/music/piano.sfz");
    std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(GetLongFileName("piano.sfz"), cwd + "/piano.sfz");
    EXPECT_FALSE(GetLongFileName("").empty());
}

TEST(PathText, MinimizeNameDropsLeadingFoldersFirst) {
    // Ten pixels a character make the widths easy to check: "/.../grand/piano.sfz" has 20
    // characters and fits 200 exactly. The bare file name is the shortest form, even at width 10.
    auto width = [](std::string_view text) { return static_cast<int>(text.size()) * 10; };
    const std::string path = "/home/me/music/grand/piano.sfz"; // 30 characters
    struct Case {
        int Max;
        const char* Shown;
    };
    const Case cases[] = {
        {300, "/home/me/music/grand/piano.sfz"},
        {290, "/.../me/music/grand/piano.sfz"},
        {260, "/.../music/grand/piano.sfz"},
        {200, "/.../grand/piano.sfz"},
        {140, "/.../piano.sfz"},
        {100, "piano.sfz"},
        {10, "piano.sfz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MinimizeName(path, c.Max, width), c.Shown) << c.Max;
    // A relative path gets no leading slash: 110 pixels shrink to 90.
    EXPECT_EQ(MinimizeName("ab/cd/c.sfz", 90, width), ".../c.sfz");
}

} // namespace
