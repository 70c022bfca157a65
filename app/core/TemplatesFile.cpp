/*
 * Works out the per-user data folder from the environment and moves a file to a new place once:
 * after a move the target exists, so a later call changes nothing.
 */
#include "app/core/TemplatesFile.h"

#include "platform/core/AtomicFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Exists(const std::string& path) {
    // lstat does not follow links, so a dangling link at the target counts as existing and is left
    // as it is.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

std::string UserTemplatesFolder() {
    std::string base;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data && data[0] == '/')
        base = data;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else
        return {};
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/Tessaline/Zumar/";
}

bool MoveFileOnce(const std::string& from, const std::string& to) {
    if (Exists(to) || !Exists(from))
        return true;
    if (!MakeParentFolders(to))
        return false;
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    // Another file system, or a folder that cannot give the file up: a copy then.
    std::ifstream in(from, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A source that would not open has its fail bit set without end of file, so no empty target is
    // written.
    if (!in.good() && !in.eof())
        return false;
    if (!WriteFileAtomically(to, bytes))
        return false;
    ::unlink(from.c_str()); // a read-only program folder keeps its copy
    return true;
}
