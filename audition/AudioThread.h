#pragma once

// The host of the player library: loads it, opens it at 44100 Hz in blocks of 4096 frames, hands it
// instruments, shows its editor, answers its host requests and renders it on the audio thread.
//
// Threads:
// - GUI thread: construction, LoadSfz, ShowEditor, Start, Stop, destruction, and setting
//   CurrentAudioThread. Only while CurrentAudioThread points to the object may the player's
//   requests reach it.
// - Audio thread: Execute, the body of this thread; it calls the player's event and render calls
//   while the GUI thread may be in LoadSfz or ShowEditor (the player takes that without a lock).
// - Any thread: AudioMasterCallback and HostCallback, on whichever thread the player asks from;
//   SendMidi (the keyboard and the grid keys on the GUI thread, MidiInCallback on the MIDI
//   input's thread).
// - The audio device's thread: signals BufferEvent when a buffer has been played.
// - Shared without a lock: the flags, Gain, the ring indexes and KeyVelocity, each read and
//   written whole (atomics).
//
// Every call into the player is guarded: a player that throws is called no more. During
// construction that rejects it (Effect null); later PlayerFailed tells the GUI thread, and the
// audio thread renders silence until it is stopped. No exception leaves this class.

#include "audition/MidiQueue.h"
#include "platform/audio/MidiIn.h"
#include "platform/audio/WaveOut.h"
#include "platform/core/Event.h"
#include "platform/core/Thread.h"
#include "platform/vst/Vst2.h"
#include "platform/vst/VstEventList.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class AudioThread : public Thread, public MidiQueue {
public:
    static constexpr int SampleRate = 44100;
    static constexpr int BlockFrames = 4096;
    static constexpr int BufferCount = 3;
    // The instrument path sits at this byte of the player's program chunk.
    static constexpr std::size_t ChunkPathOffset = 1056;

    // Loads and opens the player library at an absolute path; the caller then tests Effect.
    AudioThread(bool createSuspended, const std::string& libraryPath);
    ~AudioThread() override;

    // Gives the player the path of an .sfz file to play ("" for none); returns 0. GUI thread.
    int LoadSfz(const std::string& path);
    // Opens the player's editor inside the native window, or closes it; returns 0. GUI thread.
    int ShowEditor(bool show, void* window);
    // Opens audio output device `audioIndex` (44100 Hz, 16-bit stereo) and, when `midiIndex` is
    // 0 or more, that MIDI input, then resumes the thread. Returns 0; the audio device's error
    // (the thread stays suspended); or the MIDI input's error + 10000 (the MIDI input is closed
    // and the thread runs without it). GUI thread, once.
    int Start(int audioIndex, int midiIndex);
    // Closes the editor, ends the thread, whose last blocks fade the sounding voices out, and
    // closes the player; returns 0. When the thread has not ended after five seconds, Running
    // stays set and the player stays open. GUI thread.
    int Stop();
    // The player's idle calls, effIdle then effEditIdle. GUI thread.
    void Idle();
    // True once a call into the player has thrown; it is not called again. Any thread.
    bool PlayerFailed() const { return playerFailed_.load(std::memory_order_acquire); }

    // The answers to the player's requests. Any thread.
    VstIntPtr HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                           void* ptr, float opt) noexcept;

    AutoResetEvent BufferEvent{"Zumar_event"};
    // Opened by Start; closed at the end of Execute. Declared after the event it signals.
    std::unique_ptr<WaveOut> WaveOutHandle;
    // Opened by Start; closed by Stop.
    std::unique_ptr<MidiIn> MidiInHandle;
    float RightBuffer[BlockFrames] = {};
    float LeftBuffer[BlockFrames] = {};
    float* Outputs[2] = {};
    float* Inputs[2] = {};
    std::atomic<std::uint8_t> Running{0};
    std::atomic<std::uint8_t> Stopping{0};
    std::int16_t Pcm[BufferCount][BlockFrames * 2] = {};
    WaveHeader Headers[BufferCount];
    AEffect* Effect = nullptr;
    VstTimeInfo TimeInfo = {};
    std::atomic<float> Gain{0.8f};
    // The player library, unloaded when the handle goes.
    struct LibraryCloser {
        void operator()(void* library) const;
    };
    std::unique_ptr<void, LibraryCloser> Library;
    std::int32_t HeldNotes[129] = {};
    std::int32_t HeldVelocities[129] = {};
    // Key range captured while Ctrl is held; -1: none.
    std::int32_t LastHigh = -1, LastLow = -1, PendingHigh = -1, PendingLow = -1;
    std::atomic<std::uint8_t> Overloaded{0};

protected:
    void Execute() override;

private:
    using Clock = std::chrono::steady_clock;

    // Renders one block into buffer `buffer` and queues it on the device. With `last`, that list
    // follows the queued events once all of them are in; returns true when it was handed over.
    bool RenderBlock(int buffer, float gain, VstEvents* last = nullptr);
    // Hands the player All Sound Off and queues blocks until one ends in silence, at most a
    // queue's worth, so that the device plays no cut-off sound at the end. Audio thread.
    void FadeOut(Clock::time_point deadline);
    // Waits for a buffer to be played; false when none is queued or the deadline has passed.
    bool WaitForBuffer(Clock::time_point deadline);
    // Calls the dispatcher of `effect`; 0 without a call once the player has failed, and when
    // the call throws, which marks the player failed.
    VstIntPtr Call(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                   void* ptr = nullptr, float opt = 0.0f) noexcept;
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) noexcept {
        return Call(Effect, opcode, index, value, ptr, opt);
    }
    // The render call, guarded as Call. Audio thread.
    void Process() noexcept;
    void LoadLibrary(const std::string& path);
    bool StillRunning() const { return Running.load() != 0 || !Finished(); }
    // Set when the body would not end: the library may still be called and is never unloaded.
    bool abandoned_ = false;
    // All Sound Off on the first channel, the one every queued message reaches the player on.
    VstMidiEvent soundOff_ = {};
    VstEventList soundOffList_{1};
    std::atomic<bool> playerFailed_{false};
};

// The callback given to the library's "main": passes every request to CurrentAudioThread, and
// while that is null answers audioMasterVersion with 2000 and everything else with 0.
VstIntPtr AudioMasterCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt) noexcept;

// The MIDI input's callback: data messages other than active sensing go to SendMidi of
// CurrentAudioThread; everything else is ignored. The MIDI input's thread.
void MidiInCallback(MidiIn* device, MidiInMessage kind, void* instance, std::uintptr_t param1,
                    std::uintptr_t param2);

// The one audio thread; null while auditioning is off or failed to start. Set by the GUI thread.
extern std::atomic<AudioThread*> CurrentAudioThread;
