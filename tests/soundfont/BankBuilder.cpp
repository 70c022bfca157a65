/*
 * Builds a SoundFont bank in memory as one string and writes it to a file on request. Build lays
 * down the info texts, then the sample data, then the tables, whose records point to each other by
 * running index; the counters kept while the tables grow supply those indexes. Almost every piece
 * passes through one local function that adds the chunk header and applies the damage asked for
 * under that chunk's code.
 */
#include "BankBuilder.h"
#include "TestFiles.h"

#include <fstream>

namespace {

// The field is exactly 20 bytes: longer names are cut, shorter ones filled with zeros, and a name
// of 20 or more characters has no closing zero.
void PutName(std::string& out, const std::string& name) {
    std::string field = name.substr(0, 20);
    field.resize(20, '\0');
    out += field;
}

constexpr int SampleGap = 46; // zero frames after each sample

} // namespace

// A negative amount is kept as its 16-bit pattern, so -1 is stored as 0xFFFF.
GenSpec Gen(int oper, int amount) {
    return {static_cast<uint16_t>(oper), static_cast<uint16_t>(static_cast<int16_t>(amount))};
}

// The low end goes in the low byte and the high end in the high byte: 60 to 72 gives 0x483C. Both
// must lie in 0 to 255 to stay out of each other's byte.
GenSpec Range(int oper, int low, int high) {
    return {static_cast<uint16_t>(oper), static_cast<uint16_t>(low | high << 8)};
}

SampleSpec MonoSample(const std::string& name, std::vector<int16_t> data) {
    SampleSpec s;
    s.Name = name;
    s.Data = std::move(data);
    return s;
}

