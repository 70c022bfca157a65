/*
 * Drives one player from two threads at once, as a host does, so that loads, renders and idle
 * calls overlap. The audio thread sends notes and renders block after block, while the test's own
 * thread hands over instrument paths as chunks and makes the idle calls. They share the effect and
 * two atomics: a stop flag and a block count that paces the loads. The player is opened before the
 * audio thread starts and closed after it has joined.
 */
#include "player/SfzPlayer.h"
#include "tests/player/PlayerFixture.h"
#include "tests/support/Polling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

VstIntPtr QuietHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

// Instruments are loaded and swapped while the audio thread renders notes of them, and the player
// is closed while a load may still run.
TEST(PlayerThreadTest, LoadingWhileRenderingIsClean) {
    ScratchFolder folder;
    WriteWave(folder.Path() + "/a.wav",
              {.frequency = 220.0, .seconds = 0.5, .loopStart = 0, .loopEnd = 21999});
    WriteWave(folder.Path() + "/b.wav", {.frequency = 330.0, .seconds = 0.3});
    const std::string paths[] = {
        folder.Write("a.sfz", "<region> sample=a.wav ampeg_release=0.5\n"),
        folder.Write("b.sfz", "<group> loop_mode=one_shot <region> sample=b.wav lokey=0 hikey=127\n"
                              "<region> sample=missing.wav\n"),
        "C:?.sfz",
    };
    auto* player = new SfzPlayer(QuietHost);
    AEffect* effect = player->Effect();
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(TestBlock), right(TestBlock);
        float* outputs[2] = {left.data(), right.data()};
        VstMidiEvent notes[2] = {};
        VstEvents* list = reinterpret_cast<VstEvents*>(new char[VstEventsBytes(2)]);
        for (int n = 0; !done.load(); ++n) {
            for (int i = 0; i < 2; ++i) {
                notes[i].type = kVstMidiType;
                notes[i].byteSize = 24;
                notes[i].midiData[0] = static_cast<char>(i == 0 ? 0x90 : 0x80);
                // Block n starts key 40 + n % 40 and releases the key three steps ahead, so a key
                // is held for 37 blocks: 43 starts at block 3 and ends at block 40.
                notes[i].midiData[1] = static_cast<char>(40 + (n + i * 3) % 40);
                notes[i].midiData[2] = 100;
                list->events[i] = reinterpret_cast<VstEvent*>(&notes[i]);
            }
            list->numEvents = 2;
            if (effect->dispatcher(effect, effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent"),
                                   0.0f))
                effect->dispatcher(effect, effProcessEvents, 0, 0, list, 0.0f);
            // process adds to its outputs, so what the last block left has to go first.
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            effect->process(effect, nullptr, outputs, TestBlock);
            blocks.fetch_add(1);
        }
        delete[] reinterpret_cast<char*>(list);
    });

    auto load = [&](const std::string& path) {
        // The path sits at byte 1056 and keeps its null: ten characters make a chunk of 1067
        // bytes.
        std::vector<char> chunk(1056 + path.size() + 1, 0);
        std::memcpy(chunk.data() + 1056, path.c_str(), path.size() + 1);
        effect->dispatcher(effect, effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()),
                           chunk.data(), 0.0f);
    };
    for (int round = 0; round < 30; ++round) {
        load(paths[round % 3]);
        // Every other load is let finish and taken over; the others are overtaken by the next.
        if (round % 2 == 1) {
            // EXPECT, not ASSERT: returning early would destroy a joinable std::thread, which
            // terminates the program.
            EXPECT_TRUE(WaitUntil(
                [&] { return effect->dispatcher(effect, effIdle, 0, 0, nullptr, 0.0f) == 0; }));
        }
        // One block may already be under way when the count is read; the second then runs wholly
        // after the load call.
        const int seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
        effect->dispatcher(effect, effIdle, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
    }
    load(paths[0]);
    done = true;
    audio.join();
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

} // namespace
