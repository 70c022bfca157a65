/*
 * Turns the presets of a loaded SoundFont bank that bear a given name into regions and sample
 * entries of an SFZ instrument. For each one, the preset's zones are walked, and each instrument
 * they name is walked in turn; generators become opcodes on scratch regions, global zones seed the
 * zones after them, and preset values are merged into every surviving instrument zone. The
 * survivors gather in a temporary instrument at ScratchTail, while Usage notes which samples they
 * need. Only then are sample entries made and everything handed to the target, so the steps of
 * ConvertPreset must keep their order.
 */
#include "soundfont/SfzSoundfont.h"

#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzRegion.h"
#include "model/SfzSample.h"
#include "platform/core/LogPane.h"
#include "platform/core/Text.h"
#include "soundfont/Sf2Generators.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

namespace {

// The levels are only compared for equality, by AddLoopOffset; what matters is that the four
// differ.
constexpr int LevelInstrumentZone = 30;
constexpr int LevelInstrumentGlobal = 20;
constexpr int LevelPresetZone = 10;
constexpr int LevelPresetGlobal = 5;

// Sums of bank positions are made in 64 bits and clamped here, so damaged headers cannot wrap:
// 3000000000 becomes 2147483647.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The level rule: a new level first resets the offset.
void AddLoopOffset(int32_t& offset, int32_t& storedLevel, int level, int64_t amount) {
    // Fine and coarse offsets of one level add up, while those of another level are replaced. With
    // 100 stored at level 20, a fine 5 at level 30 gives 5, and a coarse 1 at level 30 then gives
    // 32773.
    if (level != storedLevel) {
        offset = 0;
        storedLevel = level;
    }
    offset = Saturate(offset + amount);
}

// The SoundFont default a preset value is added to when the instrument zone has none.
double GeneratorDefault(const std::string& name) {
    // Times are in timecents, where -12000 is 2^-10 s, about 1 ms. A preset that adds 1200 to an
    // attack the instrument zone leaves out must therefore give -10800, not 1200.
    static const std::unordered_set<std::string> minus12000 = {
        "sf2DelayModLFO",  "sf2DelayVibLFO", "sf2DelayModEnv",   "sf2AttackModEnv",
        "sf2HoldModEnv",   "sf2DecayModEnv", "sf2ReleaseModEnv", "sf2DelayVolEnv",
        "sf2AttackVolEnv", "sf2HoldVolEnv",  "sf2DecayVolEnv",   "sf2ReleaseVolEnv"};
    if (name == "sf2InitialFilterFc")
        return 13500;
    if (minus12000.count(name) != 0)
        return -12000;
    if (name == Sf2PseudoOpcode(GenScaleTuning))
        return 100;
    return 0;
}

double ValueOf(const SfzParam& param) {
    return param.Def()->ValueToFloat(param.Cell);
}

// A region owned by the conversion alone (no journal), deleted with the chain it heads.
std::unique_ptr<SfzRegion> ScratchRegion() {
    return std::make_unique<SfzRegion>();
}

// Path proposed for Save As: the bank's path without its extension, then the preset's name
// when the bank holds several presets.
std::string ProposedPath(const std::string& bankPath, const std::string& presetName, bool several) {
    size_t slash = bankPath.find_last_of("/\\");
    size_t dot = bankPath.rfind('.');
    // A dot counts as the start of an extension only after the last separator, so "my.banks/piano"
    // stays whole.
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? bankPath.substr(0, dot)
                           : bankPath;
    std::string path = Trim(stem);
    if (several) {
        std::string name = Trim(presetName);
        // Separators and control characters in the preset's name would change the folder or spoil
        // the path: "piano.sf2" with preset "Grand/1" gives "piano Grand_1.sfz".
        for (char& c : name)
            if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32)
                c = '_';
        path += " " + name;
    }
    return path + ".sfz";
}

} // namespace

void SfzSoundfont::ConvertMatchingPresets(const std::string& path, const std::string& presetName,
                                          SfzInstrument& target) {
    // The names are cleared once per call and not per preset, so that several presets of the same
    // name agree on the file name of each sample.
    WavNames.clear();
    TakenWavNames.clear();
    // Sample values are parsed against the current sample list; without one, the target's
    // serves for the time of the conversion.
    StringList* const savedList = CurrentSampleList;
    if (!CurrentSampleList)
        CurrentSampleList = &target.SampleNames;
    for (int32_t k = 0; k < PresetCount; ++k) {
        if (PresetHeaders[k].Name != presetName)
            continue;
        target.FullPath = ProposedPath(path, presetName, PresetCount > 1);
        ConvertPreset(k, presetName, path, target);
    }
    CurrentSampleList = savedList;
}

