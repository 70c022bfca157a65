#pragma once

#include "platform/core/AtomicFile.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class LogPane;
class RiffSource;
class SfzInstrument;
class SfzParam;
class SfzRegion;
class SfzSample;
class StringList;

// Records of a SoundFont 2 bank's preset, instrument and sample tables, decoded from the file's
// little-endian fields. Each table keeps its terminal record.
struct Sf2PresetHeader {
    std::string Name; // up to the first zero byte, at most 20 characters
    uint16_t Preset = 0;
    uint16_t Bank = 0;
    uint16_t BagIndex = 0;
};

struct Sf2Bag {
    uint16_t GeneratorIndex = 0;
};

struct Sf2GeneratorRecord {
    uint16_t Oper = 0;
    uint16_t Amount = 0; // a signed amount, or low byte and high byte for the range generators
};

struct Sf2InstrumentHeader {
    std::string Name;
    uint16_t BagIndex = 0;
};

// Sample types of a header: the file's values, and two set by the sample pass.
enum Sf2SampleType : uint16_t {
    SampleMono = 1,
    SampleRight = 2,
    SampleLeft = 4,
    SampleLinked = 8,
    SampleStereoRight = 16, // right half of a matched pair: written as a stereo sample
    SampleStereoLeft = 32,  // left half of a matched pair: dropped by the conversion
};

struct Sf2SampleHeader {
    std::string Name;
    int32_t Start = 0;
    int32_t End = 0;
    int32_t StartLoop = 0;
    int32_t EndLoop = 0;
    int32_t SampleRate = 0;
    uint8_t OriginalPitch = 0;
    int8_t PitchCorrection = 0;
    uint16_t SampleLink = 0;
    uint16_t SampleType = 0;
};

// Where each bank's sample data lies, found once and reused by the extractions of one save.
struct SoundfontSampleCache {
    struct Bank {
        bool Found = false;      // the bank was read to its "smpl" chunk
        bool Compressed = false; // version 3: the data is not 16-bit PCM
        uint64_t Offset = 0;     // file offset of the sample data
        uint64_t Size = 0;       // bytes of sample data the file holds
    };
    std::unordered_map<std::string, Bank> Banks;
};

// Extracts the samples of one save without waiting on each file's flush to disk in turn: every
// WAV file is written and on its way to the disk before Finish puts them all in place. Each
// entry's messages go to the log given with it, as a lone extraction would give them.
class SampleExtraction {
public:
    // Extracts entry on a fresh reader; its file takes its name by Finish at the latest.
    void Extract(SfzSample& entry, LogPane& log);
    // Puts every file written in place; an entry stops waiting once its file is there.
    void Finish();

private:
    static constexpr size_t MaxOpenFiles = 256; // temporary files held open at once

    SoundfontSampleCache Cache;
    AtomicFileBatch Files;
    std::vector<std::pair<SfzSample*, LogPane*>> Written; // one per file in the batch
};

// Reads one SoundFont 2 bank for one operation: list its presets, convert a preset into an
// instrument, or fetch a range of its sample data. Every message is appended to the log.
class SfzSoundfont {
public:
    enum Mode { Convert = 0, SampleBytes = 1, List = 2 };

    SfzSoundfont() = default;
    SfzSoundfont(const SfzSoundfont&) = delete;
    SfzSoundfont& operator=(const SfzSoundfont&) = delete;

    // mode Convert: reads the bank's texts and tables, then converts every preset named
    // presetName (exact match) into target.
    // mode SampleBytes: copies byteCount bytes from offset bytes into the "smpl" data into
    // buffer, never beyond the "smpl" chunk.
    // mode List: replaces the contents of list with the preset names in bank/preset order.
    // A file that is not a RIFF "sfbk" form, or cannot be opened, changes nothing (the list is
    // emptied all the same).
    void ReadSoundfont(const std::string& path, const std::string& presetName,
                       SfzInstrument* target, StringList* list, LogPane* log, void* buffer,
                       int32_t byteCount, int64_t offset, int mode);
    // The same on bytes at hand; path is the bank's name for what the conversion records.
    void ReadSoundfont(RiffSource& source, const std::string& path, const std::string& presetName,
                       SfzInstrument* target, StringList* list, LogPane* log, void* buffer,
                       int32_t byteCount, int64_t offset, int mode);

