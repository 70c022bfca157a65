/*
 * Replaces files by staging the new contents beside each target and renaming them into place. Add
 * resolves the target, writes a temporary file and keeps its descriptor open; Commit flushes all
 * of them, renames them and then syncs the folders. A staged file belongs to the batch until
 * Commit, and the destructor deletes whatever is still staged. WriteFileAtomically is a batch of
 * one.
 */
#include "platform/core/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileWriteResult Failure(int error) {
    return {false, std::strerror(error), error};
}

// The file a write to path replaces: the target of a symbolic link, else path itself.
std::string ResolveTarget(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char* real = realpath(path.c_str(), nullptr);
    // A link whose target does not exist cannot be resolved, so path itself is used and the rename
    // replaces the link.
    if (!real)
        return path;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// For "a/b.txt" this gives "a/.b.txt.<number>.tmp". The name stays in the target's folder because
// rename cannot cross file systems. The number only makes a clash unlikely; the exclusive open in
// Add is what rules it out.
std::string TemporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    const unsigned long tag = static_cast<unsigned long>(ticks) ^
                              (static_cast<unsigned long>(getpid()) << 20) ^ counter++;
    return folder + "." + name + "." + std::to_string(tag % 1000000007UL) + ".tmp";
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take only part of the bytes, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::string FolderOf(const std::string& target) {
    const size_t slash = target.rfind('/');
    // "x" gives ".", "/x" gives "/" and "a/x" gives "a".
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
}

// A rename is lasting only once its folder is on disk. Errors are ignored here, as the new file is
// already in place under its name.
void SyncFolder(const std::string& folder) {
    const UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd)
        fsync(fd.Get());
}

} // namespace

FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    mode_t newFileMode) {
    AtomicFileBatch batch;
    FileWriteResult added = batch.Add(path, bytes, newFileMode);
    if (!added)
        return added;
    // Add succeeded, so Commit returns exactly one result and front is valid.
    return std::move(batch.Commit().front());
}

AtomicFileBatch::~AtomicFileBatch() {
    for (Staged& file : Files) {
        file.Fd.Close();
        unlink(file.Temporary.c_str());
    }
}

FileWriteResult AtomicFileBatch::Add(const std::string& path, std::string_view bytes,
                                     mode_t newFileMode) {
    if (path.empty())
        return Failure(ENOENT);
    const std::string target = ResolveTarget(path);
    struct stat existing;
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return Failure(EISDIR);
    // Made room for first, the file once written is staged without a step that can throw.
    Files.reserve(Files.size() + 1);

    std::string temporary;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        temporary = TemporaryName(target);
        // The temporary file for an existing target starts readable by its owner only, so the
        // contents are not exposed before fchmod copies the real permission bits.
        fd = UniqueFd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           exists ? S_IRUSR | S_IWUSR : newFileMode));
        // Only a name clash is worth another try with a new name; any other error would most
        // likely repeat.
        if (!fd && errno != EEXIST)
            return Failure(errno);
    }
    if (!fd)
        return Failure(EEXIST);

    if (exists)
        fchmod(fd.Get(), existing.st_mode & 07777); // best effort, as for any new file
    if (!WriteAll(fd.Get(), bytes)) {
        // Saved first, since closing and unlinking can overwrite errno.
        const int error = errno;
        fd.Close();
        unlink(temporary.c_str());
        return Failure(error);
    }
    // Only starts the write-back; a failure of it shows in the commit's fsync.
    sync_file_range(fd.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    Files.push_back({target, std::move(temporary), std::move(fd)});
    return {true, {}};
}

// Each file succeeds or fails by itself: one failure does not stop the others, so a batch can end
// up partly replaced. errors runs parallel to Files and keeps the first error of each.
std::vector<FileWriteResult> AtomicFileBatch::Commit() {
    std::vector<int> errors(Files.size(), 0);
    // Every file reaches the disk before any name is replaced.
    for (size_t i = 0; i < Files.size(); ++i) {
        if (fsync(Files[i].Fd.Get()) != 0)
            errors[i] = errno;
        if (!Files[i].Fd.Close() && errors[i] == 0)
            errors[i] = errno;
    }
    std::vector<FileWriteResult> results;
    std::vector<std::string> folders;
    for (size_t i = 0; i < Files.size(); ++i) {
        const Staged& file = Files[i];
        // A file whose flush or close failed is never renamed, so its target keeps the old
        // contents.
        if (errors[i] == 0 && rename(file.Temporary.c_str(), file.Target.c_str()) != 0)
            errors[i] = errno;
        if (errors[i] != 0) {
            unlink(file.Temporary.c_str());
            results.push_back(Failure(errors[i]));
            continue;
        }
        results.push_back({true, {}});
        std::string folder = FolderOf(file.Target);
        // Each folder is listed once, so many files in one folder cost a single folder sync.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    // Emptying the list leaves the destructor nothing to unlink and the batch ready for new files.
    Files.clear();
    for (const std::string& folder : folders)
        SyncFolder(folder);
    return results;
}

bool MakeParentFolders(const std::string& filePath, mode_t mode) {
    // The search starts at 1 to skip a leading "/". For "/a/b/c" it makes "/a" and then "/a/b",
    // parents first; the last part is taken as the file name and not created.
    for (size_t slash = filePath.find('/', 1); slash != std::string::npos;
         slash = filePath.find('/', slash + 1)) {
        const std::string folder = filePath.substr(0, slash);
        if (mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}
