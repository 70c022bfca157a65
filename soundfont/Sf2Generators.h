#pragma once

#include <array>
#include <string>
#include <string_view>

// SoundFont 2.01 generator numbers used by the conversion.
enum Sf2Generator {
    GenStartAddrsOffset = 0,
    GenEndAddrsOffset = 1,
    GenStartloopAddrsOffset = 2,
    GenEndloopAddrsOffset = 3,
    GenStartAddrsCoarseOffset = 4,
    GenModLfoToPitch = 5,
    GenVibLfoToPitch = 6,
    GenModEnvToPitch = 7,
    GenInitialFilterFc = 8,
    GenInitialFilterQ = 9,
    GenModLfoToFilterFc = 10,
    GenModEnvToFilterFc = 11,
    GenEndAddrsCoarseOffset = 12,
    GenModLfoToVolume = 13,
    GenChorusEffectsSend = 15,
    GenReverbEffectsSend = 16,
    GenPan = 17,
    GenDelayModLfo = 21,
    GenFreqModLfo = 22,
    GenDelayVibLfo = 23,
    GenFreqVibLfo = 24,
    GenDelayModEnv = 25,
    GenAttackModEnv = 26,
    GenHoldModEnv = 27,
    GenDecayModEnv = 28,
    GenSustainModEnv = 29,
    GenReleaseModEnv = 30,
    GenKeynumToModEnvHold = 31,
    GenKeynumToModEnvDecay = 32,
    GenDelayVolEnv = 33,
    GenAttackVolEnv = 34,
    GenHoldVolEnv = 35,
    GenDecayVolEnv = 36,
    GenSustainVolEnv = 37,
    GenReleaseVolEnv = 38,
    GenKeynumToVolEnvHold = 39,
    GenKeynumToVolEnvDecay = 40,
    GenInstrument = 41,
    GenKeyRange = 43,
    GenVelRange = 44,
    GenStartloopAddrsCoarseOffset = 45,
    GenKeynum = 46,
    GenVelocity = 47,
    GenInitialAttenuation = 48,
    GenEndloopAddrsCoarseOffset = 50,
    GenCoarseTune = 51,
    GenFineTune = 52,
    GenSampleId = 53,
    GenSampleModes = 54,
    GenScaleTuning = 56,
    GenExclusiveClass = 57,
    GenOverridingRootKey = 58,
    GenEof = 59,
    // The sample's original pitch, applied by the zone walk at the sampleID generator.
    GenOriginalPitch = -1,
};

inline constexpr int Sf2GeneratorCount = 60;

// Generator names by number; slot 59 "EOF" ends the table.
extern const std::array<std::string_view, Sf2GeneratorCount> Sf2GeneratorNames;

// "sf2" + the generator's name with its first letter in upper case; "" outside the table.
std::string Sf2PseudoOpcode(int generator);
// The generator number of a name of the table (exact match, the search ends at "EOF"); -1 when
// the name is not there.
int Sf2GeneratorNumber(std::string_view name);
