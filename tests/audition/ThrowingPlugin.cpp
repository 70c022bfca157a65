/*
 * Fails on demand: the entry, the dispatcher and the render call each pass their own number to
 * Enter, which throws when it is the configured one and from then on only counts, until thrown is
 * cleared. Process adds 0.25 to channel 0 first, so the block in which it throws is already
 * written.
 */
#include "tests/audition/ThrowingPlugin.h"
#include "tests/support/TestPlugin.h"

#include <stdexcept>

namespace {

ThrowingPluginState state;
AEffect effect;

// Throws when `call` is the configured one; counts every call after a throw.
void Enter(int call) {
    if (state.thrown.load()) {
        state.callsAfterThrow++;
        return;
    }
    if (call != state.throwIn.load())
        return;
    // Set before the throw, since nothing after it runs; the next call then takes the counting
    // branch.
    state.thrown = true;
    if (state.throwsInt.load())
        throw 7;
    throw std::runtime_error("the player gave up");
}

VstIntPtr Dispatcher(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
    Enter(opcode);
    switch (opcode) {
    case effIdentify:
        return VstFourCC("NvEf");
    case effCanDo:
        return AsksForMidiEvents(ptr);
    default:
        return 0;
    }
}

void Process(AEffect*, float**, float** outputs, VstInt32 frames) {
    state.processCalls++;
    for (VstInt32 i = 0; i < frames; ++i)
        outputs[0][i] += 0.25f;
    Enter(ThrowInProcess);
}

} // namespace

TEST_PLUGIN_EXPORT ThrowingPluginState* ThrowingPluginGetState() {
    return &state;
}

TEST_PLUGIN_EXPORT AEffect* ThrowingPluginMain(audioMasterCallback host) __asm__("main");

AEffect* ThrowingPluginMain(audioMasterCallback) {
    Enter(ThrowInMain);
    return OpenTestEffect(effect, Dispatcher, Process);
}