// Gives a sample header one file name for the whole conversion. The first header to ask for a name
// gets it plain; a later one with the same name gets its own number added, as in "Piano_7.wav" for
// header 7. The suffix goes before the last four characters, so the name has to end in ".wav".
const std::string& SfzSoundfont::WavNameFor(int32_t header) {
    auto known = WavNames.find(header);
    if (known != WavNames.end())
        return known->second;
    std::string name = MakeWavName(SampleHeaders[header].Name);
    if (name == ".wav")
        name = "sample" + std::to_string(header) + ".wav";
    while (TakenWavNames.count(name) != 0)
        name = name.substr(0, name.size() - 4) + "_" + std::to_string(header) + ".wav";
    TakenWavNames.insert(name);
    return WavNames.emplace(header, name).first->second;
}

// Only reports, and only when there is a log; the callers do the skipping, and the conversion goes
// on with the next zone or preset.
void SfzSoundfont::Damaged(const std::string& name) {
    if (CurrentLog)
        CurrentLog->Add(name + " has damaged data - skipped");
}

void SfzSoundfont::ConvertPreset(int32_t presetIndex, const std::string& presetName,
                                 const std::string& path, SfzInstrument& target) {
    // The bank's texts may hold any byte; the file comment must not end the saved file.
    target.HeadRegion->SetComment(
        BlankUnreadableBytes("***** " + BankName + " - " + presetName + " *****\r\n" +
                             "Soundfont converted using Zumar\r\n" + InfoText + "\r\n"));
    target.ShortName = Trim(presetName);

    SfzInstrument temporary;
    // Finished regions are appended here by WalkInstrument, so the temporary instrument owns them.
    ScratchTail = temporary.HeadRegion;
    // Per sample: 0 unused, 1 used, 3 used with a loop that belongs in the WAV file. It starts
    // afresh for each preset.
    Usage.assign(static_cast<size_t>(SampleCount), 0);
    std::unique_ptr<SfzRegion> presetGlobal = ScratchRegion();

    const Sf2PresetHeader& preset = PresetHeaders[presetIndex];
    const int64_t firstBag = preset.BagIndex;
    // A preset's zones end where the next header's begin, so the table needs one header beyond the
    // last preset.
    const int64_t endBag = PresetHeaders[presetIndex + 1].BagIndex;
    // endBag itself must be a valid index, because the last zone reads the bag after it to find
    // its end. A generator end, in contrast, may equal the table's size, as it is never read.
    if (firstBag > endBag || endBag >= static_cast<int64_t>(PresetBags.size())) {
        Damaged(preset.Name);
    } else {
        for (int64_t j = firstBag; j < endBag; ++j) {
            const int64_t firstGen = PresetBags[j].GeneratorIndex;
            const int64_t endGen = PresetBags[j + 1].GeneratorIndex;
            if (firstGen > endGen || endGen > static_cast<int64_t>(PresetGenerators.size())) {
                Damaged(preset.Name);
                continue;
            }
            // A zone that does not end in an instrument is global, wherever it stands. Its values
            // also go to presetGlobal, and each later zone starts from a copy of that and
            // overrides it with its own.
            const bool global =
                endGen == firstGen || PresetGenerators[endGen - 1].Oper != GenInstrument;
            std::unique_ptr<SfzRegion> zone = ScratchRegion();
            zone->CopyParamsFrom(*presetGlobal);
            for (int64_t g = firstGen; g < endGen; ++g) {
                const Sf2GeneratorRecord& gen = PresetGenerators[g];
                if (gen.Oper == GenInstrument) {
                    if (gen.Amount >= InstrumentCount)
                        Damaged(preset.Name);
                    else
                        WalkInstrument(gen.Amount, *zone);
                    continue;
                }
                ApplyGenerator(*zone, gen.Oper, LevelPresetZone, gen.Amount);
                if (global)
                    ApplyGenerator(*presetGlobal, gen.Oper, LevelPresetGlobal, gen.Amount);
            }
        }
    }
    // Usage is complete only after all zones have been walked, so the entries are made here and
    // not during the walk.
    AddSampleEntries(temporary, path);
    TransferRegions(temporary, target);
    // It points into the temporary instrument, which ends with this function.
    ScratchTail = nullptr;
}

