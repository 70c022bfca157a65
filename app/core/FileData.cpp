/*
 * Takes a file's metadata in one statx call and compares two such records to tell whether the file
 * changed.
 */
#include "app/core/FileData.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::int64_t Nanoseconds(const struct statx_timestamp& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

bool GetFileData(const std::string& path, FileData& data) {
    data = {};
    struct statx st {};
    const unsigned wanted = STATX_BASIC_STATS | STATX_BTIME;
    if (::statx(AT_FDCWD, path.c_str(), 0, wanted, &st) != 0)
        return false;
    data.Attributes = st.stx_mode;
    // The returned mask, not the requested one, tells whether a birth time exists. With the ctime
    // fallback, even a chmod makes SameFileData report a difference.
    data.CreationTime =
        (st.stx_mask & STATX_BTIME) ? Nanoseconds(st.stx_btime) : Nanoseconds(st.stx_ctime);
    data.AccessTime = Nanoseconds(st.stx_atime);
    data.WriteTime = Nanoseconds(st.stx_mtime);
    data.Size = st.stx_size;
    return true;
}

bool SameFileData(const FileData& a, const FileData& b) {
    return a.CreationTime == b.CreationTime && a.WriteTime == b.WriteTime && a.Size == b.Size;
}
