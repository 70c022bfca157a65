/*
 * Checks that a file is replaced as a whole or left as it was, both for single writes and for a
 * batch that waits for its commit. The fixture gives a test a scratch folder and a fixed umask,
 * and its helpers read back contents, mode bits and the number of entries. That number matters as
 * much as the contents: a temporary file left behind raises it.
 */
#include "platform/core/AtomicFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class AtomicFile : public testing::Test {
protected:
    // The mask belongs to the whole process, so it is fixed for predictable modes and put back in
    // TearDown.
    void SetUp() override { OldMask = umask(022); }
    void TearDown() override { umask(OldMask); }
    std::string Path(const std::string& name) const { return (Folder / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static mode_t Mode(const std::string& path) {
        struct stat info;
        EXPECT_EQ(stat(path.c_str(), &info), 0);
        return info.st_mode & 07777;
    }
    int EntryCount() const {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Folder))
            ++count;
        return count;
    }

    // Declared before Folder, whose initializer reads Scratch.Path; members are initialized in the
    // order of declaration.
    TempFolder Scratch;
    const fs::path Folder{Scratch.Path};
    mode_t OldMask = 0;
};

TEST_F(AtomicFile, CreatesANewFileWithTheGivenMode) {
    ASSERT_TRUE(WriteFileAtomically(Path("a.sfz"), "<region>\r\n"));
    EXPECT_EQ(Read(Path("a.sfz")), "<region>\r\n");
    EXPECT_EQ(Mode(Path("a.sfz")), 0644u);

    ASSERT_TRUE(WriteFileAtomically(Path("settings.conf"), "x=1", 0600));
    EXPECT_EQ(Mode(Path("settings.conf")), 0600u);
    EXPECT_EQ(EntryCount(), 2);
}

TEST_F(AtomicFile, ReplacesAnExistingFileAndKeepsItsMode) {
    std::ofstream(Path("a.sfz")) << "old text that is longer than the new";
    chmod(Path("a.sfz").c_str(), 0640);
    // The length 8 is given because a string_view of the literal alone would end at the zero byte,
    // after 3. The 0600 has no effect: the file already there keeps its 0640.
    ASSERT_TRUE(WriteFileAtomically(Path("a.sfz"), std::string_view("new\0text", 8), 0600));
    EXPECT_EQ(Read(Path("a.sfz")), std::string("new\0text", 8));
    EXPECT_EQ(Mode(Path("a.sfz")), 0640u);
    EXPECT_EQ(EntryCount(), 1);
}

TEST_F(AtomicFile, WritesThroughASymbolicLink) {
    std::ofstream(Path("real.sfz")) << "old";
    // A relative target is resolved from the link's own folder, so the working directory does not
    // matter.
    fs::create_symlink("real.sfz", Folder / "link.sfz");
    ASSERT_TRUE(WriteFileAtomically(Path("link.sfz"), "new"));
    EXPECT_TRUE(fs::is_symlink(Folder / "link.sfz"));
    EXPECT_EQ(Read(Path("real.sfz")), "new");
}

TEST_F(AtomicFile, ReportsWhatTheSystemRefused) {
    std::ofstream(Path("file")) << "x";
    fs::create_directory(Folder / "folder");
    const struct {
        std::string Path;
        std::string Reason;
    } cases[] = {
        {Path("missing/a.sfz"), "No such file or directory"},
        {Path("file/a.sfz"), "Not a directory"},
        {Path("folder"), "Is a directory"},
        {"", "No such file or directory"},
    };
    for (const auto& c : cases) {
        FileWriteResult result = WriteFileAtomically(c.Path, "text");
        EXPECT_FALSE(result) << c.Path;
        EXPECT_EQ(result.Reason, c.Reason) << c.Path;
    }
    EXPECT_EQ(EntryCount(), 2);
    EXPECT_EQ(Read(Path("file")), "x");
}

TEST_F(AtomicFile, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
    std::ofstream(Path("a.sfz")) << "old";
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. While it is
    // ignored, the write fails with EFBIG instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    FileWriteResult result = WriteFileAtomically(Path("a.sfz"), std::string(5000, 'x'));
    // The limit covers the whole process, so it is lifted before the checks. Lowering just the
    // soft limit is what lets it be raised again without privileges.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(result);
    EXPECT_EQ(result.Reason, "File too large");
    EXPECT_EQ(Read(Path("a.sfz")), "old");
    EXPECT_EQ(EntryCount(), 1);
}

// Names keep their old files until the commit, which puts every file in place and reports each;
// one that cannot be renamed leaves its target and no temporary file.
TEST_F(AtomicFile, BatchReplacesEveryNameAtCommit) {
    std::ofstream(Path("a.wav")) << "old a";
    AtomicFileBatch batch;
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        ASSERT_TRUE(batch.Add(Path(name), std::string("new ") + name));
    EXPECT_FALSE(batch.Add(Path("missing/d.wav"), "d"));
    EXPECT_EQ(batch.Count(), 3u);
    EXPECT_EQ(Read(Path("a.wav")), "old a");
    EXPECT_FALSE(fs::exists(Path("b.wav")));
    fs::create_directory(Path("c.wav")); // the rename of c.wav must fail

    const std::vector<FileWriteResult> results = batch.Commit();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0]);
    EXPECT_TRUE(results[1]);
    EXPECT_FALSE(results[2]);
    EXPECT_EQ(results[2].Error, EISDIR);
    EXPECT_EQ(Read(Path("a.wav")), "new a.wav");
    EXPECT_EQ(Read(Path("b.wav")), "new b.wav");
    EXPECT_TRUE(fs::is_directory(Path("c.wav")));
    // The two written files and the c.wav folder; the temporary file meant for c.wav is gone.
    EXPECT_EQ(EntryCount(), 3);
    EXPECT_EQ(batch.Count(), 0u);
    EXPECT_TRUE(batch.Commit().empty());
}

TEST_F(AtomicFile, BatchNeverCommittedLeavesTheTargets) {
    std::ofstream(Path("a.wav")) << "old";
    {
        AtomicFileBatch batch;
        ASSERT_TRUE(batch.Add(Path("a.wav"), "new"));
        ASSERT_TRUE(batch.Add(Path("b.wav"), "new"));
        // The old a.wav and two waiting temporary files, which shows that they lie in the target
        // folder. Leaving the scope removes them.
        EXPECT_EQ(EntryCount(), 3);
    }
    EXPECT_EQ(Read(Path("a.wav")), "old");
    EXPECT_EQ(EntryCount(), 1);
}

} // namespace