std::vector<int16_t> Ramp(int count, int first) {
    std::vector<int16_t> data(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        data[static_cast<size_t>(i)] = static_cast<int16_t>(first + i);
    return data;
}

// Must count the gap just as Build writes it. With two samples of 100 frames the second starts at
// 146. Passing the number of samples gives the frame after the last gap.
int32_t BankBuilder::SampleStart(size_t i) const {
    int32_t start = 0;
    for (size_t k = 0; k < i; ++k)
        start += static_cast<int32_t>(Samples[k].Data.size()) + SampleGap;
    return start;
}

std::string BankBuilder::Build() const {
    // A replacement is applied before the size is taken, so the header fits the new data unless a
    // claimed size is set too. Both work by code alone: an entry for "LIST" hits every list.
    auto chunk = [this](const std::string& id, std::string data) {
        auto replaced = ReplaceData.find(id);
        if (replaced != ReplaceData.end())
            data = replaced->second;
        auto claimed = ClaimedSize.find(id);
        uint32_t size =
            claimed != ClaimedSize.end() ? claimed->second : static_cast<uint32_t>(data.size());
        std::string out = id;
        Put32(out, size);
        out += data;
        // The pad byte follows the data but is not counted in the size.
        if (data.size() % 2 == 1)
            out += '\0';
        return out;
    };
    auto list = [&chunk](const std::string& type, const std::string& body) {
        return chunk("LIST", type + body);
    };

    std::string ifil;
    Put16(ifil, Major);
    Put16(ifil, Minor);
    std::string info = chunk("ifil", ifil);
    for (const auto& [id, text] : Info) {
        // The closing zero and the filler that makes the length even belong to the text and are
        // counted: "ab" takes 4 bytes.
        std::string data = text + '\0';
        if (data.size() % 2 == 1)
            data += '\0';
        info += chunk(id, data);
    }
    if (RomVersion) {
        std::string iver;
        Put16(iver, RomVersion->first);
        Put16(iver, RomVersion->second);
        info += chunk("iver", iver);
    }

    std::string smpl;
    for (const SampleSpec& s : Samples) {
        for (int16_t v : s.Data)
            Put16(smpl, static_cast<uint16_t>(v));
        // A frame is two bytes, so the gap is 92 bytes.
        smpl.append(2 * SampleGap, '\0');
    }
    smpl.append(ExtraSampleBytes, '\0');

    std::string phdr, pbag, pgen, inst, ibag, igen, shdr;
    // A bag stores the index of its zone's first generator, so it is written before the generators
    // are counted. The counters are passed by reference and run on across all presets or
    // instruments. A damaged index replaces only the stored number; the counting goes on as usual.
    auto zones = [](const std::vector<ZoneSpec>& specs, std::string& bags, std::string& gens,
                    uint32_t& bagCount, uint32_t& genCount) {
        for (const ZoneSpec& zone : specs) {
            Put16(bags, zone.GenIndex.value_or(genCount));
            Put16(bags, 0);
            ++bagCount;
            for (const GenSpec& g : zone.Gens) {
                Put16(gens, g.Oper);
                Put16(gens, g.Amount);
                ++genCount;
            }
        }
    };
    uint32_t bagCount = 0, genCount = 0;
    for (const PresetSpec& p : Presets) {
        PutName(phdr, p.Name);
        Put16(phdr, p.Preset);
        Put16(phdr, p.Bank);
        // If the first preset has two zones, the second one's bag index is 2.
        Put16(phdr, p.BagIndex.value_or(bagCount));
        phdr.append(12, '\0');
        zones(p.Zones, pbag, pgen, bagCount, genCount);
    }
    // A preset's zones end where the next record's begin, so a closing record with the total count
    // is needed to bound the last preset. The closing bag does the same for the last zone's
    // generators.
    PutName(phdr, "EOP");
    Put16(phdr, 0);
    Put16(phdr, 0);
    Put16(phdr, bagCount);
    phdr.append(12, '\0');
    Put16(pbag, genCount);
    Put16(pbag, 0);
    pgen.append(4, '\0');

    // The instruments have bag and generator tables of their own, so their indexes start again at
    // 0.
    bagCount = genCount = 0;
    for (const InstrumentSpec& i : Instruments) {
        PutName(inst, i.Name);
        Put16(inst, i.BagIndex.value_or(bagCount));
        zones(i.Zones, ibag, igen, bagCount, genCount);
    }
    PutName(inst, "EOI");
    Put16(inst, bagCount);
    Put16(ibag, genCount);
    Put16(ibag, 0);
    igen.append(4, '\0');

    for (size_t k = 0; k < Samples.size(); ++k) {
        const SampleSpec& s = Samples[k];
        int32_t start = s.Start.value_or(SampleStart(k));
        // The end and the loop points follow an overridden start, so setting Start alone moves the
        // whole sample.
        int32_t end = s.End.value_or(start + static_cast<int32_t>(s.Data.size()));
        PutName(shdr, s.Name);
        Put32(shdr, static_cast<uint32_t>(start));
        Put32(shdr, static_cast<uint32_t>(end));
        Put32(shdr, static_cast<uint32_t>(start + s.LoopStart));
        Put32(shdr, static_cast<uint32_t>(start + s.LoopEnd));
        Put32(shdr, static_cast<uint32_t>(s.Rate));
        shdr += static_cast<char>(s.Pitch);
        shdr += static_cast<char>(s.Correction);
        Put16(shdr, s.Link);
        Put16(shdr, s.Type);
    }
    PutName(shdr, "EOS");
    // With the 20-byte name this makes 46 bytes, the same length as the records above.
    shdr.append(26, '\0');

    std::string mod(10, '\0');
    std::string pdta = chunk("phdr", phdr) + chunk("pbag", pbag) + chunk("pmod", mod) +
                       chunk("pgen", pgen) + chunk("inst", inst) + chunk("ibag", ibag) +
                       chunk("imod", mod) + chunk("igen", igen) + chunk("shdr", shdr);
    // Each round puts one more list around the tables, so a depth of 2 has them inside two "wrap"
    // lists.
    std::string tables = list("pdta", pdta);
    for (int i = 0; i < PdtaDepth; ++i)
        tables = list("wrap", tables);
    std::string body = "sfbk" + list("INFO", info) + list("sdta", chunk("smpl", smpl)) + tables;
    std::string out = "RIFF";
    // The outer chunk is put together here by hand, so only a claimed size applies to it, not
    // replaced data.
    auto claimed = ClaimedSize.find("RIFF");
    Put32(out, claimed != ClaimedSize.end() ? claimed->second : static_cast<uint32_t>(body.size()));
    return out + body;
}

void BankBuilder::Write(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Build();
}
