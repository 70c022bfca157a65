#pragma once

#include "platform/core/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class AtomicFileBatch;

// RIFF files (SoundFont banks, WAV files): descend into chunks, read their data, ascend out of
// them, and create chunks when writing. Reading goes through RiffSource, so a bank can be read
// from a file or from memory; no read ever leaves the chunk, its parent or the file.

// A four-character code as it is stored in the file (little-endian).
constexpr uint32_t RiffCode(std::string_view code) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        unsigned char c = i < code.size() ? static_cast<unsigned char>(code[i]) : ' ';
        value |= static_cast<uint32_t>(c) << (8 * i);
    }
    return value;
}
std::string RiffCodeText(uint32_t code);

// Result codes of the RIFF calls.
enum RiffResult : int {
    RiffOk = 0,
    RiffCannotOpen = 1,
    RiffCannotRead = 2,
    RiffCannotWrite = 3,
    RiffCannotSeek = 4,
    RiffChunkNotFound = 5,
    RiffCannotClose = 6,
    RiffNotOpen = 7,
};

// Random-access bytes of a RIFF file.
class RiffSource {
public:
    virtual ~RiffSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to count bytes from offset; returns the number copied (0 at the end), -1 on error.
    virtual int64_t ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
};

class RiffMemorySource : public RiffSource {
public:
    RiffMemorySource(const void* data, size_t size);
    uint64_t Size() const override { return Length; }
    int64_t ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
    const unsigned char* Data;
    size_t Length;
};

// A file opened for reading; errno tells why Open or Close failed.
class RiffFileSource : public RiffSource {
public:
    RiffFileSource() = default;
    ~RiffFileSource() override;
    RiffFileSource(const RiffFileSource&) = delete;
    RiffFileSource& operator=(const RiffFileSource&) = delete;

    bool Open(const std::string& path); // regular files only, never waiting on a pipe
    // Why the last Open failed: the system's reason, or "Not a regular file"; empty after one
    // that succeeded.
    const std::string& Reason() const { return Failure; }
    bool Close();
    uint64_t Size() const override { return Length; }
    int64_t ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
    UniqueFd Fd;
    uint64_t Length = 0;
    std::string Failure;
};

struct RiffChunk {
    uint32_t Id = 0;
    uint32_t FormType = 0;   // "RIFF" and "LIST" only
    uint32_t Size = 0;       // as the chunk header declares it
    uint64_t Start = 0;      // offset of the chunk header
    uint64_t DataOffset = 0; // first data byte (after the form type of "RIFF" and "LIST")
    uint64_t DataEnd = 0;    // end of the data that the parent and the file really hold
    uint64_t Limit = 0;      // end of the parent's data (or of the file)

    uint64_t Available() const { return DataEnd - DataOffset; }
    // Bytes of data the header claims (without the form type).
    uint64_t DeclaredDataSize() const;
    bool Truncated() const { return Available() < DeclaredDataSize(); }
};

class RiffReader {
public:
    explicit RiffReader(RiffSource& source) : Source(source) {}

    // Reads the header of the next chunk at the current position inside parent (the whole file
    // when parent is null) and moves to its data. False when no whole header fits there.
    bool Descend(RiffChunk& chunk, const RiffChunk* parent);
    // Moves past the chunk and its pad byte, never beyond its parent.
    bool Ascend(const RiffChunk& chunk);
    // Reads from the current position, never beyond the chunk's data: the number of bytes read,
    // 0 at the chunk's end, -1 on a read error.
    int64_t Read(const RiffChunk& chunk, void* buffer, size_t count);
    // Moves count bytes forward inside the chunk's data (to its end at most).
    void Skip(const RiffChunk& chunk, uint64_t count);
    uint64_t Position() const { return Pos; }

private:
    RiffSource& Source;
    uint64_t Pos = 0;
};

// Builds a RIFF file in memory and writes it with WriteFileAtomically on Close, or adds it to a
// batch of such writes, so the target holds either its old contents or the whole new file. Chunks
// are created with their expected size; Ascend corrects the size in the header when the data
// written differs, and pads odd chunks.
class RiffWriter {
public:
    // Fails, with the system's reason, when the target's folder cannot take a new file.
    int Open(const std::string& path);
    // formType not 0 makes a "RIFF" or "LIST" chunk whose data begins with the form type.
    int CreateChunk(uint32_t id, uint32_t size, uint32_t formType = 0);
    // Returns the number of bytes written, -1 when the writer is not open.
    int64_t Write(const void* data, size_t count);
    int Ascend(); // out of the innermost open chunk
    // Writes the file, or with a batch writes its temporary file and leaves the rename to the
    // batch's commit; on failure the target stays untouched.
    int Close(AtomicFileBatch* batch = nullptr);
    void Abandon(); // forgets what was written
    // errno of the last failing system call, 0 when none failed.
    int LastError() const { return Error; }

private:
    struct OpenChunk {
        size_t Start;  // offset of the chunk header
        uint32_t Size; // size written into the header
    };

    std::string Target;
    std::string Bytes;
    std::vector<OpenChunk> Stack;
    bool IsOpen = false;
    int Error = 0;
};
