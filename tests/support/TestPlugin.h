#pragma once

// What the test player plug-ins share: their exports, their effect and an answer to the host.

#include "platform/vst/Vst2.h"

#include <cstring>

// Marks a function the host looks up in the module; the modules build with hidden symbols.
#define TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// Sets `effect` up as a player with two outputs that answers through the given functions.
inline AEffect* OpenTestEffect(AEffect& effect, AEffectDispatcherProc dispatcher,
                               AEffectProcessProc process) {
    effect = {};
    effect.magic = kEffectMagic;
    effect.dispatcher = dispatcher;
    effect.process = process;
    effect.uniqueID = VstFourCC("rsfz");
    effect.numOutputs = 2;
    return &effect;
}

// Whether an effCanDo call asks if the player takes MIDI events.
inline bool AsksForMidiEvents(const void* ptr) {
    return ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0;
}
