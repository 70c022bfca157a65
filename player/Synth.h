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
    static constexpr int PoolSize = 2 * MaxVoices;
    static constexpr int MaxEvents = 1024;
    // Modulation (LFOs, the filter and pitch envelopes, controllers) moves in steps of this many
    // frames; levels in between are ramped.
    static constexpr int ControlFrames = 32;

    Synth() noexcept;

    // Any thread; takes effect for voices started afterwards.
    void SetSampleRate(double rate) { rate_.store(rate, std::memory_order_relaxed); }

    // New notes play this instrument, with its controller defaults; voices of the previous one go
    // on until they end.
    void SetInstrument(const Instrument* instrument) noexcept;
    // Fades every sounding voice out within a few milliseconds.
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
    // A piecewise envelope. The amplifier's decays and releases fall in dB; the others fall
    // linearly, as the filter and pitch envelopes move in cents.
    struct Envelope {
        enum Stage : std::uint8_t { Delay, Attack, Hold, Decay, Sustain, Release, Fade, Done };
        Stage stage = Done;
        bool inDb = false;
        float level = 0.0f, mul = 1.0f, add = 0.0f;
        std::int64_t remaining = 0;
        std::int64_t delay = 0, attack = 0, hold = 0, decay = 0, release = 0;
        float start = 0.0f, sustain = 1.0f;
        // The fade's raised cosine, by its recurrence.
        float fadeFrom = 0.0f, fadeK = 0.0f, fadeCos = 1.0f, fadeCosBefore = 1.0f;

        void Start();
        // Into the release, over the release frames it was given.
        void StartRelease();
        // To silence over the frames, smoothly.
        void FadeOut(std::int64_t frames);
        void Enter(Stage next);
        void Fill(float* out, int frames);
        float Advance(int frames);
    };

    // A triangle from 0 up, after a delay and a fade-in.
    struct Lfo {
        float phase = 0.0f, freq = 0.0f, depth = 0.0f;
        std::int64_t delay = 0, fade = 0, age = 0;
        float Value() const;
        void Advance(int frames, double rate);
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
        void SetCoefficients(const Biquad& other) {
            b0 = other.b0, b1 = other.b1, b2 = other.b2, a1 = other.a1, a2 = other.a2;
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
        bool modulated = false; // pitch, gain or filter move while the voice plays
        std::uint8_t key = 0, channel = 0, velocity = 0;
        std::uint64_t order = 0;
        std::int64_t delayLeft = 0;
        double pos = 0.0, step = 1.0, baseStep = 1.0;
        std::int64_t end = 0, loopStart = 0, loopEnd = 0;
        int controlLeft = 0;
        float baseGain = 1.0f;   // volume, velocity, key and crossfades by key and velocity
        float baseCents = 0.0f;  // pitch from velocity and randomness
        float baseCutoff = 0.0f; // Hz, with key and velocity tracking
        float filEgDepth = 0.0f, pitchEgDepth = 0.0f; // cents
        float gain[4] = {}, gainStep[4] = {}; // left from left, left from right, right from ...
        // What the last modulation step worked out, so that it is redone only on change.
        float lastDb = 0.0f, lastDbGain = 1.0f, lastCents = 0.0f;
        float lastPan = 0.0f, lastWidth = 0.0f, lastPosition = 0.0f, panGain[4] = {};
        float cutoffNow = -1.0f, resonanceNow = -1.0f;
        Envelope amp, filEg, pitchEg;
        Lfo ampLfo, filLfo, pitchLfo;
        int filterStages = 0;
        Biquad filter[2];
    };

    struct Channel {
        std::uint8_t cc[128] = {};
        std::uint8_t polyAft[128] = {};
        std::uint8_t velocity[128] = {}; // of the held note, for release triggers
        std::uint64_t noteOnFrame[128] = {};
        bool down[128] = {};
        int held = 0;
        int bend = 0;
        std::uint8_t chanAft = 0;
        int previousKey = -1, previousVelocity = 0;
        bool pedal = false;
    };

    void Apply(const VstMidiEvent& event) noexcept;
    void NoteOn(int channel, int key, int velocity) noexcept;
    void NoteOff(int channel, int key) noexcept;
    void Controller(int channel, int number, int value) noexcept;
    void ResetControllers(int channel) noexcept;
    bool Selects(const RegionDesc& region, std::size_t index, const Channel& state, int channel,
                 int key, int velocity, float random) const noexcept;
    void TurnOffGroups(const RegionDesc& region) noexcept;
    void StartVoice(const RegionDesc& region, int channel, int key, int velocity,
                    float extraDb = 0.0f) noexcept;
    Voice* FreeVoice() noexcept;
    void ReleaseVoice(Voice& voice) noexcept;
    void FadeVoice(Voice& voice) noexcept;
    float CcValue(const Voice& voice, const CcMod& mod) const noexcept;
    void Modulate(Voice& voice, bool ramp) noexcept;
    void SetFilter(Voice& voice, float cutoff, float resonance) noexcept;
    void RenderVoices(float* left, float* right, int frames) noexcept;
    template <int Channels, typename Storage>
    void RenderVoice(Voice& voice, float* left, float* right, int frames) noexcept;
    float Random() noexcept;

    std::atomic<double> rate_{44100.0};
    double voiceRate_ = 44100.0; // the rate voices were started at
    const Instrument* instrument_ = nullptr;
    Voice voices_[PoolSize];
    std::uint64_t nextOrder_ = 0;
    std::uint64_t eventOrder_ = 0; // voices started by the event being applied are newer
    std::uint64_t now_ = 0;        // frames rendered
    std::uint32_t random_ = 0x9E3779B9u;
    Channel channels_[16];
    VstMidiEvent events_[MaxEvents] = {};
    int eventCount_ = 0;
    std::atomic<int> sounding_{0};
};
