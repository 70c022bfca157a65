// Rendering one host block of 4096 frames with 256 sounding voices. The block lasts 92.9 ms at
// 44100 Hz; "block_share" is the part of it that rendering takes (the goal: under 0.25). The
// modulated case renders the same voices through fluidsynth in the same run: the goal is to be no
// slower. Loading times a text whose wide <global> every region inherits.

#include "player/InstrumentLoader.h"
#include "player/SfzPlayer.h"
#include "soundfont/Sf2Generators.h"
#include "tests/soundfont/BankBuilder.h"

#include <benchmark/benchmark.h>
#include <fluidsynth.h>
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

// Times the SFZ player and fluidsynth on equivalent voices, then times building an instrument from
// text alone. A player case writes its samples and text to a fresh folder, loads them through the
// VST dispatcher as a host would, strikes all 128 keys and renders. The fluidsynth case turns the
// same sine and matching settings into a bank and renders that. Both render one block untimed and
// check for 256 voices before timing starts, so that note starts stay out of the figures and a
// case with missing voices reports an error instead of looking fast.
constexpr int Rate = 44100;
constexpr int Block = 4096;

VstIntPtr QuietHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

// The data of a one-second sine, which loops seamlessly.
std::vector<float> Sine() {
    std::vector<float> data(Rate);
    // 441 Hz at 44100 Hz is 100 frames a cycle, so the second holds 441 whole cycles and frame
    // 44100 would equal frame 0.
    for (int i = 0; i < Rate; ++i)
        data[i] = 0.1f * static_cast<float>(std::sin(2 * M_PI * 441.0 * i / Rate));
    return data;
}

// A looped sine, so that every voice sounds for as long as it is held.
void WriteSample(const std::string& path, int channels = 2) {
    SF_INFO info = {};
    info.samplerate = Rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // The loop is handed over before the frames, because libsndfile puts it in the header ahead of
    // the data. It spans the whole second.
    SF_INSTRUMENT instrument = {};
    instrument.loop_count = 1;
    instrument.loops[0].mode = SF_LOOP_FORWARD;
    instrument.loops[0].start = 0;
    instrument.loops[0].end = Rate;
    sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument);
    const std::vector<float> sine = Sine();
    // Interleaved frames: with two channels a value v becomes v, v. The write below counts frames,
    // so it takes Rate and not the size of data, which is Rate times channels.
    std::vector<float> data;
    for (float value : sine)
        data.insert(data.end(), static_cast<std::size_t>(channels), value);
    sf_writef_float(file, data.data(), Rate);
    sf_close(file);
}

// mkdtemp replaces the X's in place, hence the writable string. Removing the folder is left to the
// caller.
std::string MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zumar-bench-XXXXXX").string();
    return mkdtemp(pattern.data());
}

// Two layers on every key, one of them through a low-pass filter.
const char* const PlainText =
    "<region> sample=loop.wav pitch_keycenter=60 tune=3\n"
    "<region> sample=loop.wav pitch_keycenter=60 cutoff=2000 resonance=3 pan=-30\n";

// Two layers on every key, both filtered, the filter's and the amplifier's envelopes in their
// decays, the pitch LFO moving.
const char* const ModulatedText =
    "<global> sample=mono.wav pitch_keycenter=60 ampeg_attack=0.001 ampeg_decay=20 "
    "ampeg_sustain=50 ampeg_release=1 cutoff=2000 resonance=3 fileg_depth=2400 fileg_decay=20 "
    "fileg_sustain=0 pitchlfo_freq=5 pitchlfo_depth=20\n"
    "<region> tune=3\n<region> pan=-30\n";

struct Setup {
    std::string folder;
    SfzPlayer* player = nullptr;
    AEffect* effect = nullptr;

