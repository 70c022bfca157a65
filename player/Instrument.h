#pragma once

// The description of a loaded instrument: plain data, built on the loading thread and read, never
// changed, by the audio thread once it has been handed over. Playing state lives in Synth's voices.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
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
    template <int Channels, typename T> struct FrameReader {
        const T* base;
        float operator()(std::int64_t frame, int channel) const {
            const T value = base[frame * Channels + channel];
            if constexpr (std::is_same_v<T, std::int16_t>)
                return static_cast<float>(value) * (1.0f / 32768.0f);
            else
                return value;
        }
    };
    template <int Channels, typename T> FrameReader<Channels, T> Reader() const {
        if constexpr (std::is_same_v<T, std::int16_t>)
            return {pcm16->data() + PadFrames * Channels};
        else
            return {pcmFloat->data() + PadFrames * Channels};
    }
};

enum class LoopMode : std::uint8_t { NoLoop, OneShot, Continuous, Sustain };
enum class Trigger : std::uint8_t { Attack, Release };
enum class FilterType : std::uint8_t { None, Lpf1p, Lpf2p, Lpf4p, Hpf1p, Hpf2p, Bpf2p };

// One region with every default applied and every range resolved against its sample.
struct RegionDesc {
    int sample = -1; // index into Instrument::samples
    int loKey = 0, hiKey = 127;
    int loVel = 1, hiVel = 127;
    int loChan = 1, hiChan = 16;
    int keyCenter = 60;
    double keyTrack = 100.0;    // cents per key
    int transpose = 0;          // semitones
    double tune = 0.0;          // cents
    double volume = 0.0;        // dB
    double pan = 0.0;           // -100 (left) .. 100 (right)
    double ampVeltrack = 100.0; // percent
    // Amplifier envelope, in seconds and percent.
    double delay = 0.0, attack = 0.0, hold = 0.0, decay = 0.0, sustain = 100.0, release = 0.0;
    std::int64_t offset = 0;
    std::int64_t end = -1; // last frame played
    LoopMode loopMode = LoopMode::NoLoop;
    std::int64_t loopStart = 0, loopEnd = -1; // last frame of the loop included
    Trigger trigger = Trigger::Attack;
    std::int64_t group = 0;
    std::int64_t offBy = 0; // 0: never turned off by another group
    FilterType filter = FilterType::None;
    double cutoff = 0.0;    // Hz
    double resonance = 0.0; // dB
};

struct Instrument {
    std::string path;
    std::vector<SampleData> samples;
    std::vector<RegionDesc> regions;
    int samplesLoaded = 0;
    int samplesMissing = 0;
};