    // Writes the WAV file of a pending sample entry into the current directory under the last
    // component of its name. The entry stops waiting once the file is written; refused and
    // failed samples stay pending and are reported in the log. With a batch, the file is only
    // added to it and the entry keeps waiting. True when the file was written or added.
    bool ExtractSample(SfzSample& entry, LogPane* log, SoundfontSampleCache* cache = nullptr,
                       AtomicFileBatch* batch = nullptr);

    // Conversion of preset presetIndex into target: comment, name, sample entries, regions.
    void ConvertPreset(int32_t presetIndex, const std::string& presetName, const std::string& path,
                       SfzInstrument& target);
    // One generator applied to a scratch region at a level (30, 20, 10 or 5); number -1 is the
    // sample's original pitch. amount is the generator's 16 bits as stored.
    void ApplyGenerator(SfzRegion& region, int number, int level, uint16_t amount);
    // Finishes an instrument-zone region: its loop, its length, and the preset zone's values.
    void MergePresetZone(SfzRegion& region, SfzRegion& presetZone);
    // Moves the sample entries and the active regions of the temporary document into target.
    void TransferRegions(SfzInstrument& temporary, SfzInstrument& target);
    // Copies one opcode of a converted region into target, translating "sf2" pseudo-opcodes
    // into SFZ opcodes and units.
    static void ConvertOpcode(SfzParam& opcode, SfzRegion& source, SfzRegion& target);

    // The preset names in listing order: by bank × 256 + preset, file order among equals.
    std::vector<std::string> PresetNamesInOrder() const;

    // The name's characters that are safe in a file name, then ".wav".
    static std::string MakeWavName(const std::string& name);
    // base × 2^(amount / divisor), rounded to a short decimal within one percent.
    static float NiceValue(float base, float divisor, float amount);

    std::vector<Sf2PresetHeader> PresetHeaders;
    std::vector<Sf2Bag> PresetBags;
    std::vector<Sf2GeneratorRecord> PresetGenerators;
    std::vector<Sf2InstrumentHeader> InstrumentHeaders;
    std::vector<Sf2Bag> InstrumentBags;
    std::vector<Sf2GeneratorRecord> InstrumentGenerators;
    std::vector<Sf2SampleHeader> SampleHeaders;

    // Whole records minus the terminal one, never below 0.
    int32_t PresetCount = 0;
    int32_t PresetBagCount = 0;
    int32_t PresetGeneratorCount = 0;
    int32_t InstrumentCount = 0;
    int32_t InstrumentBagCount = 0;
    int32_t InstrumentGeneratorCount = 0;
    int32_t SampleCount = 0;

    // Per counted sample header: 0 unused, 1 used, 3 used by a looping region without loop
    // offsets (its WAV file carries the loop).
    std::vector<int32_t> Usage;

    std::string BankName;
    std::string InfoText; // lines ending in CR LF

    // The "ifil" version; 0.0 when the bank has none. Version 3 banks hold compressed samples.
    uint16_t VersionMajor = 0;
    uint16_t VersionMinor = 0;
    // Mode SampleBytes: the bank's sample data is not 16-bit PCM, nothing was read.
    bool CompressedSamples = false;

private:
    static constexpr int LocateSamples = 3; // walk to the "smpl" chunk and note where it lies

    bool Walk(RiffSource& source, LogPane* log, void* buffer, int32_t byteCount, int64_t offset,
              int mode);
    void Finish(const std::string& path, const std::string& presetName, SfzInstrument* target,
                StringList* list, int mode);
    void HandleChunk(int chunk, const std::vector<unsigned char>& data, int mode);
    void SamplePass();
    void ListPresets(StringList& list) const;
    void ConvertMatchingPresets(const std::string& path, const std::string& presetName,
                                SfzInstrument& target);
    void WalkInstrument(int32_t instrument, SfzRegion& presetZone);
    void AddSampleEntries(SfzInstrument& temporary, const std::string& path);
    // The WAV name of a header, unique among the headers converted by this reader.
    const std::string& WavNameFor(int32_t header);
    void Damaged(const std::string& name);

    LogPane* CurrentLog = nullptr;
    SfzRegion* ScratchTail = nullptr; // last region of the temporary document's chain
    std::unordered_map<int32_t, std::string> WavNames;
    std::unordered_set<std::string> TakenWavNames;
    // Where the last walk found the "smpl" chunk.
    bool SamplesFound = false;
    uint64_t SamplesOffset = 0;
    uint64_t SamplesSize = 0;
};