    explicit Setup(const char* text) {
        folder = MakeFolder();
        // Both samples are written whichever text is used: PlainText names the stereo loop.wav,
        // ModulatedText the mono one.
        WriteSample(folder + "/loop.wav");
        WriteSample(folder + "/mono.wav", 1);
        std::ofstream(folder + "/bench.sfz") << text;
        player = new SfzPlayer(QuietHost);
        effect = player->Effect();
        Dispatch(effOpen);
        // The rate travels in the float argument and the block size in the integer one; both are
        // set before the instrument is loaded.
        Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(Rate));
        Dispatch(effSetBlockSize, 0, Block);
        const std::string path = folder + "/bench.sfz";
        // The path starts at byte 1056, after zeros, and the extra byte at the end terminates it.
        std::vector<char> chunk(1056 + path.size() + 1, 0);
        std::memcpy(chunk.data() + 1056, path.c_str(), path.size());
        // Index 1 passes the chunk as a single program rather than a whole bank.
        Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), chunk.data());
        // Loading can go on after the dispatcher returns, so the constructor waits for it; notes
        // sent earlier could find no regions to play.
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
        // VstEvents declares only a short array of event pointers at its end, so the buffer adds
        // room for 128 more behind it.
        std::vector<char> list(sizeof(VstEvents) + 128 * sizeof(VstEvent*));
        auto* events = reinterpret_cast<VstEvents*>(list.data());
        events->numEvents = 128;
        for (int key = 0; key < 128; ++key) {
            // Clearing the event also leaves its frame offset at 0, so all the notes start
            // together at the head of the next block.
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

void RenderBlocks(benchmark::State& state, const char* text) {
    Setup setup(text);
    setup.PlayAllKeys();
    std::vector<float> left(Block), right(Block);
    float* outputs[2] = {left.data(), right.data()};
    // This first block takes in the notes; only then can the status line count 256 voices, two
    // regions on each of 128 keys.
    setup.effect->process(setup.effect, nullptr, outputs, Block);
    if (setup.player->StatusLines().back() != "Voices sounding: 256")
        state.SkipWithError("not every voice sounds");
    for (auto _ : state) {
        // In VST 2 process adds to the output buffers instead of replacing them, so without
        // clearing the sum would grow from block to block.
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
void BM_Render4096Frames256Voices(benchmark::State& state) {
    RenderBlocks(state, PlainText);
}
BENCHMARK(BM_Render4096Frames256Voices)->Unit(benchmark::kMillisecond);

void BM_Render4096Frames256ModulatedVoices(benchmark::State& state) {
    RenderBlocks(state, ModulatedText);
}
BENCHMARK(BM_Render4096Frames256ModulatedVoices)->Unit(benchmark::kMillisecond);

// SoundFont times are 1200 * log2(seconds): 1 s is 0, 20 s is 5186 and 0.001 s is -11959. The
// argument must be above zero.
int Timecents(double seconds) {
    return static_cast<int>(std::lround(1200.0 * std::log2(seconds)));
}

// The modulated voices as a SoundFont: one instrument of two zones over every key.
std::string WriteBank(const std::string& folder) {
    std::vector<int16_t> data;
    for (float value : Sine())
        data.push_back(static_cast<int16_t>(std::lround(value * 32767.0f)));
    SampleSpec sample = MonoSample("sine", data);
    sample.LoopStart = 0;
    sample.LoopEnd = Rate;
    // These mirror the <global> of ModulatedText in SoundFont units, and a change to one needs the
    // same change in the other. The cutoff and the LFO rate are cents above 8.176 Hz (2000 Hz is
    // 9521, 5 Hz is -851), resonance is in tenths of a dB, and the filter envelope's sustain of
    // 1000 is a full drop, as fileg_sustain=0.
    const std::vector<GenSpec> common = {
        Gen(GenAttackVolEnv, Timecents(0.001)),
        Gen(GenDecayVolEnv, Timecents(20)),
        Gen(GenSustainVolEnv, 60), // 6 dB down: 50 %
        Gen(GenReleaseVolEnv, 0),
        Gen(GenInitialFilterFc, static_cast<int>(std::lround(1200.0 * std::log2(2000.0 / 8.176)))),
        Gen(GenInitialFilterQ, 30),
        Gen(GenModEnvToFilterFc, 2400),
        Gen(GenDecayModEnv, Timecents(20)),
        Gen(GenSustainModEnv, 1000),
        Gen(GenVibLfoToPitch, 20),
        Gen(GenFreqVibLfo, static_cast<int>(std::lround(1200.0 * std::log2(5.0 / 8.176)))),
        Gen(GenSampleModes, 1),
        Gen(GenOverridingRootKey, 60),
    };
    InstrumentSpec instrument{"bench", {}};
    // The two zones stand for the two regions: tune=3, and pan=-30 of 100, which is -150 of 500
    // here.
    for (const GenSpec& last : {Gen(GenFineTune, 3), Gen(GenPan, -150)}) {
        ZoneSpec zone{common};
        zone.Gens.push_back(last);
        // The SoundFont format wants the sample id as the last generator of a zone.
        zone.Gens.push_back(Gen(GenSampleId, 0));
        instrument.Zones.push_back(zone);
    }
    BankBuilder bank;
    bank.Samples = {sample};
    bank.Instruments = {instrument};
    bank.Presets = {PresetSpec{"bench", 0, 0, {ZoneSpec{{Gen(GenInstrument, 0)}}}}};
    const std::string path = folder + "/bench.sf2";
    bank.Write(path);
    return path;
}

void BM_FluidSynth4096Frames256ModulatedVoices(benchmark::State& state) {
    const std::string folder = MakeFolder();
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", Rate);
    // Twice the 256 voices needed, so that none is stolen for lack of room.
    fluid_settings_setint(settings, "synth.polyphony", 512);
    // Reverb and chorus are on by default and would add work that the player's case does not have.
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    // The last argument reassigns the channels' presets, so channel 0 plays the bank's only
    // preset.
    if (fluid_synth_sfload(synth, WriteBank(folder).c_str(), 1) == FLUID_FAILED)
        state.SkipWithError("the bank does not load");
    for (int key = 0; key < 128; ++key)
        fluid_synth_noteon(synth, 0, key, 100);
    std::vector<float> left(Block), right(Block);
    fluid_synth_write_float(synth, Block, left.data(), 0, 1, right.data(), 0, 1);
    if (fluid_synth_get_active_voice_count(synth) != 256)
        state.SkipWithError("not every voice sounds");
    for (auto _ : state) {
        // Unlike process, this call overwrites the buffers, so they need no clearing.
        fluid_synth_write_float(synth, Block, left.data(), 0, 1, right.data(), 0, 1);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    state.counters["block_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Block / Rate,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The synth refers to its settings, so it goes first.
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FluidSynth4096Frames256ModulatedVoices)->Unit(benchmark::kMillisecond);

// 181 KB: a <global> of 9,000 opcodes over 3,000 regions.
void BM_LoadWideGlobal(benchmark::State& state) {
    // The opcodes cycle through 128 names, each repeated about 70 times, with values from 0 to 9.
    std::string text = "<global>";
    for (int i = 0; i < 9000; ++i)
        text += " locc" + std::to_string(i % 128) + "=" + std::to_string(i % 10);
    text += "\n";
    for (int i = 0; i < 3000; ++i)
        text += "<region>sample=s.wav\n";
    for (auto _ : state) {
        // The text comes from memory and its folder does not exist, so no sample data is read. The
        // instrument's destruction at the end of each pass is timed too.
        std::unique_ptr<Instrument> instrument = BuildInstrument(text, "/nonexistent-zumar/");
        benchmark::DoNotOptimize(instrument.get());
    }
    state.counters["text_kb"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_LoadWideGlobal)->Unit(benchmark::kMillisecond);

} // namespace
