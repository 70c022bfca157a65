/*
 * Stands in for a player library, with one static state shared by the dispatcher, the renderer and
 * the test that fetches it through the exported getter. Event lists are recorded and folded into a
 * key table, and its highest held key sets the pitch that later process calls render. Process
 * reads that key without the mutex, so events have to arrive between blocks.
 */
#include "tests/audioloop/TonePlugin.h"
#include "tests/support/TestPlugin.h"

#include <cmath>

namespace {

TonePluginState state;
AEffect effect;
int heldKey = -1;
bool keys[128];
double phase = 0.0;

int HighestKey() {
    for (int k = 127; k >= 0; --k)
        if (keys[k])
            return k;
    return -1;
}

void Receive(const VstEvents& list) {
    std::lock_guard lock(state.mutex);
    state.eventsPerCall.push_back(list.numEvents);
    for (int i = 0; i < list.numEvents; ++i) {
        const auto& e = *reinterpret_cast<const VstMidiEvent*>(list.events[i]);
        auto status = static_cast<unsigned char>(e.midiData[0]);
        auto key = static_cast<unsigned char>(e.midiData[1]);
        auto velocity = static_cast<unsigned char>(e.midiData[2]);
        state.events.push_back({status, key, velocity});
        state.byteSizes.push_back(e.byteSize);
        // A note-on with velocity 0 releases the key, as MIDI defines it.
        if (status == 0x90 && velocity > 0)
            keys[key & 0x7F] = true;
        else if (status == 0x80 || status == 0x90)
            keys[key & 0x7F] = false;
    }
    heldKey = HighestKey();
}

VstIntPtr Dispatcher(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
    switch (opcode) {
    case effIdentify:
        return VstFourCC("NvEf");
    case effCanDo:
        return AsksForMidiEvents(ptr) && state.receivesMidi.load();
    case effProcessEvents:
        Receive(*static_cast<const VstEvents*>(ptr));
        return 1;
    default:
        return 0;
    }
}

void Process(AEffect*, float**, float** outputs, VstInt32 frames) {
    state.processCalls++;
    float level = state.level.load();
    // Cycles per frame: key 76 gives 440 * 2^(7/12) = 659.26 Hz, about 0.01495.
    double step = heldKey < 0 ? 0.0 : 440.0 * std::pow(2.0, (heldKey - 69) / 12.0) / 44100.0;
    for (VstInt32 i = 0; i < frames; ++i) {
        float x = 0.0f;
        if (state.constant.load(std::memory_order_relaxed)) {
            x = level;
        } else if (heldKey >= 0) {
            x = level * static_cast<float>(std::sin(2.0 * M_PI * phase));
            phase += step;
            phase -= std::floor(phase);
        }
        // Adds to the buffers, so the caller clears them beforehand.
        outputs[0][i] += x;
        outputs[1][i] += x;
    }
}

} // namespace

TEST_PLUGIN_EXPORT TonePluginState* TonePluginGetState() {
    return &state;
}

// The label exports the function under the symbol "main", a name C++ reserves for the program's
// own entry function.
TEST_PLUGIN_EXPORT AEffect* TonePluginMain(audioMasterCallback host) __asm__("main");

AEffect* TonePluginMain(audioMasterCallback) {
    return OpenTestEffect(effect, Dispatcher, Process);
}
