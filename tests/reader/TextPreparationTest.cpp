/*
 * Checks how raw bytes become scanner text, for files and for pasted streams. File text loses its
 * carriage returns, stops at byte 26 and is judged in blocks of 4096 characters, where a byte
 * below 9 discards its block and all that follows. The rules are tested through the one-call
 * function, the piecewise preparer and real files, with a plain byte loop as reference. Prepared
 * text ends in three extra line feeds, even when nothing was kept.
 */
#include "model/SfzScanner.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace std::string_literals;

// Cut to the exact size, so it may end in mid-line. A shorter filler is a prefix of a longer one,
// which is why Filler(4096) can stand for the first block of Filler(5000).
std::string Filler(size_t size) {
    std::string text;
    while (text.size() < size)
        text += "<region> sample=a.wav\n";
    text.resize(size);
    return text;
}

struct FileCase {
    const char* Name;
    std::string Bytes;
    std::string Text; // without the three line feeds appended
    bool Valid;
};

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.Name;
}

class FilePreparation : public testing::TestWithParam<FileCase> {};

TEST_P(FilePreparation, GivesText) {
    const FileCase& c = GetParam();
    SfzFileText text = PrepareSfzFileText(c.Bytes);
    EXPECT_EQ(text.Text, c.Text + "\n\n\n");
    EXPECT_EQ(text.Valid, c.Valid);
}

// Block edges decide what survives. A bad byte after 4095 characters is the last of block one and
// leaves nothing; after 4096 it opens block two and block one is kept. Byte 26 ends the text
// first, so a bad byte behind it does not make the file invalid.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilePreparation,
    testing::Values(
        FileCase{"Empty", "", "", true},
        FileCase{"CarriageReturnsDropped", "a=1\r\nb=2\rc\r\r", "a=1\nb=2c", true},
        FileCase{"CtrlZEndsText", "a=1\n\x1a b=2\x01", "a=1\n", true},
        FileCase{"TabAndEightBitAreText", "a=\t\xc3\xa9\xff\x7f", "a=\t\xc3\xa9\xff\x7f", true},
        FileCase{"NulInFirstBlock", "RIFF\0\0\0\0WAVE"s, "", false},
        FileCase{"Byte8IsInvalid", "a=\x08", "", false},
        FileCase{"ControlByteAfter5000Bytes", Filler(5000) + "\x07" + Filler(100), Filler(4096),
                 false},
        FileCase{"BadByteEndsFirstBlock", Filler(4095) + "\x01" + Filler(10), "", false},
        FileCase{"BadByteStartsSecondBlock", Filler(4096) + "\x01", Filler(4096), false},
        FileCase{"WholeBlocksBeforeBadOne", Filler(8192) + Filler(10) + "\x02", Filler(8192),
                 false},
        FileCase{"CtrlZBeforeBadByte", Filler(100) + "\x1a\x01", Filler(100), true}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(FilePreparation, CountsBlocksAfterCarriageReturnsAreDropped) {
    std::string crlf;
    for (char c : Filler(5000)) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    // The filler's 227 line ends each gain a carriage return. If raw bytes were counted, the first
    // block would hold only 3918 characters of text instead of 4096.
    SfzFileText text = PrepareSfzFileText(crlf + "\x07");
    EXPECT_FALSE(text.Valid);
    EXPECT_EQ(text.Text, Filler(4096) + "\n\n\n");
}

TEST(FilePreparation, PiecesOfAnySizeGiveTheSameText) {
    const std::string bytes = "a=1\r\n" + Filler(9000) + "\r" + Filler(100) + "\x03 tail";
    const SfzFileText whole = PrepareSfzFileText(bytes);
    // Covers single bytes, sizes just around a block, and one piece larger than the whole input.
    // The bad byte lies in the third block, so 8192 characters remain.
    for (size_t piece : {1, 7, 4095, 4096, 4097, 65536}) {
        SfzFileTextPreparer preparer;
        for (size_t at = 0; at < bytes.size(); at += piece)
            if (!preparer.Add(std::string_view(bytes).substr(at, piece)))
                break;
        SfzFileText text = preparer.Finish();
        EXPECT_EQ(text.Text, whole.Text) << piece;
        EXPECT_EQ(text.Valid, whole.Valid) << piece;
    }
}

// The rules byte by byte: CR dropped, byte 26 ends the text, a block of 4096 bytes of text
// that holds a byte below 9 is dropped and ends it.
SfzFileText PreparedByteByByte(std::string_view bytes) {
    SfzFileText result;
    size_t blockStart = 0;
    bool bad = false;
    // Closes the current block: a bad one is cut back to its start and ends the text, a good one
    // moves the start forward.
    const auto blockEnds = [&] {
        if (bad) {
            result.Valid = false;
            result.Text.resize(blockStart);
            return false;
        }
        blockStart = result.Text.size();
        return true;
    };
    bool ended = false;
    for (const char c : bytes) {
        if (c == '\x1a')
            break;
        if (c == '\r')
            continue;
        result.Text += c;
        // Without the cast, bytes from 128 up would be negative where char is signed and would
        // count as below 9.
        bad |= static_cast<unsigned char>(c) < 9;
        if (result.Text.size() - blockStart == SfzFileTextPreparer::BlockSize && !blockEnds()) {
            ended = true;
            break;
        }
    }
    // The last, partly filled block gets the same check, also when byte 26 ended the loop.
    if (!ended)
        blockEnds();
    result.Text += "\n\n\n";
    return result;
}

// Each byte that matters, and its neighbours with the high bit set, at every position of an
// eight-byte word, early in the text and around the first block's end, with a byte below 9
// soon after it or not.
TEST(FilePreparation, SpecialBytesAtAnyOffset) {
    // The zero byte is added separately to the string. 0x81, 0x88, 0x8d and 0x9a are 0x01, 0x08,
    // 0x0d and 0x1a with the high bit set and must pass as text.
    const std::string special =
        "\r\x1a\x01\x08\x09\x0a\x0c\x0d\x19\x1b\x81\x88\x8d\x9a\xff"s + '\0';
    for (const char* after : {"ab\r\ncd", "a\x01"}) {
        // With offsets up to 23, the starts 4080 and 4090 carry the byte across the block end at
        // 4096.
        for (const size_t before : {0, 1, 5, 4080, 4090}) {
            for (size_t offset = 0; offset < 24; ++offset) {
                for (const char c : special) {
                    const std::string bytes =
                        Filler(before + offset) + c + after + Filler(4110 - before);
                    const SfzFileText expected = PreparedByteByByte(bytes);
                    const SfzFileText text = PrepareSfzFileText(bytes);
                    const std::string where = std::to_string(before + offset) + " " +
                                              std::to_string(static_cast<unsigned char>(c));
                    EXPECT_EQ(text.Text, expected.Text) << where;
                    EXPECT_EQ(text.Valid, expected.Valid) << where;
                }
            }
        }
    }
}

TEST(StreamPreparation, DropsCarriageReturnsOnly) {
    // Unlike in a file, byte 26 and bytes below 9 stay in the text.
    EXPECT_EQ(PrepareSfzStreamText("a=1\r\n\r\nb=2\x1a\x01"), "a=1\n\nb=2\x1a\x01\n\n\n");
    EXPECT_EQ(PrepareSfzStreamText(""), "\n\n\n");
}

class FileReading : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (Folder / name).string();
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    TempFolder Scratch;
    // Initialised from Scratch, so it has to be declared after it.
    const std::filesystem::path Folder{Scratch.Path};
};

