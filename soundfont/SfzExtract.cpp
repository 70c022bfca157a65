/*
 * Copies one sample out of a SoundFont bank into a 16-bit PCM WAV file, either at once or as part
 * of a batch. ExtractSample refuses unsupported types, finds the bank's sample data by a walk or
 * from the cache, checks the range, reads one or two channels into memory and hands them to
 * RiffWave. SampleExtraction repeats this with a shared cache and batch, and its Finish must run
 * after the last Extract, since only then do batched entries stop waiting.
 */
#include "soundfont/SfzSoundfont.h"

#include "model/SfzSample.h"
#include "platform/core/LogPane.h"
#include "platform/core/RiffFile.h"
#include "soundfont/RiffWave.h"

#include <cerrno>
#include <vector>

namespace {

constexpr int32_t RateWhenMissing = 44100;

// A null log drops the message, so callers need no check of their own.
void Log(LogPane* log, const std::string& line) {
    if (log)
        log->Add(line);
}

// The file name an entry is written under: the last component of its name.
std::string FileNameOf(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    // "drums/kick.wav" gives "kick.wav"; a name ending in a separator gives an empty string.
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Shared by the direct write and the batch commit, so both failures read alike in the log.
void CreationFailed(LogPane* log, const std::string& name, int32_t code, int32_t riffResult,
                    int error) {
    Log(log, "Fail in creating sample" + name + " error " + std::to_string(code) + " mmio return " +
                 std::to_string(riffResult) + " win error " + std::to_string(error));
}

// Reads count samples from the bank at offset; the Part's messages on failure.
bool ReadChannel(RiffFileSource& file, uint64_t offset, std::vector<int16_t>& samples,
                 LogPane* log) {
    auto* out = reinterpret_cast<unsigned char*>(samples.data());
    const size_t wanted = samples.size() * sizeof(int16_t);
    size_t done = 0;
    // ReadAt may return fewer bytes than asked, so reading goes on until the buffer is full, an
    // error occurs or the file ends.
    while (done < wanted) {
        int64_t got = file.ReadAt(offset + done, out + done, wanted - done);
        if (got < 0) {
            Log(log, "Failed to read sample");
            return false;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    if (done < wanted) {
        Log(log, "Failed to read sample - EOF");
        return false;
    }
    return true;
}

// The frames [start, start + frames) lie inside sample data of size bytes.
bool InSampleData(int64_t start, int64_t frames, uint64_t size) {
    // Start and frames count 16-bit values, hence the factor 2: start 100 with 50 frames needs 300
    // bytes. Empty and reversed ranges are refused.
    return start >= 0 && frames > 0 && static_cast<uint64_t>(start + frames) * 2 <= size;
}

} // namespace

bool SfzSoundfont::ExtractSample(SfzSample& entry, LogPane* log, SoundfontSampleCache* cache,
                                 AtomicFileBatch* batch) {
    const std::string& name = entry.Name;
    const SoundfontSample none; // an entry from no bank has no file to open
    const SoundfontSample& from = entry.Soundfont ? *entry.Soundfont : none;
    // Sf2SampleType goes no higher than 32, while SoundFont ROM types add 0x8000.
    if (from.SampleType > 100) {
        Log(log, name + " is ROM sample - not created");
        return false;
    }
    if (from.SampleType == SampleLinked) {
        Log(log, name + " linked sample type not supported");
        return false;
    }

    RiffFileSource file;
    if (!file.Open(from.SoundfontPath)) {
        Log(log, name + " not created - cannot open " + from.SoundfontPath + ": " + file.Reason());
        return false;
    }
    SoundfontSampleCache::Bank bank;
    bool known = false;
    if (cache) {
        auto cached = cache->Banks.find(from.SoundfontPath);
        if (cached != cache->Banks.end()) {
            bank = cached->second;
            known = true;
        }
    }
    if (!known) {
        // The walk leaves its findings in this reader's members, which are copied out at once. An
        // unsuccessful walk is cached too, so later entries of that bank are refused without
        // another walk.
        Walk(file, log, nullptr, 0, 0, LocateSamples);
        bank = {SamplesFound, CompressedSamples, SamplesOffset, SamplesSize};
        if (cache)
            cache->Banks[from.SoundfontPath] = bank;
    }
    if (bank.Compressed) {
        Log(log, name + " is compressed (SoundFont 3) - not created");
        return false;
    }

    const bool stereo = from.Channels == 2;
    // End is exclusive: Start 1000 and End 1500 give 500 frames, which is 1000 bytes in mono and
    // 2000 in stereo.
    const int64_t frames = int64_t{from.End} - from.Start;
    const int64_t bytes = frames * 2 * (stereo ? 2 : 1);
    // Checked before the buffers are allocated, so their size is bounded by the bank's data. The
    // INT32_MAX limit keeps the later cast to DataSize lossless.
    if (!bank.Found || !InSampleData(from.Start, frames, bank.Size) ||
        (stereo && !InSampleData(from.LinkedStart, frames, bank.Size)) || bytes > INT32_MAX) {
        Log(log, name + " invalid sample data - not created");
        return false;
    }

    std::vector<int16_t> own(static_cast<size_t>(frames), 0);
    std::vector<int16_t> linked(stereo ? own.size() : 0, 0);
    if (!ReadChannel(file, bank.Offset + uint64_t(from.Start) * 2, own, log) ||
        (stereo && !ReadChannel(file, bank.Offset + uint64_t(from.LinkedStart) * 2, linked, log)))
        return false;
    // Only logged, because the samples are already in memory.
    if (!file.Close())
        Log(log, "Failed to close input");

    int32_t rate = from.SampleRate;
    // Must come before the sample period is computed, which divides by the rate.
    if (rate <= 0) {
        Log(log, name + " has no sample rate - written as 44100 Hz");
        rate = RateWhenMissing;
    }
    const uint16_t channels = stereo ? 2 : 1;
    RiffWave wave;
    wave.Format.nChannels = channels;
    wave.Format.nSamplesPerSec = static_cast<uint32_t>(rate);
    wave.Format.nAvgBytesPerSec = static_cast<uint32_t>(rate) * channels * 2;
    wave.Format.nBlockAlign = static_cast<uint16_t>(channels * 2);
    wave.Format.wBitsPerSample = 16;
    // A loop outside the sample is not written.
    if (from.WriteLoop == 1 && from.LoopStart >= 0 && from.LoopStart < from.LoopEnd &&
        from.LoopEnd <= frames) {
        // Nanoseconds per frame, rounded down: 44100 Hz gives 22675.
        wave.Sampler.dwSamplePeriod = static_cast<uint32_t>(1000000000 / rate);
        wave.Sampler.dwMIDIUnityNote = from.OriginalPitch; // the correction is in `tune`
        wave.Sampler.cSampleLoops = 1;
        wave.Sampler.dwStart = static_cast<uint32_t>(from.LoopStart);
        // LoopEnd is exclusive but the WAV loop end is the last frame played: a loop from 100 to
        // 200 is stored as 100 to 199.
        wave.Sampler.dwEnd = static_cast<uint32_t>(from.LoopEnd - 1);
    }
    // The first channel of a stereo file is the left half, the linked sample.
    wave.Data1 = stereo ? linked.data() : own.data();
    wave.Data2 = stereo ? own.data() : nullptr;
    wave.DataSize = static_cast<int32_t>(bytes);

    int32_t riffResult = 0;
    const int32_t code = wave.WriteFile(FileNameOf(name), riffResult, batch);
    // Saved right away, since later library calls may overwrite errno.
    const int error = errno;
    if (code != 0) {
        CreationFailed(log, name, code, riffResult, error);
        return false;
    }
    // With a batch the file is not in place yet, so SampleExtraction::Finish clears the flag
    // instead.
    if (!batch)
        entry.Pending = 0;
    return true;
}

void SampleExtraction::Extract(SfzSample& entry, LogPane& log) {
    // Commits the current files before a new one would exceed the limit on open temporary files.
    if (Files.Count() >= MaxOpenFiles)
        Finish();
    SfzSoundfont reader;
    if (reader.ExtractSample(entry, &log, &Cache, &Files))
        Written.emplace_back(&entry, &log);
}

// Results are matched to Written by position, which is why Extract records an entry only after its
// file was added. The entry and log pointers must stay valid until this runs.
void SampleExtraction::Finish() {
    const std::vector<FileWriteResult> results = Files.Commit();
    for (size_t i = 0; i < results.size() && i < Written.size(); ++i) {
        auto [entry, log] = Written[i];
        if (results[i])
            entry->Pending = 0;
        else
            CreationFailed(log, entry->Name, RiffWave::CloseFailed, RiffCannotClose,
                           results[i].Error);
    }
    Written.clear();
}
