/*
 * Makes sound files, plays the plug-in through its VST 2 interface and measures what comes out.
 * PluginDriver opens the effect and gives it a rate and block size; Send then queues MIDI events,
 * and Render hands the queue over with the next block and appends the output to two growing
 * buffers. The measuring functions work on ranges of such buffers, from the first index up to but
 * not including the second, and leave it to the caller that the range lies inside the buffer.
 * Failures to write, open or load are thrown as runtime_error.
 */
#include "tests/player/PlayerFixture.h"

#include "tests/support/Polling.h"

#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

std::string ScratchFolder::Write(const std::string& name, const std::string& text) const {
    std::string path = folder_.File(name);
    // The stream is a temporary, so the file is written and closed by the end of this line. Binary
    // mode keeps CR LF as given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Writes one wave to every channel. A format with a subtype is used as it is; a container alone
// gets Vorbis for Ogg and 24-bit PCM otherwise, so SF_FORMAT_FLAC gives 24-bit FLAC; 0 means a
// float WAV.
void WriteWave(const std::string& path, const WaveParams& wave) {
    SF_INFO info = {};
    info.samplerate = wave.rate;
    info.channels = wave.channels;
    if (wave.format & SF_FORMAT_SUBMASK)
        info.format = wave.format;
    else if (wave.format)
        info.format =
            wave.format | (wave.format == SF_FORMAT_OGG ? SF_FORMAT_VORBIS : SF_FORMAT_PCM_24);
    else
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    if (wave.loopStart >= 0) {
        SF_INSTRUMENT instrument = {};
        instrument.basenote = 60;
        instrument.velocity_hi = 127;
        instrument.key_hi = 127;
        instrument.loop_count = 1;
        instrument.loops[0].mode = SF_LOOP_FORWARD;
        instrument.loops[0].start = static_cast<unsigned>(wave.loopStart);
        // loopEnd is the last frame of the loop, while libsndfile wants the one after it: 22049 is
        // passed as 22050.
        instrument.loops[0].end = static_cast<unsigned>(wave.loopEnd + 1);
        sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument);
    }
    const auto frames = static_cast<std::int64_t>(wave.seconds * wave.rate);
    std::vector<float> data(static_cast<std::size_t>(frames * wave.channels));
    for (std::int64_t i = 0; i < frames; ++i) {
        const double phase = 2.0 * M_PI * wave.frequency * static_cast<double>(i) / wave.rate;
        // A frequency of 0 gives a constant level, useful for looking at gain alone.
        double value = wave.frequency > 0.0 ? wave.amplitude * std::sin(phase) : wave.amplitude;
        if (wave.saw) {
            value = 0.0;
            // Sums harmonics at 1/h strength and stops below half the rate, so that none folds
            // back: 10000 Hz at a rate of 44100 gets only h = 1 and 2. The frequency must be above
            // 0 for the loop to end.
            for (int h = 1; h * wave.frequency < wave.rate / 2.0; ++h)
                value += wave.amplitude * 0.5 * std::sin(h * phase) / h;
        }
        for (int c = 0; c < wave.channels; ++c)
            data[static_cast<std::size_t>(i * wave.channels + c)] = static_cast<float>(value);
    }
    sf_writef_float(file, data.data(), frames);
    sf_close(file);
}

// Writes a valid FLAC and then changes only the frame count in its header. The count must fit in
// 36 bits, or it would spill into the fields above it.
void WriteLyingFlac(const std::string& path, std::uint64_t frames) {
    WriteWave(path, {.frequency = 441.0, .format = SF_FORMAT_FLAC});
    std::string bytes = ReadFile(path);
    if (bytes.compare(0, 4, "fLaC") != 0)
        throw std::runtime_error("not a FLAC file: " + path);
    // The total is the low 36 bits of the 64 bits at byte 18.
    std::uint64_t field = 0;
    // FLAC stores its numbers with the high byte first, so the bytes are shifted in from the left
    // here and written back from the last one below.
    for (int i = 0; i < 8; ++i)
        field = field << 8 | static_cast<unsigned char>(bytes[18 + i]);
    field = (field & ~((std::uint64_t{1} << 36) - 1)) | frames;
    for (int i = 7; i >= 0; --i, field >>= 8)
        bytes[static_cast<std::size_t>(18 + i)] = static_cast<char>(field & 0xFF);
    WriteFile(path, bytes);
}

