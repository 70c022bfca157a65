#pragma once

// Fixtures for the player tests: generated sample files and .sfz text in a scratch folder, a
// driver that calls the plug-in exactly as the host does, and measurements of the output.

#include "platform/vst/Vst2.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int TestRate = 44100;
constexpr int TestBlock = 4096;

class ScratchFolder {
public:
    const std::string& Path() const { return folder_.Path; }
    std::string Write(const std::string& name, const std::string& text) const;

private:
    TempFolder folder_;
};

struct WaveParams {
    double frequency = 440.0; // 0: a constant of the amplitude
    bool saw = false;         // a band-limited sawtooth instead of a sine
    double amplitude = 0.5;
    double seconds = 1.0;
    int rate = TestRate;
    int channels = 1;
    int format = 0;              // libsndfile format: 24-bit without a subformat; 0 for float WAV
    std::int64_t loopStart = -1; // a loop stored in the file, last frame included
    std::int64_t loopEnd = -1;
};

void WriteWave(const std::string& path, const WaveParams& wave);
// A one-second FLAC file whose stream header claims the given number of frames.
void WriteLyingFlac(const std::string& path, std::uint64_t frames);

// Drives a plug-in as the host does: open at 44100 Hz for blocks of 4096 frames, events by
// effProcessEvents before the block they belong to, blocks by the accumulating process call.
class PluginDriver {
public:
    // Loads the shared library and calls its "main".
    static PluginDriver FromLibrary(const std::string& path);
    explicit PluginDriver(AEffect* effect, void* library = nullptr);
    PluginDriver(PluginDriver&& other) noexcept;
    ~PluginDriver();

    AEffect* Effect() const { return effect_; }
    // Sends effClose, as the host does last.
    void Close();
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    // The path goes into a copy of the program chunk at byte 1056, as the host writes it, and
    // the calls that follow it.
    void SendPath(const std::string& sfzPath);
    // Sends the path and waits until the player has loaded it, so that the next block plays it.
    void Load(const std::string& sfzPath);
    // Polls effIdle until the player answers that it has nothing left to load.
    void WaitForLoading();
    void Send(int status, int data1, int data2);
    void NoteOn(int key, int velocity, int channel = 1) {
        Send(0x90 | (channel - 1), key, velocity);
    }
    void NoteOff(int key, int channel = 1) { Send(0x80 | (channel - 1), key, 0); }
    void Render(int blocks);
    // Renders until the output holds at least this many seconds.
    void RenderUntil(double seconds);
    std::int64_t Frames() const { return static_cast<std::int64_t>(left_.size()); }
    const std::vector<float>& Left() const { return left_; }
    const std::vector<float>& Right() const { return right_; }
    void Clear() {
        left_.clear();
        right_.clear();
    }

private:
    AEffect* effect_ = nullptr;
    void* library_ = nullptr;
    std::vector<VstMidiEvent> queued_;
    std::vector<float> left_, right_;
};

// Frequency from the rising zero crossings of a span, interpolated between frames.
double MeasureFrequency(const std::vector<float>& samples, std::int64_t from, std::int64_t to);
double Cents(double frequency, double expected);
double Rms(const std::vector<float>& samples, std::int64_t from, std::int64_t to);
double Peak(const std::vector<float>& samples, std::int64_t from, std::int64_t to);
// The level of a sine in dB relative to a sine of the given amplitude.
double SineLevelDb(const std::vector<float>& samples, std::int64_t from, std::int64_t to,
                   double amplitude);
std::int64_t At(double seconds);
// True when no sample is infinite or NaN.
bool AllFinite(const std::vector<float>& samples);
// The largest change from one frame to the next.
double LargestStep(const std::vector<float>& samples, std::int64_t from, std::int64_t to);
// The magnitude-weighted mean frequency of a Hann-windowed span.
double SpectralCentroid(const std::vector<float>& samples, std::int64_t from, std::int64_t frames);
// RMS levels in dB of consecutive windows of a span.
std::vector<double> LevelsDb(const std::vector<float>& samples, std::int64_t from, std::int64_t to,
                             std::int64_t window);
