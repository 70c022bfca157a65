#pragma once

// The player plug-in: plays the .sfz instrument named in its program chunk, through the VST 2
// interface.
//
// Threads:
// - Loading (GUI) thread: construction, and every dispatcher call except those below. effSetChunk
//   reads the instrument and its samples there, then hands the finished instrument over; until the
//   audio thread takes it, the previous one goes on playing. Instruments the audio thread is done
//   with come back and are freed here (effSetChunk, effIdle, effEditIdle, effClose).
// - Audio thread: process, processReplacing, effProcessEvents and effCanDo. No allocation, lock or
//   I/O, noexcept.
// - effClose frees the player; the host sends it once the audio thread has stopped calling.

#include "platform/vst/Vst2.h"
#include "player/Instrument.h"
#include "player/SampleCache.h"
#include "player/StatusView.h"
#include "player/Synth.h"

#include <atomic>
#include <memory>
#include <string>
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
    // Loading thread: the lines the editor shows.
    std::vector<std::string> StatusLines() const;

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
    void Process(float** outputs, VstInt32 frames) noexcept;
    void TakePending() noexcept;

    AEffect effect_ = {};
    Synth synth_;
    // Loading thread.
    std::vector<char> chunk_;
    std::string path_;
    int regions_ = 0, samplesLoaded_ = 0, samplesMissing_ = 0;
    SampleCache samples_;
    StatusView view_;
    ERect rect_ = {0, 0, StatusView::Height, StatusView::Width};
    // Handed from the loading thread to the audio thread, and back.
    std::atomic<Instrument*> pending_{nullptr};
    std::atomic<Instrument*> retired_{nullptr};
    // Audio thread.
    Instrument* current_ = nullptr;
    Instrument* draining_ = nullptr;
};