namespace {

// Reports the same rate and block size that the PluginDriver constructor sends, so the plug-in
// hears one answer whichever way it learns them.
VstIntPtr TestHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    switch (opcode) {
    case audioMasterVersion:
        return 2000;
    case audioMasterGetSampleRate:
        return TestRate;
    case audioMasterGetBlockSize:
        return TestBlock;
    default:
        return 0;
    }
}

} // namespace

// The driver takes over the library handle and closes it in its destructor.
PluginDriver PluginDriver::FromLibrary(const std::string& path) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw std::runtime_error(dlerror());
    auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(library, "main"));
    if (!entry)
        throw std::runtime_error("no main");
    return PluginDriver(entry(TestHost), library);
}

// Without a library the effect is taken to live in the test program, and nothing is unloaded
// later. The effect is opened before it gets its settings; SendPath is what switches it on.
PluginDriver::PluginDriver(AEffect* effect, void* library) : effect_(effect), library_(library) {
    if (!effect_)
        throw std::runtime_error("no effect");
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(TestRate));
    Dispatch(effSetBlockSize, 0, TestBlock);
}

PluginDriver::PluginDriver(PluginDriver&& other) noexcept
    : effect_(other.effect_), library_(other.library_), queued_(std::move(other.queued_)),
      left_(std::move(other.left_)), right_(std::move(other.right_)) {
    // With both pointers cleared, the destructor of the moved-from driver neither closes the
    // effect nor unloads the library a second time.
    other.effect_ = nullptr;
    other.library_ = nullptr;
}

PluginDriver::~PluginDriver() {
    // effClose runs code inside the library, so it has to come before dlclose.
    Close();
    if (library_)
        dlclose(library_);
}

void PluginDriver::Close() {
    if (effect_)
        Dispatch(effClose);
    // Makes a second Close do nothing. Dispatch and Render need an effect, so neither may follow.
    effect_ = nullptr;
}

VstIntPtr PluginDriver::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void PluginDriver::Load(const std::string& sfzPath) {
    SendPath(sfzPath);
    WaitForLoading();
}

// Reads the plug-in's state, puts the path at byte 1056 and sends the state back, so the bytes
// before the path stay as the plug-in wrote them.
void PluginDriver::SendPath(const std::string& sfzPath) {
    void* chunk = nullptr;
    const VstIntPtr size = Dispatch(effGetChunk, 1, 0, &chunk);
    // The state may be too short for the path and its final zero: a path of 20 characters needs at
    // least 1077 bytes.
    std::vector<char> copy(
        std::max<std::size_t>(static_cast<std::size_t>(size), 1056 + sfzPath.size() + 1));
    std::memcpy(copy.data(), chunk, static_cast<std::size_t>(size));
    std::memcpy(copy.data() + 1056, sfzPath.c_str(), sfzPath.size() + 1);
    Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(copy.size()), copy.data());
    Dispatch(effSetProgram, 0, 0);
    Dispatch(effMainsChanged, 0, 1);
}

void PluginDriver::WaitForLoading() {
    // Each poll is also the idle call that a host would make; a result of 0 means that loading is
    // over.
    if (!WaitUntil([this] { return Dispatch(effIdle) == 0; }, std::chrono::seconds(30)))
        throw std::runtime_error("the instrument did not load");
}

// The zeroed event has no frame offset, so whatever is queued between two renders falls on the
// start of the next block, in the order sent.
void PluginDriver::Send(int status, int data1, int data2) {
    VstMidiEvent event = {};
    event.type = kVstMidiType;
    event.byteSize = 24;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    queued_.push_back(event);
}

void PluginDriver::Render(int blocks) {
    std::vector<float> left(TestBlock), right(TestBlock);
    for (int b = 0; b < blocks; ++b) {
        // If the plug-in answers 0 here, the events stay queued and the block is rendered without
        // them.
        if (!queued_.empty() &&
            Dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent"))) {
            // VstEvents declares a short array at its end, so the list is allocated with room for
            // a pointer to each event.
            std::vector<char> list(sizeof(VstEvents) + queued_.size() * sizeof(VstEvent*));
            auto* events = reinterpret_cast<VstEvents*>(list.data());
            events->numEvents = static_cast<VstInt32>(queued_.size());
            for (std::size_t i = 0; i < queued_.size(); ++i)
                events->events[i] = reinterpret_cast<VstEvent*>(&queued_[i]);
            Dispatch(effProcessEvents, 0, 0, events);
            // The list points into queued_, which therefore may be cleared only after the call.
            queued_.clear();
        }
        // process adds to its outputs instead of replacing them, so without this each block would
        // still contain the one before.
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        float* outputs[2] = {left.data(), right.data()};
        float* inputs[2] = {nullptr, nullptr};
        effect_->process(effect_, inputs, outputs, TestBlock);
        left_.insert(left_.end(), left.begin(), left.end());
        right_.insert(right_.end(), right.begin(), right.end());
    }
}

