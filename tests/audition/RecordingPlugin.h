#pragma once

// A test plug-in that records every dispatcher call and answers as configured.

#include "platform/vst/Vst2.h"

#include <string>
#include <vector>

struct RecordingPluginState {
    // Configuration, set by the test before the host loads the plug-in.
    VstInt32 uniqueID = VstFourCC("rsfz");
    VstIntPtr identifyAnswer = VstFourCC("NvEf");
    bool nullEffect = false;
    int chunkSize = 2000;
    // What the plug-in saw.
    std::vector<std::string> calls;
    std::vector<unsigned char> setChunk;
    VstIntPtr sampleRateDuringMain = -1;
    VstIntPtr versionDuringMain = -1;
    audioMasterCallback host = nullptr;
    AEffect effect = {};
    std::vector<unsigned char> chunk;
};

using RecordingPluginStateProc = RecordingPluginState* (*)();