// Mirrors the preset walk one level down: zones without a closing sampleID feed instrumentGlobal,
// the others become regions. The preset zone is merged last, into a finished region, because its
// values are added to the instrument's and do not replace them.
void SfzSoundfont::WalkInstrument(int32_t instrument, SfzRegion& presetZone) {
    const Sf2InstrumentHeader& header = InstrumentHeaders[instrument];
    const int64_t firstBag = header.BagIndex;
    const int64_t endBag = InstrumentHeaders[instrument + 1].BagIndex;
    if (firstBag > endBag || endBag >= static_cast<int64_t>(InstrumentBags.size())) {
        Damaged(header.Name);
        return;
    }
    std::unique_ptr<SfzRegion> instrumentGlobal = ScratchRegion();
    for (int64_t m = firstBag; m < endBag; ++m) {
        const int64_t firstGen = InstrumentBags[m].GeneratorIndex;
        const int64_t endGen = InstrumentBags[m + 1].GeneratorIndex;
        if (firstGen > endGen || endGen > static_cast<int64_t>(InstrumentGenerators.size())) {
            Damaged(header.Name);
            continue;
        }
        const bool global =
            endGen == firstGen || InstrumentGenerators[endGen - 1].Oper != GenSampleId;
        auto region = ScratchRegion();
        region->CopyParamsFrom(*instrumentGlobal);
        bool damaged = false;
        for (int64_t g = firstGen; g < endGen && !damaged; ++g) {
            const Sf2GeneratorRecord& gen = InstrumentGenerators[g];
            if (gen.Oper != GenSampleId) {
                ApplyGenerator(*region, gen.Oper, LevelInstrumentZone, gen.Amount);
                if (global)
                    ApplyGenerator(*instrumentGlobal, gen.Oper, LevelInstrumentGlobal, gen.Amount);
                continue;
            }
            const int32_t s = gen.Amount;
            if (s >= SampleCount) {
                damaged = true;
                break;
            }
            const Sf2SampleHeader& sample = SampleHeaders[s];
            // The left half of a stereo pair gets no region of its own: AddSampleEntries fetches
            // its frames through the right sample's link. It is also kept from WavNameFor, so that
            // it does not claim a file name.
            const bool dropped = sample.SampleType == SampleStereoLeft;
            region->SetOpcode("sample", dropped ? MakeWavName(sample.Name) : WavNameFor(s));
            region->SampleIndex = s;
            if (dropped)
                region->SetActive(false);
            if (global)
                instrumentGlobal->SetOpcode("sample", sample.Name);
            ApplyGenerator(*region, GenOriginalPitch, LevelInstrumentZone, sample.OriginalPitch);
            if (global)
                ApplyGenerator(*instrumentGlobal, GenOriginalPitch, LevelInstrumentGlobal,
                               sample.OriginalPitch);
            if (Usage[s] == 0)
                Usage[s] = 1;
            // A loop without zone offsets is the sample's own and can be written into the WAV
            // file. With offsets, MergePresetZone sets loop opcodes on the region instead. The
            // mark is never lowered, so one looping zone is enough.
            if (region->Loops == 1 && region->LoopStartOffset == 0 && region->LoopEndOffset == 0)
                Usage[s] = 3;
        }
        if (damaged) {
            Damaged(header.Name);
            continue;
        }
        // Only a local zone's active region survives; the merge only matters to it.
        if (global || !region->IsActive())
            continue;
        MergePresetZone(*region, presetZone);
        if (!region->IsActive())
            continue;
        // The chain takes over ownership; inactive regions were left behind above and are deleted
        // with their pointer.
        ScratchTail->Next = region.release();
        ScratchTail = ScratchTail->Next;
    }
}

