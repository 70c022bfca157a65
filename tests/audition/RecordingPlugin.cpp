/*
 * Acts as a plug-in that a test can question afterwards: its entry asks the host two things and
 * hands over an effect, and from then on every dispatcher call is written to a list as one line of
 * text. All of it works on one static state, which the test reaches through the exported getter to
 * set the answers and to read the calls. Nothing here empties that list, so it grows for as long
 * as the library stays loaded.
 */
#include "tests/audition/RecordingPlugin.h"
#include "tests/support/TestPlugin.h"

#include <cstdio>

namespace {

RecordingPluginState state;

const char* OpcodeName(VstInt32 opcode) {
    switch (opcode) {
    case effOpen:
        return "effOpen";
    case effClose:
        return "effClose";
    case effSetProgram:
        return "effSetProgram";
    case effSetSampleRate:
        return "effSetSampleRate";
    case effSetBlockSize:
        return "effSetBlockSize";
    case effMainsChanged:
        return "effMainsChanged";
    case effEditOpen:
        return "effEditOpen";
    case effEditClose:
        return "effEditClose";
    case effEditIdle:
        return "effEditIdle";
    case effEditTop:
        return "effEditTop";
    case effIdentify:
        return "effIdentify";
    case effGetChunk:
        return "effGetChunk";
    case effSetChunk:
        return "effSetChunk";
    case effProcessEvents:
        return "effProcessEvents";
    case effCanDo:
        return "effCanDo";
    case effIdle:
        return "effIdle";
    default:
        return "other";
    }
}

bool PtrShown(VstInt32 opcode) {
    return opcode == effEditOpen || opcode == effEditTop || opcode == effEditIdle;
}

VstIntPtr Dispatcher(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt) {
    // Arguments that are zero add no field: effSetBlockSize with value 512 gives "effSetBlockSize
    // v=512", a bare effOpen just "effOpen".
    std::string call = OpcodeName(opcode);
    char field[64];
    if (index) {
        std::snprintf(field, sizeof field, " i=%d", index);
        call += field;
    }
    if (value) {
        std::snprintf(field, sizeof field, " v=%ld", static_cast<long>(value));
        call += field;
    }
    if (PtrShown(opcode) && ptr) {
        std::snprintf(field, sizeof field, " p=%p", ptr);
        call += field;
    }
    if (opt != 0.0f) {
        std::snprintf(field, sizeof field, " o=%g", static_cast<double>(opt));
        call += field;
    }
    state.calls.push_back(call);
    switch (opcode) {
    case effIdentify:
        return state.identifyAnswer;
    case effGetChunk:
        // The host gets a pointer into this vector, not a copy, so it holds only until the next
        // effGetChunk refills it.
        state.chunk.assign(static_cast<std::size_t>(state.chunkSize), 0xAB);
        *static_cast<void**>(ptr) = state.chunk.data();
        return state.chunkSize;
    case effSetChunk: {
        auto* bytes = static_cast<unsigned char*>(ptr);
        state.setChunk.assign(bytes, bytes + value);
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace

TEST_PLUGIN_EXPORT RecordingPluginState* RecordingPluginGetState() {
    return &state;
}

TEST_PLUGIN_EXPORT AEffect* RecordingPluginMain(audioMasterCallback host) __asm__("main");

AEffect* RecordingPluginMain(audioMasterCallback host) {
    state.calls.push_back("main");
    state.host = host;
    state.versionDuringMain = host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f);
    state.sampleRateDuringMain = host(nullptr, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f);
    if (state.nullEffect)
        return nullptr;
    OpenTestEffect(state.effect, Dispatcher, nullptr);
    // Written after OpenTestEffect, so that the configured ID is the one the host finds.
    state.effect.uniqueID = state.uniqueID;
    return &state.effect;
}
