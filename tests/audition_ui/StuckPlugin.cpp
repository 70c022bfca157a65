// A test player whose render call does not return while it is held, so that the audio thread's
// body cannot end.

#include "tests/support/TestPlugin.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

AEffect effect;
// Starts true, so the first render call blocks without any setup.
std::atomic<bool> held{true};
std::atomic<bool> rendering{false};
std::atomic<bool> closed{false};

VstIntPtr Dispatcher(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == effIdentify)
        return VstFourCC("NvEf");
    if (opcode == effClose)
        closed = true;
    return 0;
}

// Sets the flag before waiting, so a test that sees it knows the audio thread is inside this call.
// The output buffers are left unwritten.
void Process(AEffect*, float**, float**, VstInt32) {
    rendering = true;
    while (held.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

TEST_PLUGIN_EXPORT void StuckPluginRelease() {
    held = false;
}
TEST_PLUGIN_EXPORT bool StuckPluginRendering() {
    return rendering.load();
}
TEST_PLUGIN_EXPORT bool StuckPluginClosed() {
    return closed.load();
}

TEST_PLUGIN_EXPORT AEffect* StuckPluginMain(audioMasterCallback host) __asm__("main");

AEffect* StuckPluginMain(audioMasterCallback) {
    return OpenTestEffect(effect, Dispatcher, Process);
}
