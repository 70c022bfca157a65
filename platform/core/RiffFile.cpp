/*
 * Walks and builds trees of RIFF chunks. Reading keeps one moving position over a byte source:
 * Descend parses a header and steps to its data, Read and Skip move inside that data, and Ascend
 * jumps to where the next sibling starts. Offsets are held in 64 bits and cut to the parent's end,
 * so a header that claims too much cannot lead outside it. Writing gathers everything in one
 * string, with a stack of open chunks whose sizes are settled on Ascend, and nothing reaches the
 * disk before Close.
 */
#include "platform/core/RiffFile.h"

#include "platform/core/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

uint32_t ReadLe32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(unsigned char* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool IsContainer(uint32_t id) {
    return id == RiffCode("RIFF") || id == RiffCode("LIST");
}

// Reads exactly count bytes or fails.
bool ReadExact(RiffSource& source, uint64_t offset, void* buffer, size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    // ReadAt may deliver fewer bytes than asked, so the rest is asked for again; an end of data
    // before count is a failure here.
    while (done < count) {
        int64_t got = source.ReadAt(offset + done, out + done, count - done);
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

} // namespace

std::string RiffCodeText(uint32_t code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>(code >> (8 * i));
    return text;
}

RiffMemorySource::RiffMemorySource(const void* data, size_t size)
    : Data(static_cast<const unsigned char*>(data)), Length(size) {}

int64_t RiffMemorySource::ReadAt(uint64_t offset, void* buffer, size_t count) {
    // Testing this first keeps Length - offset from wrapping below zero.
    if (offset >= Length)
        return 0;
    size_t n = std::min<uint64_t>(count, Length - offset);
    std::memcpy(buffer, Data + offset, n);
    return static_cast<int64_t>(n);
}

RiffFileSource::~RiffFileSource() {
    Close();
}

// The descriptor stays local until all checks pass, so a failed Open leaves the source closed with
// size 0.
bool RiffFileSource::Open(const std::string& path) {
    Close();
    Failure.clear();
    // Without O_NONBLOCK a named pipe would hold the open until something writes to it.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        Failure = std::strerror(errno);
        return false;
    }
    struct stat st {};
    int error = 0;
    if (::fstat(fd.Get(), &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        fd.Close();
        Failure = error == EINVAL ? "Not a regular file" : std::strerror(error);
        // Set last, because closing the descriptor may change errno.
        errno = error;
        return false;
    }
    Fd = std::move(fd);
    Length = static_cast<uint64_t>(st.st_size);
    return true;
}

bool RiffFileSource::Close() {
    Length = 0;
    return Fd.Close();
}

int64_t RiffFileSource::ReadAt(uint64_t offset, void* buffer, size_t count) {
    if (!Fd) {
        errno = EBADF;
        return -1;
    }
    if (offset >= Length)
        return 0;
    // Length was taken at Open, so bytes appended to the file later are not read.
    count = std::min<uint64_t>(count, Length - offset);
    for (;;) {
        ssize_t got = ::pread(Fd.Get(), buffer, count, static_cast<off_t>(offset));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            return -1;
    }
}

uint64_t RiffChunk::DeclaredDataSize() const {
    // A container's Size counts the four bytes of its form type: Size 30 means 26 bytes of data. A
    // Size below 4 gives 0 instead of wrapping.
    if (IsContainer(Id))
        return Size >= 4 ? Size - 4 : 0;
    return Size;
}

// The chunk and the position change only on success. A LIST at 100 with Size 30 in a file of 120
// bytes gets DataOffset 112 and DataEnd 120, not 138, and so counts as truncated.
bool RiffReader::Descend(RiffChunk& chunk, const RiffChunk* parent) {
    uint64_t bound = parent ? parent->DataEnd : Source.Size();
    if (Pos > bound || bound - Pos < 8)
        return false;
    unsigned char header[12];
    if (!ReadExact(Source, Pos, header, 8))
        return false;
    RiffChunk found;
    found.Id = ReadLe32(header);
    found.Size = ReadLe32(header + 4);
    found.Start = Pos;
    found.Limit = bound;
    uint64_t headerSize = 8;
    if (IsContainer(found.Id)) {
        if (bound - Pos < 12 || !ReadExact(Source, Pos + 8, header + 8, 4))
            return false;
        found.FormType = ReadLe32(header + 8);
        headerSize = 12;
    }
    found.DataOffset = found.Start + headerSize;
    found.DataEnd = std::min(found.DataOffset + found.DeclaredDataSize(), bound);
    chunk = found;
    Pos = found.DataOffset;
    return true;
}

bool RiffReader::Ascend(const RiffChunk& chunk) {
    // Computed from the header and not from the position, so it works wherever reading stopped,
    // also inside a child. Data at 20 with Size 5 ends at 25, and the pad byte makes it 26.
    uint64_t end = chunk.DataOffset + chunk.DeclaredDataSize() + (chunk.Size & 1);
    Pos = std::min(end, chunk.Limit);
    return true;
}

int64_t RiffReader::Read(const RiffChunk& chunk, void* buffer, size_t count) {
    if (Pos < chunk.DataOffset || Pos >= chunk.DataEnd)
        return 0;
    size_t wanted = std::min<uint64_t>(count, chunk.DataEnd - Pos);
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < wanted) {
        int64_t got = Source.ReadAt(Pos, out + done, wanted - done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
        Pos += static_cast<uint64_t>(got);
    }
    return static_cast<int64_t>(done);
}

void RiffReader::Skip(const RiffChunk& chunk, uint64_t count) {
    if (Pos >= chunk.DataEnd)
        return;
    Pos += std::min(count, chunk.DataEnd - Pos);
}

void RiffWriter::Abandon() {
    IsOpen = false;
    Bytes.clear();
    Bytes.shrink_to_fit();
    Stack.clear();
}

int RiffWriter::Open(const std::string& path) {
    Abandon();
    Error = 0;
    Target = path;
    size_t slash = path.rfind('/');
    std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    struct stat st {};
    // Without a slash, slash + 1 wraps to 0, so this catches an empty path as well as one that
    // ends in a slash.
    if (slash + 1 == path.size())
        Error = EISDIR;
    else if (::stat(folder.c_str(), &st) != 0)
        Error = errno;
    else if (!S_ISDIR(st.st_mode))
        Error = ENOTDIR;
    else if (::access(folder.c_str(), W_OK | X_OK) != 0)
        Error = errno;
    else if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        Error = EISDIR;
    if (Error != 0)
        return RiffCannotOpen;
    IsOpen = true;
    return RiffOk;
}

int64_t RiffWriter::Write(const void* data, size_t count) {
    if (!IsOpen)
        return -1;
    Bytes.append(static_cast<const char*>(data), count);
    return static_cast<int64_t>(count);
}

int RiffWriter::CreateChunk(uint32_t id, uint32_t size, uint32_t formType) {
    if (!IsOpen)
        return RiffNotOpen;
    unsigned char header[12];
    PutLe32(header, id);
    PutLe32(header + 4, size);
    PutLe32(header + 8, formType);
    Stack.push_back({Bytes.size(), size});
    // Reserving only saves reallocations; a larger claimed size is not reserved and the string
    // grows as data arrives.
    if (size <= (1u << 30))
        Bytes.reserve(Bytes.size() + 12 + size);
    Write(header, formType != 0 ? 12 : 8);
    return RiffOk;
}

int RiffWriter::Ascend() {
    if (!IsOpen || Stack.empty())
        return RiffNotOpen;
    OpenChunk chunk = Stack.back();
    Stack.pop_back();
    // Counts the form type but not the header, as the size field does. The pad byte comes after
    // the count, so only the enclosing chunks include it: 5 data bytes give size 5 here and add 14
    // to the parent.
    uint64_t written = Bytes.size() - (chunk.Start + 8);
    if (written & 1)
        Bytes.push_back('\0');
    if (written != chunk.Size)
        PutLe32(reinterpret_cast<unsigned char*>(&Bytes[chunk.Start + 4]),
                static_cast<uint32_t>(std::min<uint64_t>(written, UINT32_MAX)));
    return RiffOk;
}

// Chunks still open keep the size given to CreateChunk, so call Ascend for each one first. The
// writer is closed after a failure too; another try starts with Open.
int RiffWriter::Close(AtomicFileBatch* batch) {
    if (!IsOpen)
        return RiffNotOpen;
    FileWriteResult result = batch ? batch->Add(Target, Bytes) : WriteFileAtomically(Target, Bytes);
    Abandon();
    if (!result) {
        Error = result.Error;
        return RiffCannotClose;
    }
    return RiffOk;
}
