/*
 * Translates between SoundFont generator numbers and names through one table indexed by the
 * number. The conversion uses the names, prefixed, as opcodes for generators that it stores
 * unchanged.
 */
#include "soundfont/Sf2Generators.h"

#include <cctype>

// Numbers without a name hold a placeholder such as "14.", which keeps the later names at their
// own index.
const std::array<std::string_view, Sf2GeneratorCount> Sf2GeneratorNames = {
    "startAddrsOffset",
    "endAddrsOffset",
    "startloopAddrsOffset",
    "endloopAddrsOffset",
    "startAddrsCoarseOffset",
    "modLfoToPitch",
    "vibLfoToPitch",
    "modEnvToPitch",
    "initialFilterFc",
    "initialFilterQ",
    "modLfoToFilterFc",
    "modEnvToFilterFc",
    "endAddrsCoarseOffset",
    "modLfoToVolume",
    "14.",
    "chorusEffectsSend",
    "reverbEffectsSend",
    "pan",
    "18.",
    "19.",
    "20.",
    "delayModLFO",
    "freqModLFO",
    "delayVibLFO",
    "freqVibLFO",
    "delayModEnv",
    "attackModEnv",
    "holdModEnv",
    "decayModEnv",
    "sustainModEnv",
    "releaseModEnv",
    "keynumToModEnvHold",
    "keynumToModEnvDecay",
    "delayVolEnv",
    "attackVolEnv",
    "holdVolEnv",
    "decayVolEnv",
    "sustainVolEnv",
    "releaseVolEnv",
    "keynumToVolEnvHold",
    "keynumToVolEnvDecay",
    "instrument",
    "42.",
    "keyRange",
    "velRange",
    "startloopAddrsCoarseOffset",
    "keynum",
    "velocity",
    "initialAttenuation",
    "49.",
    "endloopAddrsCoarseOffset",
    "coarseTune",
    "fineTune",
    "sampleId",
    "sampleModes",
    "55.",
    "scaleTuning",
    "exclusiveClass",
    "overridingRootKey",
    "EOF",
};

std::string Sf2PseudoOpcode(int generator) {
    if (generator < 0 || generator >= Sf2GeneratorCount)
        return "";
    // The name is copied because the table is constant; 17 gives "sf2Pan". The cast to unsigned
    // char keeps the argument within the range toupper accepts.
    std::string name(Sf2GeneratorNames[generator]);
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return "sf2" + name;
}

// Takes the bare name, so "pan" gives 17 but "sf2Pan" gives -1. The end marker is tested first, so
// "EOF" itself also gives -1.
int Sf2GeneratorNumber(std::string_view name) {
    for (int i = 0; i < Sf2GeneratorCount; ++i) {
        if (Sf2GeneratorNames[i] == "EOF")
            break;
        if (Sf2GeneratorNames[i] == name)
            return i;
    }
    return -1;
}
