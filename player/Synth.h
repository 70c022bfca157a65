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
    static constexpr int ControlFrames = 64;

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

    // Direct form I, two frames a step, so that each step waits on one chain of products.
    struct Biquad {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
        // Filters frames of one channel in place.
        void Run(float* x, int frames, int channel) {
            float in1 = x1[channel], in2 = x2[channel], out1 = y1[channel], out2 = y2[channel];
            const float c1 = a1 * a1 - a2, c2 = a1 * a2;
            int i = 0;
            for (; i + 2 <= frames; i += 2) {
                const float u = x[i], v = x[i + 1];
                const float k0 = b0 * u + b1 * in1 + b2 * in2;
                const float k1 = b0 * v + b1 * u + b2 * in1;
                const float first = k0 - a1 * out1 - a2 * out2;
                const float second = (k1 - a1 * k0) + c1 * out1 + c2 * out2;
                x[i] = first;
                x[i + 1] = second;
                in2 = u;
                in1 = v;
                out2 = first;
                out1 = second;
            }
            for (; i < frames; ++i) {
                const float u = x[i];
                const float y = b0 * u + b1 * in1 + b2 * in2 - a1 * out1 - a2 * out2;
                x[i] = y;
                in2 = in1;
                in1 = u;
                out2 = out1;
                out1 = y;
            }
            x1[channel] = in1, x2[channel] = in2, y1[channel] = out1, y2[channel] = out2;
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
        double filterQ = 0.0, filterGain = 1.0; // of resonanceNow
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
    // Counts a note the region could play; true when its round robin's turn has come.
    bool TakesTurn(std::size_t index) noexcept;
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
    // Reads the voice's next frames, fewer when its sample ends; returns how many.
    template <int Channels, typename Storage>
    int Interpolate(Voice& voice, float (*out)[ControlFrames], int frames) noexcept;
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
