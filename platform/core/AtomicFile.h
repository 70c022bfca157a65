#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

struct FileWriteResult {
    bool Ok = false;
    std::string Reason; // the system's reason text when the write failed
    int Error = 0;      // the errno value behind Reason

    explicit operator bool() const { return Ok; }
};

// Replaces the file at path with bytes, so that the name holds either the old file or the whole
// new one: the bytes go to a temporary file created exclusively in the same folder, are flushed to
// disk and renamed over the name. An existing file keeps its permission bits; a new one gets
// newFileMode less the umask (0600 for private files). A symbolic link is followed and the file
// it names replaced. On failure the temporary file is removed and the target left untouched.
FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    mode_t newFileMode = 0644);
