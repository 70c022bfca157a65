#pragma once

// Writes small SoundFont 2 banks for the tests: presets, instruments, zones with generators,
// samples with their data, and hooks to damage any chunk.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct GenSpec {
    uint16_t Oper = 0;
    uint16_t Amount = 0;
};
GenSpec Gen(int oper, int amount);          // a signed amount
GenSpec Range(int oper, int low, int high); // keyRange and velRange

struct ZoneSpec {
    std::vector<GenSpec> Gens;
    std::optional<uint16_t> GenIndex = std::nullopt; // damage: the bag's generator index as stored
};

struct PresetSpec {
    std::string Name;
    uint16_t Preset = 0;
    uint16_t Bank = 0;
    std::vector<ZoneSpec> Zones;
    std::optional<uint16_t> BagIndex = std::nullopt; // damage: the header's bag index as stored
};

struct InstrumentSpec {
    std::string Name;
    std::vector<ZoneSpec> Zones;
    std::optional<uint16_t> BagIndex = std::nullopt;
};

struct SampleSpec {
    std::string Name;
    std::vector<int16_t> Data;
    int32_t LoopStart = 0; // frames from the sample's start
    int32_t LoopEnd = 0;
    int32_t Rate = 44100;
    uint8_t Pitch = 60;
    int8_t Correction = 0;
    uint16_t Link = 0;
    uint16_t Type = 1;
    std::optional<int32_t> Start = std::nullopt; // absolute frame overrides, for damaged headers
    std::optional<int32_t> End = std::nullopt;
};

SampleSpec MonoSample(const std::string& name, std::vector<int16_t> data);

// A ramp of count frames starting at first, so every frame of a sample is recognisable.
std::vector<int16_t> Ramp(int count, int first);

class BankBuilder {
public:
    uint16_t Major = 2;
    uint16_t Minor = 1;
    std::vector<std::pair<std::string, std::string>> Info;   // INFO texts after "ifil"
    std::optional<std::pair<uint16_t, uint16_t>> RomVersion; // an "iver" chunk after the texts
    int PdtaDepth = 0;           // LIST chunks wrapped around the "pdta" list
    size_t ExtraSampleBytes = 0; // zero bytes after the samples in "smpl"
    std::vector<PresetSpec> Presets;
    std::vector<InstrumentSpec> Instruments;
    std::vector<SampleSpec> Samples;

    // Damage: the data of a chunk by its code, and the size a chunk's header claims.
    std::map<std::string, std::string> ReplaceData;
    std::map<std::string, uint32_t> ClaimedSize;

    std::string Build() const;
    void Write(const std::string& path) const;
    // Absolute start frame of sample i in the "smpl" data.
    int32_t SampleStart(size_t i) const;
};
