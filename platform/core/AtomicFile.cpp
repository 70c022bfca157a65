/*
 * Writes bytes to a uniquely named sibling of the target and moves it into place with a rename.
 * The link is resolved first, because both the temporary name and the final folder sync are
 * derived from the real target. Failures travel as errno values captured right after the failing
 * call. The only state shared between calls is an atomic counter used for names.
 */
#include "platform/core/AtomicFile.h"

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
    if (!real)
        return path;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// The name stays in the target's folder because rename cannot cross file systems. For "/a/b.txt"
// the result is "/a/.b.txt.N.tmp" with N below 1000000007. Names may still collide, which the
// caller handles by retrying.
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

// write may accept fewer bytes than offered, so the view shrinks by the accepted count until
// nothing is left. On false, errno still holds the reason.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A rename is recorded in the folder, so the folder is synced as well. Failure here is ignored,
// since the new file is already in place.
void SyncFolderOf(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    mode_t newFileMode) {
    if (path.empty())
        return Failure(ENOENT);
    const std::string target = ResolveTarget(path);
    struct stat existing;
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return Failure(EISDIR);

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(target);
        // O_EXCL refuses a name that already exists, and only that case is retried. A replacement
        // starts owner-only, so private contents are not readable by others before the old mode is
        // applied.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  exists ? S_IRUSR | S_IWUSR : newFileMode);
        if (fd < 0 && errno != EEXIST)
            return Failure(errno);
    }
    if (fd < 0)
        return Failure(EEXIST);

    int error = 0;
    if (exists)
        fchmod(fd, existing.st_mode & 07777); // best effort, as for any new file
    if (!WriteAll(fd, bytes) || fsync(fd) != 0)
        error = errno;
    // close can report a delayed write error, but an earlier error takes precedence.
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return Failure(error);
    }
    SyncFolderOf(target);
    return {true, {}};
}
