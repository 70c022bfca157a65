#pragma once

// The voices of the player and their rendering. Audio thread only, except where noted: nothing
// here allocates, locks or touches files once constructed.

#include "platform/vst/Vst2.h"
#include "player/Instrument.h"

#include <atomic>
#include <cstdint>

class Synth {
public:
    static constexpr int MaxVoices = 256;
    // Stolen and cut voices fade out in slots of their own.
    static constexpr int PoolSize = MaxVoices + 64;
    static constexpr int MaxEvents = 1024;

    // Any thread; takes effect for voices started afterwards.
    void SetSampleRate(double rate) { rate_.store(rate, std::memory_order_relaxed); }

    // New notes play this instrument; voices of the previous one go on until they end.
    void SetInstrument(const Instrument* instrument) noexcept { instrument_ = instrument; }
    // Fades every sounding voice out quickly.
    void FadeAll() noexcept;
    // True while a voice still reads the instrument.
    bool Uses(const Instrument* instrument) const noexcept;

    // Keeps the MIDI events of a list for the next Render; events beyond room are dropped.
    void QueueEvents(const VstEvents* events) noexcept;
    // Adds the next frames into left and right, applying queued events at their frame.
    void Render(float* left, float* right, int frames) noexcept;

    // Any thread: the voices sounding after the last block.
    int SoundingVoices() const { return sounding_.load(std::memory_order_relaxed); }

private:
    struct Envelope {
        enum Stage : std::uint8_t { Delay, Attack, Hold, Decay, Sustain, Release, Done };
        Stage stage = Done;
        float level = 0.0f;
        float step = 0.0f;
        std::int64_t remaining = 0;
        std::int64_t frames[Done] = {};
        float sustain = 1.0f;

        void Start(std::int64_t delay, std::int64_t attack, std::int64_t hold, std::int64_t decay,
                   float sustainLevel);
        void StartRelease(std::int64_t releaseFrames);
        void Enter(Stage next);
        float Next() {
            level += step;
            if (--remaining <= 0)
                Enter(static_cast<Stage>(stage + 1));
            return level;
        }
    };

    struct Biquad {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float z1[2] = {}, z2[2] = {};
        float Run(float x, int channel) {
            float y = b0 * x + z1[channel];
            z1[channel] = b1 * x - a1 * y + z2[channel];
            z2[channel] = b2 * x - a2 * y;
            return y;
        }
    };

    struct Voice {
        const Instrument* owner = nullptr;
        const RegionDesc* region = nullptr;
        const SampleData* sample = nullptr;
        bool active = false;
        bool released = false;
        bool sustained = false;
        bool stolen = false;
        bool looping = false;
        bool ignoresNoteOff = false;
        int key = 0, channel = 0;
        std::uint64_t order = 0;
        double pos = 0.0, step = 1.0;
        std::int64_t end = 0, loopStart = 0, loopEnd = 0;
        float gainL = 1.0f, gainR = 1.0f;
        std::int64_t releaseFrames = 0;
        Envelope env;
        int filterStages = 0;
        Biquad filter[2];
    };

    void Apply(const VstMidiEvent& event) noexcept;
    void NoteOn(int channel, int key, int velocity) noexcept;
    void NoteOff(int channel, int key) noexcept;
    void Pedal(int channel, bool down) noexcept;
    void StartVoice(const RegionDesc& region, int channel, int key, int velocity) noexcept;
    Voice& FreeVoice() noexcept;
    void ReleaseVoice(Voice& voice, std::int64_t frames) noexcept;
    void SetUpFilter(Voice& voice, double rate) noexcept;
    void RenderVoices(float* left, float* right, int frames) noexcept;
    template <int Channels, typename Storage>
    void RenderVoice(Voice& voice, float* left, float* right, int frames) noexcept;

    std::atomic<double> rate_{44100.0};
    const Instrument* instrument_ = nullptr;
    Voice voices_[PoolSize];
    std::uint64_t nextOrder_ = 0;
    bool pedal_[16] = {};
    int lastVelocity_[16][128] = {};
    VstMidiEvent events_[MaxEvents] = {};
    int eventCount_ = 0;
    std::atomic<int> sounding_{0};
};
