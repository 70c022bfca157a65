/*
 * Makes a MIDI file, has the fluidsynth program play one through a bank and measures the sound
 * that comes back. MidiFile collects events in any order, and Bytes sorts and encodes them.
 * RenderWithFluidsynth takes file paths and returns the two channels as floats. Onset, LevelDb and
 * PeakFrequency then look at a range of frames, with from included and to excluded, and end it
 * where the audio ends.
 */
#include "tests/soundfont_playback/PlaybackFixture.h"

#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <complex>

extern char** environ;

namespace {

// Writes seven bits a byte, high group first, with the top bit set on all but the last. 1000 is 7
// * 128 + 104 and becomes 87 68 in hex. Zero still takes one byte, and ten bytes are enough for 64
// bits.
void PutVariable(std::string& out, uint64_t value) {
    unsigned char bytes[10];
    int count = 0;
    do {
        bytes[count++] = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 0) {
        --count;
        out += static_cast<char>(bytes[count] | (count > 0 ? 0x80 : 0));
    }
}

void PutBig(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// In-place radix-2 transform; the size is a power of two.
void Fft(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    // Puts the elements in bit-reversed order: for n = 8, j runs through 4, 2, 6, 1, 5, 3, 7. The
    // test i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step =
            std::polar(1.0, -2.0 * M_PI / static_cast<double>(length));
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> a = x[start + k];
                const std::complex<double> b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
                w *= step;
            }
        }
    }
}

} // namespace

// A negative data2 leaves that byte out, for messages such as a program change. The number of
// events so far becomes Order, which settles ties in Bytes.
void MidiFile::Add(double seconds, int status, int data1, int data2) {
    std::vector<unsigned char> data = {static_cast<unsigned char>(status),
                                       static_cast<unsigned char>(data1)};
    if (data2 >= 0)
        data.push_back(static_cast<unsigned char>(data2));
    Events.push_back(
        {std::llround(seconds * TicksPerSecond), static_cast<int>(Events.size()), std::move(data)});
}

std::string MidiFile::Bytes() const {
    std::vector<Event> events = Events;
    // std::sort may reorder equal elements, so Order keeps events of one tick in the order they
    // were added.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
    });
    std::string track;
    PutVariable(track, 0);
    track += "\xFF\x51\x03";
    PutBig(track, 500000, 3); // microseconds a quarter
    int64_t last = 0;
    for (const Event& e : events) {
        PutVariable(track, static_cast<uint64_t>(e.Tick - last));
        last = e.Tick;
        track.append(e.Data.begin(), e.Data.end());
    }
    PutVariable(track, 0);
    // The length is given because the last byte is zero and would end a plain literal.
    track += std::string("\xFF\x2F\x00", 3);

    std::string file = "MThd";
    PutBig(file, 6, 4);
    PutBig(file, 0, 2); // format 0
    PutBig(file, 1, 2); // one track
    // A quarter lasts half a second, so this division makes a tick 1 / TicksPerSecond seconds, the
    // unit Add rounds to.
    PutBig(file, TicksPerSecond / 2, 2);
    file += "MTrk";
    PutBig(file, static_cast<uint32_t>(track.size()), 4);
    return file + track;
}

