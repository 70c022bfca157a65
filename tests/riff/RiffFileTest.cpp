/*
 * Checks reading and writing of RIFF chunks against byte strings put together by hand. On the
 * reading side a RiffReader walks a memory source: Descend enters the next chunk inside a parent,
 * Read and Skip move within it, and Ascend goes to its end so the next Descend finds its sibling.
 * RiffFileSource is tested for which paths it opens. On the writing side CreateChunk and Ascend
 * nest in the same way, and Close puts the finished file in place of the target.
 */
#include "platform/core/RiffFile.h"
#include "tests/support/PipeWatchdog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

void Append(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Lowest byte first, as RIFF stores its sizes: 0x01020304 becomes 04 03 02 01.
void Append32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The size is written as given and never compared with the data, and no pad byte is added. That
// lets a caller claim a wrong size, or pass only a list's form type here and append its children
// afterwards.
Bytes Chunk(std::string_view id, uint32_t size, std::string_view data) {
    Bytes out;
    Append(out, id);
    Append32(out, size);
    Append(out, data);
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::string AsText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Asks for eight bytes more than the chunk has left, so a read that ran past the chunk's end would
// show up as extra text. A negative result gives an empty string.
std::string ReadAll(RiffReader& reader, const RiffChunk& chunk) {
    std::string text(chunk.Available() + 8, '\0');
    int64_t got = reader.Read(chunk, text.data(), text.size());
    text.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return text;
}

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RiffReader, WalksNestedChunksAndSkipsPadBytes) {
    // The list's size counts its form type (4) and the inner chunk with its header (8 + 2), 14 in
    // all.
    Bytes list = Cat({Chunk("LIST", 4 + 10, "info"), Chunk("dat1", 2, "hi")});
    // The size stays 3; the pad byte is not counted but must be skipped to reach the next chunk.
    Bytes odd = Chunk("odd ", 3, "xyz");
    odd.push_back(0); // pad byte
    Bytes body = Cat({odd, list});
    // The body is 12 + 22 = 34 bytes, so the RIFF size is 38 and the whole file 46.
    Bytes file = Cat({Chunk("RIFF", static_cast<uint32_t>(4 + body.size()), "test"), body});
    RiffMemorySource source(file.data(), file.size());
    RiffReader reader(source);

    RiffChunk riff, chunk, inner, none;
    // A null parent means the top level of the source.
    ASSERT_TRUE(reader.Descend(riff, nullptr));
    EXPECT_EQ(RiffCodeText(riff.Id), "RIFF");
    EXPECT_EQ(RiffCodeText(riff.FormType), "test");
    EXPECT_FALSE(riff.Truncated());

    ASSERT_TRUE(reader.Descend(chunk, &riff));
    EXPECT_EQ(RiffCodeText(chunk.Id), "odd ");
    EXPECT_EQ(ReadAll(reader, chunk), "xyz");
    // Moves over the pad byte too; otherwise the next header would be read one byte early.
    reader.Ascend(chunk);

    ASSERT_TRUE(reader.Descend(chunk, &riff));
    EXPECT_EQ(RiffCodeText(chunk.Id), "LIST");
    EXPECT_EQ(RiffCodeText(chunk.FormType), "info");
    ASSERT_TRUE(reader.Descend(inner, &chunk));
    EXPECT_EQ(ReadAll(reader, inner), "hi");
    reader.Ascend(inner);
    // The list has no second child, so the walk must stop at its end rather than carry on into
    // whatever follows.
    EXPECT_FALSE(reader.Descend(none, &chunk));
    reader.Ascend(chunk);
    EXPECT_FALSE(reader.Descend(none, &riff));
    EXPECT_EQ(reader.Position(), file.size());
}

struct DamagedCase {
    const char* Name;
    Bytes File;
    uint64_t InnerAvailable; // data the inner chunk really holds
    std::string InnerData;
};

void PrintTo(const DamagedCase& c, std::ostream* out) {
    *out << c.Name;
}

class RiffReaderDamaged : public ::testing::TestWithParam<DamagedCase> {};

// The inner chunk's data stops at its parent's end or the file's, whatever its header claims,
// and the walk goes no further.
TEST_P(RiffReaderDamaged, ReadsStopAtParentAndFile) {
    const DamagedCase& c = GetParam();
    RiffMemorySource source(c.File.data(), c.File.size());
    RiffReader reader(source);
    RiffChunk riff, inner, none;
    ASSERT_TRUE(reader.Descend(riff, nullptr));
    // The tests below measure against DataEnd, so it has to lie within the file before they mean
    // anything.
    ASSERT_LE(riff.DataEnd, c.File.size());
    ASSERT_TRUE(reader.Descend(inner, &riff));
    EXPECT_EQ(inner.Available(), c.InnerAvailable);
    EXPECT_TRUE(inner.Truncated());
    EXPECT_EQ(ReadAll(reader, inner), c.InnerData);
    // Leaves by the shortened end. Moving on by the claimed size would put the position beyond the
    // parent.
    reader.Ascend(inner);
    EXPECT_LE(reader.Position(), riff.DataEnd);
    EXPECT_FALSE(reader.Descend(none, &riff));
}

// In the first case the RIFF size leaves 16 bytes: form type 4, header 8, data 4. So the inner
// chunk yields "abcd" of its nine bytes, though it claims 100. In the second the claimed sizes are
// close to the 32-bit limit, where adding a position in 32 bits would wrap round to a small
// number. In the third the list's form type "sdta" is taken off first, which leaves "xy".
INSTANTIATE_TEST_SUITE_P(
    Sizes, RiffReaderDamaged,
    ::testing::Values(
        DamagedCase{"ChunkLargerThanParent",
                    Cat({Chunk("RIFF", 4 + 8 + 4, "test"), Chunk("big ", 100, "abcdEXTRA")}), 4,
                    "abcd"},
        DamagedCase{"ChunkLargerThanFile",
                    Cat({Chunk("RIFF", 0xFFFFFFF0u, "test"), Chunk("big ", 0xFFFFFFFFu, "abc")}), 3,
                    "abc"},
        DamagedCase{"ListLargerThanFile",
                    Cat({Chunk("RIFF", 1000, "test"), Chunk("LIST", 500, "sdtaxy")}), 2, "xy"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(RiffReader, NoChunkWhereNoWholeHeaderFits) {
    Bytes file = Chunk("RIFF", 4 + 6, "testabcdef"); // 6 bytes: no whole header
    RiffMemorySource source(file.data(), file.size());
    RiffReader reader(source);
    RiffChunk riff, chunk;
    ASSERT_TRUE(reader.Descend(riff, nullptr));
    EXPECT_FALSE(reader.Descend(chunk, &riff));

    // The file itself ends in the middle of the size field, so not even the top-level chunk can be
    // entered.
    Bytes tiny = {'R', 'I', 'F', 'F', 4, 0};
    RiffMemorySource tinySource(tiny.data(), tiny.size());
    RiffReader tinyReader(tinySource);
    EXPECT_FALSE(tinyReader.Descend(riff, nullptr));
}

TEST(RiffReader, SkipStaysInsideChunk) {
    Bytes file = Cat({Chunk("RIFF", 4 + 8 + 6, "test"), Chunk("smpl", 6, "012345")});
    RiffMemorySource source(file.data(), file.size());
    RiffReader reader(source);
    RiffChunk riff, chunk;
    ASSERT_TRUE(reader.Descend(riff, nullptr));
    ASSERT_TRUE(reader.Descend(chunk, &riff));
    reader.Skip(chunk, 4);
    EXPECT_EQ(ReadAll(reader, chunk), "45");
    // A skip beyond the end stops at the end, and a read from there returns 0 bytes rather than an
    // error.
    reader.Skip(chunk, 1000);
    EXPECT_EQ(reader.Position(), chunk.DataEnd);
    char byte;
    EXPECT_EQ(reader.Read(chunk, &byte, 1), 0);
}

TEST(RiffFileSource, OpensRegularFilesOnly) {
    TempFolder folder;
    const std::string pipe = folder.File("pipe.sf2");
    // Opening a pipe for reading normally waits until someone opens it for writing, so a source
    // that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string Path;
        int Error;
        std::string Reason;
    } cases[] = {
        {folder.Path, EISDIR, "Is a directory"},
        {folder.File("missing.sf2"), ENOENT, "No such file or directory"},
        {pipe, EINVAL, "Not a regular file"},
    };
    // One source serves all the attempts, so the successful open at the end also shows that an
    // earlier reason is cleared.
    RiffFileSource source;
    for (const auto& c : cases) {
        bool blocked = false;
        bool opened = true;
        int error = 0;
        {
            // The watchdog lives only for the open call and reports through the flag, which is
            // looked at after this scope has ended.
            PipeWatchdog watchdog(c.Path, blocked);
            opened = source.Open(c.Path);
            // Saved at once, because later calls, among them those made as the watchdog goes away,
            // may change errno.
            error = errno;
        }
        EXPECT_FALSE(opened) << c.Path;
        EXPECT_FALSE(blocked) << c.Path;
        EXPECT_EQ(error, c.Error) << c.Path;
        EXPECT_EQ(source.Reason(), c.Reason) << c.Path;
    }
    WriteFile(folder.File("bank.sf2"), "RIFF");
    EXPECT_TRUE(source.Open(folder.File("bank.sf2")));
    EXPECT_EQ(source.Size(), 4u);
    EXPECT_EQ(source.Reason(), "");
}

TEST(RiffWriter, WritesChunksAndCorrectsSizes) {
    TempFolder folder;
    fs::path path = folder.File("out.riff");
    RiffWriter writer;
    ASSERT_EQ(writer.Open(path.string()), RiffOk);
    // The size is not known yet, so 0 is passed and the real one is filled in when the chunk is
    // left.
    ASSERT_EQ(writer.CreateChunk(RiffCode("RIFF"), 0, RiffCode("test")), RiffOk);
    ASSERT_EQ(writer.CreateChunk(RiffCode("odd "), 3), RiffOk);
    ASSERT_EQ(writer.Write("xyz", 3), 3);
    // Leaving the chunk adds the pad byte its three bytes need.
    ASSERT_EQ(writer.Ascend(), RiffOk);
    ASSERT_EQ(writer.CreateChunk(RiffCode("two "), 8), RiffOk); // claims more than written
    ASSERT_EQ(writer.Write("ab", 2), 2);
    ASSERT_EQ(writer.Ascend(), RiffOk);
    // Leaves the outer RIFF chunk, whose size covers both children and the pad byte.
    ASSERT_EQ(writer.Ascend(), RiffOk);
    ASSERT_EQ(writer.Close(), RiffOk);

    Bytes odd = Chunk("odd ", 3, "xyz");
    odd.push_back(0);
    Bytes body = Cat({odd, Chunk("two ", 2, "ab")});
    Bytes expected = Cat({Chunk("RIFF", static_cast<uint32_t>(4 + body.size()), "test"), body});
    EXPECT_EQ(FileText(path), AsText(expected));
    // The folder holds the target and nothing else, so no working file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path), {}), 1);
}

TEST(RiffWriter, LeavesTargetUntouchedUntilClosed) {
    TempFolder folder;
    fs::path path = folder.File("keep.wav");
    std::ofstream(path) << "old";
    // Differs from the 0644 a new file gets, so the check further down can tell kept permissions
    // from fresh ones.
    chmod(path.c_str(), 0600);
    {
        // Goes out of scope without Close, which must drop the new content and leave neither a
        // changed target nor an extra file.
        RiffWriter writer;
        ASSERT_EQ(writer.Open(path.string()), RiffOk);
        writer.CreateChunk(RiffCode("RIFF"), 0, RiffCode("WAVE"));
        EXPECT_EQ(FileText(path), "old");
    } // abandoned
    EXPECT_EQ(FileText(path), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path), {}), 1);

    RiffWriter writer;
    ASSERT_EQ(writer.Open(path.string()), RiffOk);
    // Bytes can be written with no chunk open; they go to the file as they are.
    writer.Write("new", 3);
    ASSERT_EQ(writer.Close(), RiffOk);
    EXPECT_EQ(FileText(path), "new");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    fs::path fresh = folder.File("fresh.wav");
    // The same writer can be opened again once it has been closed.
    ASSERT_EQ(writer.Open(fresh.string()), RiffOk);
    ASSERT_EQ(writer.Close(), RiffOk);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(RiffWriter, ReportsTheSystemReasonWhenTheFileCannotBeMade) {
    TempFolder folder;
    RiffWriter writer;
    EXPECT_EQ(writer.Open(folder.File("no/such.wav")), RiffCannotOpen);
    EXPECT_EQ(writer.LastError(), ENOENT);
    // After a failed open the writer counts as not open: writing returns -1 and closing says so.
    EXPECT_EQ(writer.Write("x", 1), -1);
    EXPECT_EQ(writer.Close(), RiffNotOpen);
}

} // namespace
