#pragma once

// A test player that throws from the call it is told to, and counts the calls it gets after
// that. Safe to call from several threads.

#include "platform/vst/Vst2.h"

#include <atomic>

enum ThrowingPluginCall : int {
    ThrowNowhere = -1,
    ThrowInMain = -2,
    ThrowInProcess = -3,
    // Any other value: the dispatcher opcode that throws.
};

struct ThrowingPluginState {
    // Configuration, any time.
    std::atomic<int> throwIn{ThrowNowhere};
    // Throws an int instead of a standard exception.
    std::atomic<bool> throwsInt{false};
    // What the player saw.
    std::atomic<bool> thrown{false};
    std::atomic<int> callsAfterThrow{0};
    std::atomic<int> processCalls{0};
};

using ThrowingPluginStateProc = ThrowingPluginState* (*)();
