#include "model/SfzInstrument.h"

#include "model/SfzParam.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A sample name as a host path: "\" separates folders as "/" does.
std::string HostPath(std::string name) {
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

// The folder of a path, ending in "/".
std::string FolderOf(const std::string& path) {
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// A folder with its links and ".." resolved by the file system, as far as it exists; ending in
// "/".
std::string ResolvedFolder(const std::string& folder) {
    std::error_code error;
    std::string resolved = fs::weakly_canonical(folder, error).string();
    if (error)
        resolved = folder;
    if (resolved.empty() || resolved.back() != '/')
        resolved += '/';
    return resolved;
}

std::string FileNameOf(const std::string& path) {
    return fs::path(path).filename().string();
}

bool IsExistingFile(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

} // namespace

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

void SfzInstrument::SampleChainChanged() {
    SamplesByName.clear();
    SamplesByPath.clear();
    IndexedTail = nullptr;
}

void SfzInstrument::IndexSamples() {
    SfzSample* entry = IndexedTail == nullptr ? SampleChain : IndexedTail->Next;
    for (; entry != nullptr; entry = entry->Next) {
        SamplesByName.emplace(entry->Name, entry);
        if (!entry->Path.empty())
            SamplesByPath.emplace(entry->Path, entry);
        IndexedTail = entry;
    }
}

void SfzInstrument::AppendSample(SfzSample* entry) {
    IndexSamples();
    IndexedTail->Next = entry;
    IndexSamples();
}

SfzSample* SfzInstrument::FindOrAddSample(const std::string& name) {
    IndexSamples();
    if (const auto it = SamplesByName.find(name); it != SamplesByName.end())
        return it->second;
    auto* entry = new SfzSample;
    entry->SetName(name);
    AppendSample(entry);
    LocateSample(*entry);
    return entry;
}

void SfzInstrument::LocateSample(SfzSample& entry) {
    // A sample waiting for extraction names no file on disk yet.
    if (entry.Pending == 1)
        return;
    if (HasFile) {
        std::error_code error;
        fs::current_path(DocumentFolder(), error);
    }
    entry.Pending = 0;
    std::string candidate = entry.Path;
    if (candidate.empty()) {
        // ".." is left to the file system: after a link it leads out of the link's target.
        std::error_code error;
        const fs::path full = fs::absolute(HostPath(entry.Name), error);
        candidate = error ? std::string() : full.string();
    }
    const std::string old = entry.Path;
    entry.Path = !candidate.empty() && IsExistingFile(candidate)
                     ? ResolvedFolder(FolderOf(candidate)) + FileNameOf(candidate)
                     : std::string();
    if (IndexedTail == nullptr || entry.Path == old)
        return;
    if (const auto it = SamplesByPath.find(old); it != SamplesByPath.end() && it->second == &entry)
        SamplesByPath.erase(it);
    if (!entry.Path.empty())
        SamplesByPath.emplace(entry.Path, &entry);
}

bool SfzInstrument::UpdateSampleList() {
    bool missing = false;
    for (SfzRegion* region = HeadRegion; region != nullptr; region = region->Next) {
        if (!region->IsActive())
            continue;
        const SfzSample* entry = FindOrAddSample(region->GetOpcodeText("sample"));
        missing = missing || entry->Path.empty();
    }
    return missing;
}

void SfzInstrument::MakeSamplePathsRelative() {
    if (FullPath.empty())
        return;
    // Folders compare resolved, so that a document reached through a link names its samples
    // as they are reached from its folder.
    const std::string folder = ResolvedFolder(DocumentFolder());
    for (SfzSample* entry = SampleChain; entry != nullptr; entry = entry->Next)
        if (entry->Listed && !entry->Path.empty() && entry->Pending != 1)
            entry->Name = RelativeFolder(folder, ResolvedFolder(FolderOf(entry->Path))) +
                          FileNameOf(entry->Path);
    SampleChainChanged();
}

SfzSample* SfzInstrument::AddSampleFile(const std::string& path) {
    const std::string folder = ResolvedFolder(FolderOf(path));
    const std::string base =
        (HasFile ? RelativeFolder(ResolvedFolder(DocumentFolder()), folder) : std::string()) +
        FileNameOf(path);
    IndexSamples();
    // The file may have been located before under its resolved path.
    for (const std::string& known : {path, folder + FileNameOf(path)})
        if (const auto it = SamplesByPath.find(known); it != SamplesByPath.end())
            return it->second;
    std::string name = base;
    for (int n = 2; SamplesByName.count(name) != 0; ++n)
        name = base + " (" + std::to_string(n) + ")";
    auto* entry = new SfzSample;
    entry->SetName(name);
    entry->Path = path;
    AppendSample(entry);
    return entry;
}

bool SfzInstrument::HasSamplesToExtract() const {
    for (const SfzSample* entry = SampleChain; entry != nullptr; entry = entry->Next)
        if (entry->Listed && entry->Pending == 1)
            return true;
    return false;
}