void SfzSoundfont::ApplyGenerator(SfzRegion& region, int number, int level, uint16_t amount) {
    // The same 16 bits serve as a signed number or as a range with its low end in the low byte:
    // 0x7F3C is 60 to 127.
    const int16_t value = static_cast<int16_t>(amount);
    const int low = amount & 0xFF;
    const int high = amount >> 8;
    // A range is set in the order that lets both ends pass the other's limit.
    auto setRange = [&](const char* lowName, const char* highName) {
        // With an inherited high end of 40, a new range of 60 to 72 must raise the high end first;
        // a new range of 20 to 30 over 60 to 72 must lower the low end first.
        SfzParam* currentHigh = region.FindParam(highName);
        if (currentHigh && low > ValueOf(*currentHigh)) {
            region.SetOpcodeInt(highName, high);
            region.SetOpcodeInt(lowName, low);
        } else {
            region.SetOpcodeInt(lowName, low);
            region.SetOpcodeInt(highName, high);
        }
    };
    switch (number) {
    case GenStartloopAddrsOffset:
        AddLoopOffset(region.LoopStartOffset, region.LoopStartLevel, level, value);
        return;
    case GenEndloopAddrsOffset:
        AddLoopOffset(region.LoopEndOffset, region.LoopEndLevel, level, value);
        return;
    case GenStartloopAddrsCoarseOffset:
        AddLoopOffset(region.LoopStartOffset, region.LoopStartLevel, level, int64_t{value} * 32768);
        return;
    case GenEndloopAddrsCoarseOffset:
        AddLoopOffset(region.LoopEndOffset, region.LoopEndLevel, level, int64_t{value} * 32768);
        return;
    case GenKeyRange:
        setRange("lokey", "hikey");
        return;
    case GenVelRange:
        setRange("lovel", "hivel");
        return;
    case GenCoarseTune:
        region.SetOpcodeInt("transpose", value);
        return;
    case GenFineTune:
        region.SetOpcodeInt("tune", value);
        return;
    case GenSampleModes:
        // Only the two lowest bits choose the mode; 0 and 2 both mean no loop and also undo a loop
        // taken over from a global zone.
        switch (amount & 3) {
        case 1:
            region.SetOpcode("loop_mode", "loop_continuous");
            region.Loops = 1;
            return;
        case 3:
            region.SetOpcode("loop_mode", "loop_sustain");
            region.Loops = 1;
            return;
        default:
            region.SetOpcode("loop_mode", "no_loop");
            region.Loops = 0;
            return;
        }
    case GenOverridingRootKey:
        region.SetOpcodeInt("pitch_keycenter", value);
        return;
    case GenOriginalPitch:
        region.SetOpcodeInt("sf2OriginalPitch", value);
        return;
    default:
        // Other generators stay as "sf2..." opcodes in raw SoundFont units, so that preset values
        // can still be added before ConvertOpcode sees them. Numbers outside the table are
        // ignored.
        if (number >= 0 && number < Sf2GeneratorCount)
            region.SetOpcodeInt(Sf2PseudoOpcode(number), value);
        return;
    }
}

void SfzSoundfont::MergePresetZone(SfzRegion& region, SfzRegion& presetZone) {
    const int32_t h = region.SampleIndex;
    if (h >= 0 && h < SampleCount) {
        const Sf2SampleHeader& sample = SampleHeaders[h];
        // From here on the two fields hold positions from the sample's start, not offsets. With
        // Start 1000, StartLoop 1500, EndLoop 3000 and offsets -20 and 10 they become 480 and
        // 2010; loop_end is 2009, since it names the last frame played.
        if (region.LoopStartOffset != 0 || region.LoopEndOffset != 0) {
            region.LoopStartOffset =
                Saturate(int64_t{sample.StartLoop} - sample.Start + region.LoopStartOffset);
            region.LoopEndOffset =
                Saturate(int64_t{sample.EndLoop} - sample.Start + region.LoopEndOffset);
            region.SetOpcodeInt("loop_start", region.LoopStartOffset);
            region.SetOpcodeInt("loop_end", int64_t{region.LoopEndOffset} - 1);
        }
        if (sample.SampleType == SampleStereoRight || sample.SampleType == SampleStereoLeft)
            region.SetOpcode("pan", "");
        region.SampleLength = Saturate(int64_t{sample.End} - sample.Start);
        // The sample's own correction in cents joins the zone's fine tuning.
        if (sample.PitchCorrection != 0) {
            // This comes before the loop below, so a preset's tune is added on top: a zone's 5
            // with a correction of -3 gives 2, and a preset's 10 then makes it 12.
            const SfzParam* tune = region.FindParam("tune");
            region.SetOpcodeInt("tune",
                                (tune ? std::lround(ValueOf(*tune)) : 0) + sample.PitchCorrection);
        }
    }

    for (SfzParam* p = presetZone.Params; p != nullptr; p = p->Next) {
        const std::string& name = p->GetName();
        const double pv = ValueOf(*p);
        SfzParam* r = region.FindParam(name);
        if (!r) {
            // For a key or velocity bound the default is 0, so a region without one takes the
            // preset's bound as it is.
            region.SetOpcodeFloat(name, static_cast<float>(GeneratorDefault(name) + pv));
            continue;
        }
        const double rv = ValueOf(*r);
        // Key and velocity ranges intersect; an empty intersection drops the region.
        auto bound = [&](const char* otherName, bool isLow) {
            SfzParam* other = presetZone.FindParam(otherName);
            // The region's bound is tested against the preset's opposite end. A region of 36 to 60
            // under a preset of 48 to 72 becomes 48 to 60; under 61 to 72 it is dropped, as 61
            // lies above 60.
            if (other && (isLow ? ValueOf(*other) < rv : ValueOf(*other) > rv)) {
                region.SetActive(false);
                return false;
            }
            r->SetFloat(static_cast<float>(isLow ? std::max(rv, pv) : std::min(rv, pv)));
            return true;
        };
        bool keep = true;
        if (name == "lokey")
            keep = bound("hikey", true);
        else if (name == "hikey")
            keep = bound("lokey", false);
        else if (name == "lovel")
            keep = bound("hivel", true);
        else if (name == "hivel")
            keep = bound("lovel", false);
        else
            r->SetFloat(static_cast<float>(rv + pv));
        // The remaining values stay unmerged, which does no harm because WalkInstrument discards
        // the inactive region.
        if (!keep)
            return;
    }
}