TEST_F(FileReading, ReadsLikeThePreparedBytes) {
    const std::string bytes = Filler(70000) + "\r\n" + Filler(10) + "\x1a" + Filler(10);
    SfzFileText text;
    std::string reason;
    EXPECT_TRUE(ReadSfzFileText(Write("a.sfz", bytes), text, reason));
    EXPECT_EQ(text.Text, PrepareSfzFileText(bytes).Text);
    EXPECT_TRUE(text.Valid);
}

TEST_F(FileReading, StopsAtAnInvalidBlock) {
    SfzFileText text;
    std::string reason;
    // The return value tells whether the file could be read, and Valid whether its content is
    // text, so this file gives true and false.
    EXPECT_TRUE(ReadSfzFileText(Write("b.wav", "RIFF\0\0\0\0"s + Filler(200000)), text, reason));
    EXPECT_FALSE(text.Valid);
    EXPECT_EQ(text.Text, "\n\n\n");
}

TEST_F(FileReading, ReportsWhatCannotBeRead) {
    const std::string pipe = (Folder / "pipe.sfz").string();
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so the
    // reader must refuse it without blocking.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {(Folder / "missing.sfz").string(), Folder.string(), pipe}) {
        SfzFileText text;
        std::string reason;
        EXPECT_FALSE(ReadSfzFileText(path, text, reason)) << path;
        EXPECT_FALSE(reason.empty()) << path;
        // The closing line feeds are present even after a failed read.
        EXPECT_EQ(text.Text, "\n\n\n") << path;
    }
}

} // namespace
