#pragma once

#include "platform/core/UniqueFd.h"

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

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

// Replaces many files as WriteFileAtomically does, without waiting on each file's flush in turn:
// Add writes each temporary file and starts its write-back to disk; Commit waits until every
// temporary file is on disk and then renames each over its name. After a crash every name still
// holds its old file or the whole new one.
class AtomicFileBatch {
public:
    AtomicFileBatch() = default;
    AtomicFileBatch(const AtomicFileBatch&) = delete;
    AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;
    ~AtomicFileBatch(); // removes the temporary files of files never committed

    // Writes bytes to a temporary file beside path; a failure here leaves nothing behind.
    FileWriteResult Add(const std::string& path, std::string_view bytes, mode_t newFileMode = 0644);
    // Puts the files added since the last commit in place; one result per file, in the order they
    // were added. A file that fails keeps its old contents and leaves no temporary file.
    std::vector<FileWriteResult> Commit();
    // Files added and not yet committed; each holds an open descriptor.
    size_t Count() const { return Files.size(); }

private:
    struct Staged {
        std::string Target;
        std::string Temporary;
        UniqueFd Fd;
    };
    std::vector<Staged> Files;
};

// Creates the folders of filePath, up to its last "/", that do not exist yet, with the given mode
// (less the umask). False when one of them cannot be made.
bool MakeParentFolders(const std::string& filePath, mode_t mode = 0700);
