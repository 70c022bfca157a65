#pragma once

// The description of a loaded instrument: plain data, built on the loading thread and read, never
// changed, by the audio thread once it has been handed over. Playing state lives in Synth's voices,
// but for the per-region counters of round robins and keyswitches (Instrument::play), which only
// the audio thread touches once the instrument is handed over.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct SampleData {
    // Zero frames before and after the data, so that interpolation may read around any frame.
    static constexpr std::int64_t PadFrames = 4;

    std::string path;
    bool loaded = false;
    int channels = 1; // 1 or 2
    double rate = 44100.0;
    std::int64_t frames = 0;
    // Interleaved frames with PadFrames of zeros at both ends, kept at the file's own resolution:
    // 8- and 16-bit files in pcm16, the others in pcmFloat; the other one is null. Shared by every
    // instrument that plays this version of the file.
    std::shared_ptr<const std::vector<std::int16_t>> pcm16;
    std::shared_ptr<const std::vector<float>> pcmFloat;
    // The file's own loop, last frame included.
    bool hasLoop = false;
    std::int64_t loopStart = 0;
    std::int64_t loopEnd = 0;

    bool IsShort() const { return pcm16 != nullptr; }
    // Reads one channel's value at a frame as a float, full scale 1.0, for a sample of the given
    // channels kept as T: std::int16_t when IsShort(), float otherwise. Frames -PadFrames ..
    // frames + PadFrames - 1 may be read.
    // Raw() gives the value unscaled, for sums that apply Scale once.
    template <int Channels, typename T> struct FrameReader {
        static constexpr float Scale = std::is_same_v<T, std::int16_t> ? 1.0f / 32768.0f : 1.0f;
        const T* base;
        float Raw(std::int64_t frame, int channel) const {
            return static_cast<float>(base[frame * Channels + channel]);
        }
        float operator()(std::int64_t frame, int channel) const {
            return Raw(frame, channel) * Scale;
        }
    };
    template <int Channels, typename T> FrameReader<Channels, T> Reader() const {
        if constexpr (std::is_same_v<T, std::int16_t>)
            return {pcm16->data() + PadFrames * Channels};
        else
            return {pcmFloat->data() + PadFrames * Channels};
    }
};

// A list that copies of a region share until one of them changes it.
template <typename T> class SharedList {
public:
    std::span<const T> Items() const {
        return items_ ? std::span<const T>(*items_) : std::span<const T>();
    }
    bool Empty() const { return !items_ || items_->empty(); }
    std::vector<T>& Edit() {
        if (!items_)
            items_ = std::make_shared<std::vector<T>>();
        else if (items_.use_count() > 1)
            items_ = std::make_shared<std::vector<T>>(*items_);
        return *items_;
    }

private:
    std::shared_ptr<std::vector<T>> items_;
};

enum class LoopMode : std::uint8_t { NoLoop, OneShot, Continuous, Sustain };
enum class Trigger : std::uint8_t { Attack, Release, First, Legato, Controller };
enum class FilterType : std::uint8_t { None, Lpf1p, Lpf2p, Lpf4p, Hpf1p, Hpf2p, Bpf2p, Brf2p };
enum class FadeCurve : std::uint8_t { Power, Gain };
enum class OffMode : std::uint8_t { Fast, Normal };

// What a controller changes, by its value (0..1 after the curve) times an amount.
enum class CcTarget : std::uint8_t {
    Volume,    // dB
    Amplitude, // percent, multiplying
    Pan,
    Width,
    Position,
    Pitch,     // cents
    Cutoff,    // cents
    Resonance, // dB
    Delay,     // seconds
    Offset,    // frames
    AmpEgDelay,
    AmpEgStart,
    AmpEgAttack,
    AmpEgHold,
    AmpEgDecay,
    AmpEgSustain,
    AmpEgRelease,
    PitchLfoDepth,
    PitchLfoFreq,
    FilLfoDepth,
    FilLfoFreq,
    AmpLfoDepth,
    AmpLfoFreq, // the last
};
constexpr int CcTargetCount = static_cast<int>(CcTarget::AmpLfoFreq) + 1;

struct CcMod {
    std::uint8_t cc = 0;
    CcTarget target = CcTarget::Volume;
    std::int16_t curve = 0; // index into Instrument::curves
    float amount = 0.0f;
};

// A controller range a region needs (loccN/hiccN), or one that starts it (on_loccN/on_hiccN).
struct CcRange {
    std::uint8_t cc = 0, lo = 0, hi = 127;
};

// A crossfade by controller: in over inLo..inHi, out over outLo..outHi.
struct CcFade {
    std::uint8_t cc = 0, inLo = 0, inHi = 0, outLo = 127, outHi = 127;
};

