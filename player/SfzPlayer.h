#pragma once

// The player plug-in: plays the .sfz instrument named in its program chunk, through the VST 2
// interface.
//
// Threads:
// - GUI thread: construction, and every dispatcher call except those below. effSetChunk only
//   records the path and returns; effIdle answers 1 while an instrument is being loaded, else 0.
//   Instruments the audio thread is done with come back here (effSetChunk, effIdle, effEditIdle)
//   and are handed to the loading thread to be freed. effMainsChanged 0 and effStopProcess fade
//   every voice out within the next block, so that a host that renders one more block before it
//   stops ends in silence.
// - Loading thread, the player's own: reads the newest path's instrument and its samples, then
//   hands the finished instrument over; until the audio thread takes it, the previous one goes on
//   playing. A newer path stops the load that runs, and only the newest is loaded.
// - Audio thread: process, processReplacing, effProcessEvents and effCanDo. No allocation, lock or
//   I/O, noexcept.
// - effClose frees the player and ends its loading thread; the host sends it once the audio
//   thread has stopped calling.

#include "platform/vst/Vst2.h"
#include "player/Instrument.h"
#include "player/SampleCache.h"
#include "player/StatusView.h"
#include "player/Synth.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class SfzPlayer {
public:
    static constexpr VstInt32 UniqueId = VstFourCC("rsfz");
    static constexpr VstInt32 IdentifyAnswer = VstFourCC("NvEf");
    static constexpr std::size_t ChunkPathOffset = 1056;
    static constexpr std::size_t ChunkSize = ChunkPathOffset + 4096;

    // The player asks nothing of its host.
    explicit SfzPlayer(audioMasterCallback host);
    ~SfzPlayer();
    SfzPlayer(const SfzPlayer&) = delete;
    SfzPlayer& operator=(const SfzPlayer&) = delete;

    AEffect* Effect() { return &effect_; }
    // GUI thread: the lines the editor shows.
    std::vector<std::string> StatusLines() const;
    // Any thread: true while an instrument is waiting to be loaded or being loaded.
    bool Loading() const;

private:
    static VstIntPtr DispatcherProc(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                    VstIntPtr value, void* ptr, float opt);
    static void ProcessProc(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
    static void ProcessReplacingProc(AEffect* effect, float** inputs, float** outputs,
                                     VstInt32 frames);
    static void SetParameterProc(AEffect*, VstInt32, float) {}
    static float GetParameterProc(AEffect*, VstInt32) { return 0.0f; }

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    void SetChunk(const char* data, VstIntPtr size);
    void CollectRetired();
    void LoadLoop();
    std::unique_ptr<Instrument> Load(const std::string& path) noexcept;
    void Process(float** outputs, VstInt32 frames) noexcept;
    void TakePending() noexcept;

    AEffect effect_ = {};
    Synth synth_;
    // GUI thread.
    std::vector<char> chunk_;
    std::string path_;
    StatusView view_;
    ERect rect_ = {0, 0, StatusView::Height, StatusView::Width};
    // Shared by the GUI and the loading thread, under loadLock_.
    mutable std::mutex loadLock_;
    std::condition_variable loadWake_;
    std::optional<std::string> request_; // the newest path, not taken by the loading thread yet
    bool loading_ = false;
    bool closing_ = false;
    std::vector<std::unique_ptr<Instrument>> toFree_;
    std::string loadedPath_;
    int regions_ = 0, samplesLoaded_ = 0, samplesMissing_ = 0;
    // Set when the load that runs is no longer wanted.
    std::atomic<bool> cancel_{false};
    // Loading thread.
    SampleCache samples_{&cancel_};
    std::thread loader_;
    // Handed from the loading thread to the audio thread, and back.
    std::atomic<Instrument*> pending_{nullptr};
    std::atomic<Instrument*> retired_{nullptr};
    std::atomic<bool> fadeWanted_{false};
    // Audio thread.
    Instrument* current_ = nullptr;
    Instrument* draining_ = nullptr;
};
