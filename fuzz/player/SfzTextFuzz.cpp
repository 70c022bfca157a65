// The player's reading of .sfz text, its samples and its rendering. The fuzzed text names sample
// files in a scratch folder made once: valid ones in several formats and damaged ones.

#include "player/InstrumentLoader.h"
#include "player/SampleCache.h"
#include "player/SfzText.h"
#include "player/Synth.h"

#include <sndfile.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes a sine at half of full scale, looped from a quarter to half of its length if asked: 3000
// frames loop from 750 to 1500, a single frame from 0 to 0. If the format cannot be opened for
// writing, no file is made and the caller is not told.
void WriteSound(const std::string& path, int format, int channels, int frames, bool loop) {
    SF_INFO info = {};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return;
    if (loop) {
        SF_INSTRUMENT instrument = {};
        instrument.loop_count = 1;
        instrument.loops[0].mode = SF_LOOP_FORWARD;
        instrument.loops[0].start = static_cast<unsigned>(frames / 4);
        instrument.loops[0].end = static_cast<unsigned>(frames / 2);
        // Set before any audio is written, since the loop may go into the header ahead of the
        // samples.
        sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument);
    }
    // Counted in samples, not frames: sf_writef_float takes a frame count and reads that many
    // times the channel count from here.
    std::vector<float> data(static_cast<std::size_t>(frames * channels));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    sf_writef_float(file, data.data(), frames);
    sf_close(file);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Samples {
    Samples() {
        std::string pattern = (fs::temp_directory_path() / "zumar-fuzz-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        const std::string f = folder + "/";
        WriteSound(f + "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 2000, false);
        WriteSound(f + "b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 3000, true);
        WriteSound(f + "c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 2500, false);
        WriteSound(f + "d.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 4000, false);
        WriteSound(f + "e.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4, 1000, true);
        WriteSound(f + "f.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_U8, 1, 1500, true);
        WriteSound(f + "tiny.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1, true);
        // A FLAC header claiming 2^35 frames, a file cut short, no frames, no sound at all.
        std::string flac = ReadAll(f + "c.flac");
        // In a FLAC header byte 21 shares the low bits of the sample size with the top four bits
        // of the 36-bit frame count, so 0x08 sets bit 35 alone. The size check covers a c.flac
        // that could not be written, which reads as an empty string.
        if (flac.size() > 26)
            flac[21] = static_cast<char>(flac[21] | 0x08);
        WriteAll(f + "lie.flac", flac);
        const std::string wav = ReadAll(f + "b.wav");
        // The header still announces 3000 frames, but about two thirds of the data are gone.
        WriteAll(f + "cut.wav", wav.substr(0, wav.size() / 3));
        WriteSound(f + "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 0, false);
        // The length is given because the text holds zero bytes: without it the string would end
        // after five bytes.
        WriteAll(f + "junk.wav", std::string("RIFF\x10\0\0\0WAVEfmt junk that is no sound", 37));
        // Opening a pipe that has no writer blocks, so a loader that opened this one like a plain
        // file would hang the run.
        mkfifo((f + "pipe.wav").c_str(), 0600);
        fs::create_directory(f + "dir.wav");
        // Settled files, so that the cache keeps them from one input to the next.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                fs::last_write_time(entry.path(),
                                    fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    // Runs at process exit, as the one object is static. The error code keeps a failed removal
    // from throwing out of a destructor.
    ~Samples() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::string folder;
    // Shared by all inputs, and outlives every instrument built from it.
    SampleCache cache;
};

// Notes across the keyboard at several velocities and channels, then releases, the pedal and
// the controllers the synth knows, over a few blocks.
void Play(Synth& synth) {
    std::vector<VstMidiEvent> notes;
    auto add = [&](int status, int data1, int data2, int frame) {
        VstMidiEvent event = {};
        event.type = kVstMidiType;
        event.byteSize = sizeof event;
        event.deltaFrames = frame;
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        notes.push_back(event);
    };
    std::vector<float> left(512), right(512);
    for (int block = 0; block < 4; ++block) {
        notes.clear();
        // Every ninth key from the block's number: block 1 plays 1, 10, up to 127 on channel 1.
        // The velocity stays within 1 to 127 (key 10 gives 117), because a note-on with velocity 0
        // means a release. The key also serves as the frame offset, which keeps it inside the
        // 512-frame block.
        for (int key = block; key < 128; key += 9)
            add(block < 2 ? 0x90 | (key % 3) : 0x80 | (key % 3), key, 1 + (key * 37) % 127,
                key % 512);
        // Controller 64 is the sustain pedal, down in block 1 and up in the others; controller 120
        // below cuts all sound. Both go to channel 0 only.
        add(0xB0, 64, block == 1 ? 127 : 0, 100);
        if (block == 3)
            add(0xB0, 120, 0, 300);
        // Taken only once notes is complete, since a push_back may move the events and leave
        // earlier pointers dangling.
        std::vector<VstEvent*> pointers;
        for (VstMidiEvent& event : notes)
            pointers.push_back(reinterpret_cast<VstEvent*>(&event));
        // VstEvents ends in a short pointer array that is meant to run past its declared size, so
        // the buffer adds room for every pointer. It and notes stay alive until Render returns.
        std::vector<char> list(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*));
        auto* events = reinterpret_cast<VstEvents*>(list.data());
        events->numEvents = static_cast<VstInt32>(pointers.size());
        std::copy(pointers.begin(), pointers.end(), events->events);
        synth.QueueEvents(events);
        synth.Render(left.data(), right.data(), static_cast<int>(left.size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Samples samples;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const SfzRegionText& region : ScanSfzText(text).regions)
        for (const auto& [name, value] : region.opcodes) {
            // Each value goes through both parsers whatever its opcode, so note names meet the
            // number parser and the reverse; the results are not needed.
            ParseNote(value);
            ParseNumber(value);
        }
    // Declared before the synth so that it is destroyed after it: the synth is given only a raw
    // pointer.
    const std::unique_ptr<Instrument> instrument =
        BuildInstrument(text, samples.folder + "/", samples.cache);
    auto synth = std::make_unique<Synth>();
    synth->SetInstrument(instrument.get());
    Play(*synth);
    return 0;
}
