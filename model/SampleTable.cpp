#include "model/SfzInstrument.h"

#include "model/SfzParam.h"

#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// A sample name as a host path: "\" separates folders as "/" does.
std::string HostPath(std::string name) {
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The folder of a path, ending in "/".
std::string FolderOf(const std::string& path) {
    return WithSlash(fs::path(path).parent_path().string());
}

// A folder with its links and ".." resolved by the file system, as far as it exists; ending in
// "/".
std::string ResolvedFolder(const std::string& folder) {
    std::error_code error;
    std::string resolved = fs::weakly_canonical(folder, error).string();
    return WithSlash(error ? folder : resolved);
}

std::string FileNameOf(const std::string& path) {
    return fs::path(path).filename().string();
}

} // namespace

// From "/a/b/" to "/a/c/d/" the parts are [a, b] and [a, c, d]; one is shared, so the result is
// "../" for b and then "c/d/", giving "../c/d/".
std::string RelativeFolder(const std::string& a, const std::string& b) {
    const auto split = [](const std::string& folder) {
        std::vector<std::string> parts;
        size_t start = 0;
        while (start < folder.size()) {
            const size_t slash = folder.find('/', start);
            const size_t end = slash == std::string::npos ? folder.size() : slash;
            if (end > start)
                parts.push_back(folder.substr(start, end - start));
            start = end + 1;
        }
        return parts;
    };
    const std::vector<std::string> from = split(a);
    const std::vector<std::string> to = split(b);
    size_t shared = 0;
    while (shared < from.size() && shared < to.size() && from[shared] == to[shared])
        ++shared;
    std::string out;
    for (size_t i = shared; i < from.size(); ++i)
        out += "../";
    for (size_t i = shared; i < to.size(); ++i)
        out += to[i] + "/";
    return out;
}

std::string SfzInstrument::DocumentFolder() const {
    return FolderOf(FullPath);
}

// The folder that sample names are found from in one pass over the table: the document's,
// opened once, or the current directory for a document without a file. The folder that holds a
// found file is resolved once for all the files it holds.
class SampleFolder {
public:
    explicit SampleFolder(SfzInstrument& document) : Document(document) {}
    ~SampleFolder() {
        if (Handle >= 0)
            ::close(Handle);
    }
    SampleFolder(const SampleFolder&) = delete;
    SampleFolder& operator=(const SampleFolder&) = delete;

    // Points the entry at the file that a name or path gives, with its folder resolved; at none
    // when no file of that name exists. ".." is left to the file system.
    void Locate(const std::string& name, SfzSample& entry) {
        if (!Opened)
            Open();
        entry.ClearPath();
        if (name.empty() || name.find('\0') != std::string::npos)
            return;
        const bool absolute = name[0] == '/';
        if (!absolute && Absolute.empty())
            return; // the document's folder cannot be opened
        struct stat status;
        const int from = absolute || Handle < 0 ? AT_FDCWD : Handle;
        if (::fstatat(from, name.c_str(), &status, 0) != 0 || S_ISDIR(status.st_mode))
            return;
        const std::string full = absolute ? name : Absolute + name;
        const size_t slash = full.rfind('/'); // a full path has one
        std::string folder = full.substr(0, slash + 1);
        auto found = Resolved.find(folder);
        if (found == Resolved.end()) {
            const std::string* resolved = Document.HoldSampleFolder(ResolvedFolder(folder));
            found = Resolved.emplace(std::move(folder), resolved).first;
        }
        entry.SetPath(found->second, std::string_view(full).substr(slash + 1));
    }

private:
    void Open() {
        Opened = true;
        std::error_code error;
        if (!Document.HasFile) {
            const fs::path current = fs::current_path(error);
            if (!error)
                Absolute = WithSlash(current.string());
            return;
        }
        const fs::path folder = fs::absolute(FolderOf(Document.FullPath), error);
        Handle = error ? -1 : ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (Handle < 0)
            return;
        Absolute = WithSlash(folder.string());
        // The process's current directory follows the document.
        fs::current_path(folder, error);
    }

    SfzInstrument& Document;
    bool Opened = false;
    int Handle = -1;      // the document's folder, open while the pass lasts
    std::string Absolute; // the folder names are found from, ending in "/"; "" for none
    std::unordered_map<std::string, const std::string*> Resolved; // held by the document
};

const std::string* SfzInstrument::HoldSampleFolder(std::string folder) {
    return &*SampleFolders.insert(std::move(folder)).first;
}

void SfzInstrument::SetSamplePath(SfzSample& entry, std::string_view path) {
    if (path.empty()) {
        entry.ClearPath();
        return;
    }
    const size_t file = path.rfind('/') + 1;
    entry.SetPath(HoldSampleFolder(std::string(path.substr(0, file))), path.substr(file));
}