// On failure the result is empty and error says why; on success error is left as it was.
Stereo RenderWithFluidsynth(const std::string& bankPath, const std::string& midiPath,
                            const std::string& wavPath, std::string& error) {
    // -R 0 -C 0: dry; -g: a fixed gain; fluidsynth's own interpolation stays at its default.
    std::vector<std::string> args = {"fluidsynth", "-n",
                                     "-i",         "-q",
                                     "-R",         "0",
                                     "-C",         "0",
                                     "-g",         "0.5",
                                     "-r",         std::to_string(PlaybackRate),
                                     "-o",         "synth.polyphony=256",
                                     "-T",         "wav",
                                     "-O",         "float",
                                     "-F",         wavPath,
                                     bankPath,     midiPath};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (int failed = posix_spawnp(&pid, "fluidsynth", nullptr, nullptr, argv.data(), environ)) {
        error = "cannot run fluidsynth (Debian package fluidsynth): " + std::to_string(failed);
        return {};
    }
    int status = 0;
    // The status reported is the raw one from waitpid, so on Linux an exit code of 1 shows as 256.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "fluidsynth failed with status " + std::to_string(status);
        return {};
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(wavPath.c_str(), SFM_READ, &info);
    if (!file || info.channels != 2 || info.samplerate != PlaybackRate) {
        error = "fluidsynth wrote no stereo file at 44100 Hz";
        if (file)
            sf_close(file);
        return {};
    }
    std::vector<float> frames(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    Stereo out;
    for (size_t i = 0; i + 1 < frames.size(); i += 2) {
        out.Left.push_back(frames[i]);
        out.Right.push_back(frames[i + 1]);
    }
    return out;
}

int64_t Onset(const Stereo& audio, int64_t from, int64_t to) {
    constexpr float Silence = 1e-5f; // -100 dB
    for (int64_t i = std::max<int64_t>(from, 0); i < std::min(to, audio.Frames()); ++i)
        if (std::fabs(audio.Left[i]) > Silence || std::fabs(audio.Right[i]) > Silence)
            return i;
    return -1;
}

double LevelDb(const Stereo& audio, int64_t from, int64_t to) {
    to = std::min(to, audio.Frames());
    double sum = 0;
    for (int64_t i = from; i < to; ++i)
        sum += double{audio.Left[i]} * audio.Left[i] + double{audio.Right[i]} * audio.Right[i];
    // The mean square covers both channels: a steady 0.1 in each gives 0.01, or -20 dB. Adding
    // 1e-30 keeps the logarithm finite, so silence reads -300, the same as an empty range.
    return to > from ? 10.0 * std::log10(sum / (2.0 * static_cast<double>(to - from)) + 1e-30)
                     : -300.0;
}

double PeakFrequency(const Stereo& audio, int64_t from, int64_t to, double near) {
    to = std::min(to, audio.Frames());
    if (to - from < 64)
        return 0;
    const int64_t count = to - from;
    size_t size = 1;
    // 4410 frames give 32768 points, about 1.35 Hz a bin at 44100 Hz.
    while (size < static_cast<size_t>(count) * 4) // zero padding for a finer grid
        size <<= 1;
    std::vector<std::complex<double>> x(size);
    for (int64_t i = 0; i < count; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) /
                                                 static_cast<double>(count - 1));
        x[static_cast<size_t>(i)] = hann * (double{audio.Left[from + i]} + audio.Right[from + i]);
    }
    Fft(x);
    const double binHz = static_cast<double>(PlaybackRate) / static_cast<double>(size);
    double low = 30.0, high = 8000.0;
    // The search covers 60 cents either way: near 440 it runs from about 425 to 455.5 Hz.
    if (near > 0) {
        low = near * std::exp2(-60.0 / 1200.0);
        high = near * std::exp2(60.0 / 1200.0);
    }
    // The limits leave a bin on each side of the peak for the parabola, and starting at 1 lets a
    // best of 0 mean that nothing was found.
    const size_t first = std::max<size_t>(1, static_cast<size_t>(low / binHz));
    const size_t last = std::min(size / 2 - 2, static_cast<size_t>(high / binHz) + 1);
    size_t best = 0;
    for (size_t k = first; k <= last; ++k)
        if (best == 0 || std::abs(x[k]) > std::abs(x[best]))
            best = k;
    if (best == 0)
        return 0;
    // A parabola through the log magnitudes of the peak and its neighbours.
    const double a = std::log(std::abs(x[best - 1]) + 1e-30);
    const double b = std::log(std::abs(x[best]) + 1e-30);
    const double c = std::log(std::abs(x[best + 1]) + 1e-30);
    const double denominator = a - 2 * b + c;
    // Log magnitudes of 0, 2 and 1 give 0.5 * -1 / -3, a shift of about 0.17 bins upwards. Three
    // equal values make the denominator 0 and give no shift.
    const double shift = denominator != 0 ? std::clamp(0.5 * (a - c) / denominator, -0.5, 0.5) : 0;
    return (static_cast<double>(best) + shift) * binHz;
}
