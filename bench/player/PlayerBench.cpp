// Rendering one host block of 4096 frames with 256 sounding voices. The block lasts 92.9 ms at
// 44100 Hz; "block_share" is the part of it that rendering takes (the goal: under 0.25).

#include "player/SfzPlayer.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr int Block = 4096;

VstIntPtr QuietHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

// A looped stereo sine, so that every voice sounds for as long as it is held.
void WriteSample(const std::string& path) {
    SF_INFO info = {};
    info.samplerate = Rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    SF_INSTRUMENT instrument = {};
    instrument.loop_count = 1;
    instrument.loops[0].mode = SF_LOOP_FORWARD;
    instrument.loops[0].start = 0;
    instrument.loops[0].end = Rate;
    sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument);
    std::vector<float> data(2 * Rate);
    for (int i = 0; i < Rate; ++i)
        data[2 * i] = data[2 * i + 1] =
            0.1f * static_cast<float>(std::sin(2 * M_PI * 441.0 * i / Rate));
    sf_writef_float(file, data.data(), Rate);
    sf_close(file);
}

struct Setup {
    std::string folder;
    SfzPlayer* player = nullptr;
    AEffect* effect = nullptr;

    Setup() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zumar-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        WriteSample(folder + "/loop.wav");
        // Two layers on every key, one of them through a low-pass filter.
        std::ofstream(folder + "/bench.sfz")
            << "<region> sample=loop.wav pitch_keycenter=60 tune=3\n"
               "<region> sample=loop.wav pitch_keycenter=60 cutoff=2000 resonance=3 pan=-30\n";
        player = new SfzPlayer(QuietHost);
        effect = player->Effect();
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(Rate));
        Dispatch(effSetBlockSize, 0, Block);
        const std::string path = folder + "/bench.sfz";
        std::vector<char> chunk(1056 + path.size() + 1, 0);
        std::memcpy(chunk.data() + 1056, path.c_str(), path.size());
        Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), chunk.data());
        while (player->Loading())
            std::this_thread::yield();
    }
    ~Setup() {
        Dispatch(effClose);
        std::filesystem::remove_all(folder);
    }
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    void PlayAllKeys() {
        std::vector<VstMidiEvent> notes(128);
        std::vector<char> list(sizeof(VstEvents) + 128 * sizeof(VstEvent*));
        auto* events = reinterpret_cast<VstEvents*>(list.data());
        events->numEvents = 128;
        for (int key = 0; key < 128; ++key) {
            notes[key] = {};
            notes[key].type = kVstMidiType;
            notes[key].byteSize = 24;
            notes[key].midiData[0] = static_cast<char>(0x90);
            notes[key].midiData[1] = static_cast<char>(key);
            notes[key].midiData[2] = 100;
            events->events[key] = reinterpret_cast<VstEvent*>(&notes[key]);
        }
        Dispatch(effProcessEvents, 0, 0, events);
    }
};

void BM_Render4096Frames256Voices(benchmark::State& state) {
    Setup setup;
    setup.PlayAllKeys();
    std::vector<float> left(Block), right(Block);
    float* outputs[2] = {left.data(), right.data()};
    setup.effect->process(setup.effect, nullptr, outputs, Block);
    if (setup.player->StatusLines().back() != "Voices sounding: 256")
        state.SkipWithError("not every voice sounds");
    for (auto _ : state) {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        setup.effect->process(setup.effect, nullptr, outputs, Block);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    // Audio seconds per second of rendering, inverted: the share of a block's duration.
    state.counters["block_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Block / Rate,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Render4096Frames256Voices)->Unit(benchmark::kMillisecond);

} // namespace
