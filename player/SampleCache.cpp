/*
 * Hands out samples by path, reading a file again only when its stamp differs from the stored one,
 * and drops entries that an instrument no longer uses.
 */
#include "player/SampleCache.h"

#include <chrono>
#include <string_view>
#include <unordered_set>

namespace {

// Uses the system clock because the result is compared with file modification times, which count
// from the same epoch.
std::int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

SampleData SampleCache::Get(const std::string& path) {
    given_.fetch_add(1, std::memory_order_relaxed);
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) {
        SampleData unread;
        unread.path = path;
        return unread;
    }
    const std::optional<FileStamp> stamp = StampOf(path);
    auto it = entries_.find(path);
    if (it != entries_.end() && stamp && it->second.stamp == *stamp)
        return it->second.sample;
    if (it != entries_.end())
        entries_.erase(it);

    // Taken before reading, so a slow read cannot make a recent change look settled: a file
    // modified 1.5 seconds earlier is returned but not kept.
    const std::int64_t started = NowNanoseconds();
    std::optional<FileStamp> read;
    SampleData sample = ReadSample(path, &read, cancel_);
    if (read && read->modified < started - SettleNanoseconds &&
        !(cancel_ && cancel_->load(std::memory_order_relaxed)))
        entries_[path] = {*read, sample};
    return sample;
}

void SampleCache::KeepOnly(const Instrument& instrument) {
    std::unordered_set<std::string_view> used;
    for (const SampleData& sample : instrument.samples)
        used.insert(sample.path);
    std::erase_if(entries_, [&](const auto& entry) { return !used.contains(entry.first); });
}
