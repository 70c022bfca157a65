// A test player whose render call does not return while it is held, so that the audio thread's
// body cannot end.

#include "platform/vst/Vst2.h"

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

// Works one way: nothing sets held again, so later render calls return at once.
extern "C" __attribute__((visibility("default"))) void StuckPluginRelease() {
    held = false;
}
extern "C" __attribute__((visibility("default"))) bool StuckPluginRendering() {
    return rendering.load();
}
extern "C" __attribute__((visibility("default"))) bool StuckPluginClosed() {
    return closed.load();
}

extern "C" __attribute__((visibility("default"))) AEffect*
StuckPluginMain(audioMasterCallback host) __asm__("main");

// Resets the effect but not the three flags, which keep their values across a second load.
AEffect* StuckPluginMain(audioMasterCallback) {
    effect = {};
    effect.magic = kEffectMagic;
    effect.dispatcher = Dispatcher;
    effect.process = Process;
    effect.uniqueID = VstFourCC("rsfz");
    effect.numOutputs = 2;
    return &effect;
}
