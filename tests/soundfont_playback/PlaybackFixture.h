#pragma once

// Helpers for comparing converted SoundFont presets played by our player with the bank itself
// played by fluidsynth: a Standard MIDI File writer, fluidsynth's file rendering, and the
// measurements of one note (onset, level, pitch).

#include <cstdint>
#include <string>
#include <vector>

constexpr int PlaybackRate = 44100;

struct Stereo {
    std::vector<float> Left, Right;
    int64_t Frames() const { return static_cast<int64_t>(Left.size()); }
};

// Channel events at absolute times, written as one track of a format 0 file.
class MidiFile {
public:
    void Add(double seconds, int status, int data1, int data2 = -1);
    std::string Bytes() const;

private:
    static constexpr int TicksPerSecond = 960; // 480 ticks a quarter at 120 beats a minute
    struct Event {
        int64_t Tick;
        int Order; // keeps events of one tick in the order they were added
        std::vector<unsigned char> Data;
    };
    std::vector<Event> Events;
};

// Renders midiPath with fluidsynth into a 32-bit float WAV file at 44100 Hz, dry (no reverb,
// no chorus) and at a fixed gain; returns the rendering, or an error text in error.
Stereo RenderWithFluidsynth(const std::string& bankPath, const std::string& midiPath,
                            const std::string& wavPath, std::string& error);

// The first frame in [from, to) where either channel leaves silence; -1 when none does.
int64_t Onset(const Stereo& audio, int64_t from, int64_t to);
// Power of both channels over [from, to) in dB full scale.
double LevelDb(const Stereo& audio, int64_t from, int64_t to);
// The frequency of the strongest spectral peak of both channels' sum over [from, to), found with
// a Hann window and interpolated between bins. With near above 0, only the peak within 60 cents of
// near counts, so that two renderings are compared on the same partial. 0 when there is none.
double PeakFrequency(const Stereo& audio, int64_t from, int64_t to, double near = 0);