// Renders whole blocks, so the end can lie up to a block past the time asked for.
void PluginDriver::RenderUntil(double seconds) {
    while (Frames() < At(seconds))
        Render(1);
}

// Counts upward zero crossings and divides the periods between the first and last by their
// distance. This fits waves that rise through zero once per period; with fewer than two crossings
// the result is 0.
double MeasureFrequency(const std::vector<float>& s, std::int64_t from, std::int64_t to) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::int64_t i = std::max<std::int64_t>(from, 1); i < to; ++i) {
        const auto a = static_cast<double>(s[static_cast<std::size_t>(i - 1)]);
        const auto b = static_cast<double>(s[static_cast<std::size_t>(i)]);
        if (a < 0.0 && b >= 0.0) {
            // Places the crossing between the two samples on a straight line: from -1 to 3 it lies
            // a quarter of a step after the first.
            const double t = static_cast<double>(i - 1) + (-a / (b - a));
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * TestRate / (last - first);
}

double Cents(double frequency, double expected) {
    // An octave up is 1200. A measured frequency of 0 gives minus infinity, which fails a nearness
    // check.
    return 1200.0 * std::log2(frequency / expected);
}

double Rms(const std::vector<float>& s, std::int64_t from, std::int64_t to) {
    double sum = 0.0;
    for (std::int64_t i = from; i < to; ++i)
        sum += static_cast<double>(s[static_cast<std::size_t>(i)]) * s[static_cast<std::size_t>(i)];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

double Peak(const std::vector<float>& s, std::int64_t from, std::int64_t to) {
    double peak = 0.0;
    for (std::int64_t i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(s[static_cast<std::size_t>(i)])));
    return peak;
}

double SineLevelDb(const std::vector<float>& s, std::int64_t from, std::int64_t to,
                   double amplitude) {
    // A sine's peak is its RMS times the square root of 2, so a sine of the given amplitude reads
    // 0 dB and one of half that about -6 dB.
    return 20.0 * std::log10(Rms(s, from, to) * M_SQRT2 / amplitude);
}

std::int64_t At(double seconds) {
    return static_cast<std::int64_t>(seconds * TestRate);
}

bool AllFinite(const std::vector<float>& s) {
    return std::all_of(s.begin(), s.end(), [](float x) { return std::isfinite(x); });
}

double LargestStep(const std::vector<float>& s, std::int64_t from, std::int64_t to) {
    double largest = 0.0;
    // Starting at 1 or later leaves a sample before each one; for a later start, the step into the
    // range counts too.
    for (std::int64_t i = std::max<std::int64_t>(from, 1); i < to; ++i)
        largest = std::max(largest, std::fabs(static_cast<double>(s[static_cast<std::size_t>(i)]) -
                                              s[static_cast<std::size_t>(i - 1)]));
    return largest;
}

// A plain Fourier sum for each bin, so the time grows with the square of frames. Bin k stands for
// k * TestRate / frames Hz, and the result is the mean of these weighted by magnitude, or 0 for
// silence. The constant part, bin 0, is left out.
double SpectralCentroid(const std::vector<float>& s, std::int64_t from, std::int64_t frames) {
    double weighted = 0.0, total = 0.0;
    for (std::int64_t bin = 1; bin < frames / 2; ++bin) {
        double re = 0.0, im = 0.0;
        for (std::int64_t i = 0; i < frames; ++i) {
            // The window fades both ends to 0, so that a wave cut off mid-period does not smear
            // across the bins and shift the mean.
            const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / frames);
            const double x = window * s[static_cast<std::size_t>(from + i)];
            const double angle = 2.0 * M_PI * static_cast<double>(bin * i) / frames;
            re += x * std::cos(angle);
            im -= x * std::sin(angle);
        }
        const double magnitude = std::hypot(re, im);
        weighted += magnitude * bin * TestRate / frames;
        total += magnitude;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

std::vector<double> LevelsDb(const std::vector<float>& s, std::int64_t from, std::int64_t to,
                             std::int64_t window) {
    std::vector<double> levels;
    // A rest shorter than a window is dropped: 1000 frames in windows of 300 give three levels.
    // The floor of 1e-12 turns silence into -240 dB instead of minus infinity.
    for (std::int64_t at = from; at + window <= to; at += window)
        levels.push_back(20.0 * std::log10(std::max(Rms(s, at, at + window), 1e-12)));
    return levels;
}
