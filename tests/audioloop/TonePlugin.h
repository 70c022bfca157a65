#pragma once

// A test player: renders a sine at the pitch of the highest key held (or a constant level),
// records the events it is handed, and answers "receiveVstMidiEvent" as configured.

#include "platform/vst/Vst2.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

struct TonePluginState {
    // Configuration, any time.
    std::atomic<bool> receivesMidi{true};
    std::atomic<bool> constant{false};
    std::atomic<float> level{0.5f};
    // What the player saw; the events under the mutex.
    std::atomic<int> processCalls{0};
    std::mutex mutex;
    std::vector<std::array<unsigned char, 3>> events;
    std::vector<int> eventsPerCall;
    std::vector<VstInt32> byteSizes;
};

using TonePluginStateProc = TonePluginState* (*)();