// Delay, attack, hold, decay and release in seconds; start and sustain in percent; depth in cents.
struct EnvelopeDesc {
    float delay = 0, start = 0, attack = 0, hold = 0, decay = 0, sustain = 100, release = 0;
    float depth = 0;
    // Added at velocity 127, in proportion below.
    float velDelay = 0, velAttack = 0, velHold = 0, velDecay = 0, velSustain = 0, velRelease = 0;
    float velDepth = 0;
};

// Delay and fade in seconds, frequency in Hz, depth in cents (dB for the amplifier).
struct LfoDesc {
    float delay = 0, fade = 0, freq = 0, depth = 0;
    float depthChanAft = 0, depthPolyAft = 0, freqChanAft = 0, freqPolyAft = 0;
};

// One region with every default applied and every range resolved against its sample.
struct RegionDesc {
    int sample = -1; // index into Instrument::samples
    // What selects the region.
    std::int16_t loKey = 0, hiKey = 127; // -1: no key
    std::uint8_t loVel = 1, hiVel = 127, loChan = 1, hiChan = 16;
    std::uint8_t loChanAft = 0, hiChanAft = 127, loPolyAft = 0, hiPolyAft = 127;
    std::int16_t loBend = -8192, hiBend = 8192;
    float loRand = 0.0f, hiRand = 1.0f;
    std::uint8_t seqLength = 1, seqPosition = 1;
    std::int16_t swLoKey = 0, swHiKey = 127;
    std::int16_t swLast = -1, swDown = -1, swUp = -1, swPrevious = -1, swDefault = -1;
    bool swVelPrevious = false;
    Trigger trigger = Trigger::Attack;
    SharedList<CcRange> ccRanges, ccTriggers;
    // Pitch.
    int keyCenter = 60;
    float keyTrack = 100.0f; // cents per key
    int transpose = 0;       // semitones
    float tune = 0.0f;       // cents
    float pitchVeltrack = 0.0f, pitchRandom = 0.0f;
    float bendUp = 200.0f, bendDown = -200.0f, bendStep = 1.0f;
    // Amplifier.
    float volume = 0.0f;  // dB
    float pan = 0.0f;     // -100 (left) .. 100 (right)
    float width = 100.0f; // stereo samples
    float position = 0.0f;
    float ampKeytrack = 0.0f; // dB per key
    int ampKeycenter = 60;
    float ampVeltrack = 100.0f; // percent
    int velCurve = -1;          // index into Instrument::velCurves; -1: the standard curve
    float ampRandom = 0.0f, rtDecay = 0.0f;
    std::uint8_t xfinLoKey = 0, xfinHiKey = 0, xfoutLoKey = 127, xfoutHiKey = 127;
    std::uint8_t xfinLoVel = 0, xfinHiVel = 0, xfoutLoVel = 127, xfoutHiVel = 127;
    FadeCurve xfKeyCurve = FadeCurve::Power, xfVelCurve = FadeCurve::Power,
              xfCcCurve = FadeCurve::Power;
    SharedList<CcFade> ccFades;
    SharedList<CcMod> ccMods;
    EnvelopeDesc ampEg, filEg, pitchEg;
    LfoDesc ampLfo, filLfo, pitchLfo;
    // Sample playing.
    float delay = 0.0f, delayRandom = 0.0f; // seconds
    std::int64_t offset = 0, offsetRandom = 0;
    std::int64_t end = -1; // last frame played
    LoopMode loopMode = LoopMode::NoLoop;
    std::int64_t loopStart = 0, loopEnd = -1; // last frame of the loop included
    std::int64_t group = 0;
    std::int64_t offBy = 0; // 0: never turned off by another group
    OffMode offMode = OffMode::Fast;
    // Filter.
    FilterType filter = FilterType::None;
    float cutoff = 0.0f;      // Hz
    float resonance = 0.0f;   // dB
    float filKeytrack = 0.0f; // cents per key
    int filKeycenter = 60;
    float filVeltrack = 0.0f;                         // cents at velocity 127
    float cutoffChanAft = 0.0f, cutoffPolyAft = 0.0f; // cents at full pressure
};

// The per-region state of round robins and keyswitches. Audio thread only.
struct RegionPlay {
    std::uint32_t sequence = 0;
    bool switchedOn = true;
};

struct Instrument {
    static constexpr int CurvePoints = 128;
    using Curve = std::array<float, CurvePoints>;

    std::string path;
    std::vector<SampleData> samples;
    std::vector<RegionDesc> regions;
    std::vector<Curve> velCurves;
    std::vector<Curve> curves; // by curve index; 0..6 are the built-in ones
    int noteOffset = 0;        // added to incoming notes
    std::vector<std::pair<std::uint8_t, std::uint8_t>> initialCc; // controller, value
    int samplesLoaded = 0;
    int samplesMissing = 0;
    mutable std::vector<RegionPlay> play; // one per region
};