void SfzInstrument::SampleChainChanged() {
    SamplesByName.Clear();
    SamplesByPath.clear();
    NamesTail = nullptr;
    PathsTail = nullptr;
}

void SfzInstrument::IndexSampleNames() {
    SfzSample* entry = NamesTail == nullptr ? SampleChain : NamesTail->Next;
    for (; entry != nullptr; entry = entry->Next) {
        SamplesByName.Add(entry);
        NamesTail = entry;
    }
}

void SfzInstrument::IndexSamplePaths() {
    SfzSample* entry = PathsTail == nullptr ? SampleChain : PathsTail->Next;
    for (; entry != nullptr; entry = entry->Next) {
        if (entry->Located())
            SamplesByPath.emplace(entry->Path(), entry);
        PathsTail = entry;
    }
}

void SfzInstrument::AppendSample(SfzSample* entry) {
    IndexSampleNames();
    NamesTail->Next = entry;
    IndexSampleNames();
}

SfzSample* SfzInstrument::FindOrAddSample(const std::string& name) {
    IndexSampleNames();
    if (SfzSample* found = SamplesByName.Find(name))
        return found;
    SampleFolder folder(*this);
    return FindOrAddSample(name, folder);
}

SfzSample* SfzInstrument::FindOrAddSample(const std::string& name, SampleFolder& folder) {
    IndexSampleNames();
    if (SfzSample* found = SamplesByName.Find(name))
        return found;
    auto* entry = new SfzSample;
    entry->SetName(name);
    AppendSample(entry);
    LocateSample(*entry, folder);
    return entry;
}

void SfzInstrument::LocateSample(SfzSample& entry) {
    SampleFolder folder(*this);
    LocateSample(entry, folder);
}

void SfzInstrument::LocateSample(SfzSample& entry, SampleFolder& folder) {
    // A sample waiting for extraction names no file on disk yet.
    if (entry.Pending == 1)
        return;
    entry.Pending = 0;
    const std::string old = entry.Path();
    folder.Locate(old.empty() ? HostPath(entry.Name) : old, entry);
    if (PathsTail == nullptr)
        return;
    const std::string now = entry.Path();
    if (now == old)
        return;
    if (const auto it = SamplesByPath.find(old); it != SamplesByPath.end() && it->second == &entry)
        SamplesByPath.erase(it);
    if (!now.empty())
        SamplesByPath.emplace(now, &entry);
}

bool SfzInstrument::UpdateSampleList() {
    SampleFolder folder(*this);
    bool missing = false;
    for (SfzRegion* region = HeadRegion; region != nullptr; region = region->Next) {
        if (!region->IsActive())
            continue;
        const SfzSample* entry = FindOrAddSample(region->GetOpcodeText("sample"), folder);
        missing = missing || !entry->Located();
    }
    return missing;
}

void SfzInstrument::MakeSamplePathsRelative() {
    if (FullPath.empty())
        return;
    // Folders compare resolved, so that a document reached through a link names its samples
    // as they are reached from its folder.
    const std::string folder = ResolvedFolder(DocumentFolder());
    // Samples share their folders: each is resolved once.
    std::unordered_map<const std::string*, std::string> relative;
    for (SfzSample* entry = SampleChain; entry != nullptr; entry = entry->Next) {
        if (!entry->Listed || !entry->Located() || entry->Pending == 1)
            continue;
        auto found = relative.find(entry->PathFolder());
        if (found == relative.end()) {
            const std::string resolved = ResolvedFolder(FolderOf(entry->Path()));
            found = relative.emplace(entry->PathFolder(), RelativeFolder(folder, resolved)).first;
        }
        entry->NameInFolder(found->second);
    }
    SampleChainChanged();
}

SfzSample* SfzInstrument::AddSampleFile(const std::string& path) {
    const std::string folder = ResolvedFolder(FolderOf(path));
    const std::string base =
        (HasFile ? RelativeFolder(ResolvedFolder(DocumentFolder()), folder) : std::string()) +
        FileNameOf(path);
    IndexSampleNames();
    IndexSamplePaths();
    // The file may have been located before under its resolved path.
    for (const std::string& known : {path, folder + FileNameOf(path)})
        if (const auto it = SamplesByPath.find(known); it != SamplesByPath.end())
            return it->second;
    std::string name = base;
    for (int n = 2; SamplesByName.Find(name) != nullptr; ++n)
        name = base + " (" + std::to_string(n) + ")";
    auto* entry = new SfzSample;
    entry->SetName(name);
    SetSamplePath(*entry, path);
    AppendSample(entry);
    IndexSamplePaths();
    return entry;
}

bool SfzInstrument::HasSamplesToExtract() const {
    for (const SfzSample* entry = SampleChain; entry != nullptr; entry = entry->Next)
        if (entry->Listed && entry->Pending == 1)
            return true;
    return false;
}