void SfzSoundfont::AddSampleEntries(SfzInstrument& temporary, const std::string& path) {
    for (int32_t s = 0; s < SampleCount; ++s) {
        const Sf2SampleHeader& h = SampleHeaders[s];
        if (Usage[s] == 0 || h.SampleType == SampleStereoLeft)
            continue;
        // WavNameFor returns the name already given to the regions during the walk, which ties
        // entry and regions together.
        SfzSample* entry = temporary.FindOrAddSample(WavNameFor(s));
        entry->ClearPath(); // never a file on disk until extracted
        entry->Pending = 1;
        SoundfontSample& from = entry->FromSoundfont();
        from.LoopEnd = Saturate(int64_t{h.EndLoop} - h.Start);
        from.SoundfontPath = path;
        // Start and End remain positions in the bank's sample data, while the length and loop
        // points count from Start.
        from.Start = h.Start;
        from.End = h.End;
        from.Length = Saturate(int64_t{h.End} - h.Start);
        from.SampleType = h.SampleType;
        from.LoopStart = Saturate(int64_t{h.StartLoop} - h.Start);
        from.WriteLoop = Usage[s] == 3 ? 1 : 0;
        from.SampleRate = h.SampleRate;
        from.OriginalPitch = h.OriginalPitch;
        from.PitchCorrection = h.PitchCorrection;
        from.SampleLink = h.SampleLink;
        // A file may hold the pass's own type values itself; only a link inside the table
        // makes a stereo sample.
        const bool stereo = h.SampleType == SampleStereoRight && h.SampleLink < SampleCount;
        // A right sample whose link lies outside the table is kept as mono.
        from.Channels = stereo ? 2 : 1;
        if (stereo) {
            const Sf2SampleHeader& linked = SampleHeaders[h.SampleLink];
            from.LinkedStart = linked.Start;
            from.LinkedEnd = linked.End;
        }
    }
}

void SfzSoundfont::TransferRegions(SfzInstrument& temporary, SfzInstrument& target) {
    // The target keeps the entries it has (an earlier preset of the same name) and takes over
    // those whose names are new.
    std::unordered_set<std::string> known;
    SfzSample* targetTail = target.SampleChain;
    for (SfzSample* e = target.SampleChain; e != nullptr; e = e->Next) {
        if (e->Listed)
            known.insert(e->Name);
        targetTail = e;
    }
    // The first node of the temporary chain is only a place to start from and is never moved. Both
    // chains need such a node, as their heads are used without a null check.
    SfzSample* previous = temporary.SampleChain;
    while (SfzSample* entry = previous->Next) {
        if (known.count(entry->Name) != 0) {
            previous = entry;
            continue;
        }
        // The entry is unlinked before it joins the target's tail, or the target would take the
        // rest of the temporary chain with it. previous stays put, since its Next is already the
        // next candidate.
        previous->Next = entry->Next;
        entry->Next = nullptr;
        targetTail->Next = entry;
        targetTail = entry;
        known.insert(entry->Name);
    }
    temporary.SampleChainChanged();
    target.SampleChainChanged();
    // The list is rebuilt from the whole chain, so that it holds old and new names alike before
    // the regions are converted.
    target.SampleNames.Clear();
    target.SampleChain->AddToStringList(target.SampleNames);

    for (SfzRegion* source = temporary.HeadRegion; source != nullptr; source = source->Next) {
        if (!source->IsActive())
            continue;
        // Regions are not moved like sample entries: each active one is translated opcode by
        // opcode into a new region of the target, with the source at hand for opcodes that depend
        // on others.
        SfzRegion* region = target.AddRegion();
        for (SfzParam* p = source->Params; p != nullptr; p = p->Next)
            ConvertOpcode(*p, *source, *region);
    }
}
