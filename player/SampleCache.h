#pragma once

// Samples read before, kept by path, so that loading an instrument again reads only the sample
// files that changed. Loading thread only, except where noted.

#include "player/Instrument.h"
#include "player/SampleReader.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>

class SampleCache {
public:
    // A file changed this shortly before it is read may change again within the same tick of
    // its modification time, unseen: such a sample is not kept.
    static constexpr std::int64_t SettleNanoseconds = 2'000'000'000;

    // Reading stops, and nothing is kept, once cancel becomes true.
    explicit SampleCache(const std::atomic<bool>* cancel = nullptr) : cancel_(cancel) {}

    // The sample of the file at path: the one read before, sharing its frames, while the file has
    // the size and modification time it had then; otherwise read anew.
    SampleData Get(const std::string& path);
    // Forgets every sample that the instrument does not use.
    void KeepOnly(const Instrument& instrument);
    // Any thread: the samples given out since the count was last reset.
    int Given() const { return given_.load(std::memory_order_relaxed); }
    void ResetCount() { given_.store(0, std::memory_order_relaxed); }

private:
    struct Entry {
        FileStamp stamp;
        SampleData sample;
    };

    const std::atomic<bool>* cancel_;
    std::unordered_map<std::string, Entry> entries_;
    std::atomic<int> given_{0};
};
