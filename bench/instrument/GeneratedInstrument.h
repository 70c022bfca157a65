#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// An instrument as sample libraries write them: a <group> every 16 regions, each region its own
// sample in sub-folders, keys as note names, 10 to 30 opcodes a region, about 313 bytes a region.
// The same size and seed give the same instrument.
struct GeneratedInstrument {
    using Opcodes = std::vector<std::pair<std::string, std::string>>;
    struct Group {
        Opcodes Header;
        std::vector<Opcodes> Regions; // each begins with its sample
    };
    std::vector<Group> Groups;
    std::vector<std::string> Samples; // every region's sample name, in file order

    int RegionCount() const;
    std::string Text() const; // the .sfz file text
    // The opcode names in order of first use, and each region's values by those columns
    // ("" where the region has none), as a grid shows them.
    std::vector<std::string> Columns() const;
    std::vector<std::vector<std::string>> Rows() const;
};

GeneratedInstrument GenerateInstrument(int regions, uint32_t seed = 1);

// A scratch folder that holds an instrument's file and an empty file for each of its samples,
// removed with everything in it when the folder goes.
class InstrumentFolder {
public:
    InstrumentFolder(const GeneratedInstrument& instrument, const std::string& name);
    ~InstrumentFolder();
    InstrumentFolder(const InstrumentFolder&) = delete;
    InstrumentFolder& operator=(const InstrumentFolder&) = delete;

    const std::string& Path() const { return Root; }    // the folder, ending in "/"
    const std::string& File() const { return SfzFile; } // the instrument's .sfz file

private:
    std::string Root;
    std::string SfzFile;
};
