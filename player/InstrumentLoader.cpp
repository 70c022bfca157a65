/*
 * Turns an instrument's text into the Instrument the player reads. The text is scanned into
 * control opcodes, curves and regions; the curves are applied before the regions, whose curve
 * indexes are checked against them. Each region starts from a draft of its inherited levels, adds
 * its own opcodes, and is then tied to a sample and fitted to its length. The overloads that take
 * a path read the file and pass its text on, and those without a cache use one that lasts for the
 * call.
 */
#include "player/InstrumentLoader.h"

#include "player/RegionOpcodes.h"
#include "player/SfzText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>

namespace {

// 64 MiB. It limits each file read here and is handed to the scanner as its limit too.
constexpr std::size_t MaxSfzBytes = 64 << 20;

// The slash stays on, so that a name can be appended as it is: "/a/b.sfz" gives "/a/". A bare file
// name gives an empty folder.
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Sample names may use "\" or "/"; relative ones are taken from the instrument's folder.
std::string ResolveSample(const std::string& folder, const std::string& defaultPath,
                          const std::string& name) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path[0] == '/')
        return path;
    // The default path is put before the name with no separator added: in folder "/i/", "wav\" and
    // "a.wav" give "/i/wav/a.wav", while "wav_" gives "/i/wav_a.wav".
    std::string prefix = defaultPath;
    std::replace(prefix.begin(), prefix.end(), '\\', '/');
    if (!prefix.empty() && prefix[0] == '/')
        return prefix + path;
    return folder + prefix + path;
}

// The player keeps at most this many regions of a file.
constexpr std::size_t MaxRegions = 1 << 18;

// Fixes the play range and the loop of a region against its sample.
void ResolveLoop(const RegionDraft& draft, const SampleData& sample, RegionDesc& r) {
    // The end comes first because the offset and the loop are limited by it. With 1000 frames, an
    // end of 1500 becomes 999, and a file loop of 200..1200 becomes 200..999. With an end of 150
    // the same loop would start after its end, so a looping mode falls back to NoLoop.
    const std::int64_t last = sample.frames - 1;
    r.end = draft.endGiven ? std::min(r.end, last) : last;
    // The end can be -1, for a sample of no frames; the inner max keeps the upper bound from
    // falling below 0, which std::clamp does not allow.
    r.offset = std::clamp<std::int64_t>(r.offset, 0, std::max<std::int64_t>(r.end, 0));
    r.loopMode = draft.loopMode.value_or(sample.hasLoop ? LoopMode::Continuous : LoopMode::NoLoop);
    if (!draft.loopStartGiven)
        r.loopStart = sample.hasLoop ? sample.loopStart : 0;
    if (!draft.loopEndGiven)
        r.loopEnd = sample.hasLoop ? sample.loopEnd : r.end;
    r.loopEnd = std::min(r.loopEnd, r.end);
    if ((r.loopMode == LoopMode::Continuous || r.loopMode == LoopMode::Sustain) &&
        (r.loopStart < 0 || r.loopStart >= r.loopEnd))
        r.loopMode = LoopMode::NoLoop;
}

// The description of the inherited levels, worked out once for all regions that share them.
class InheritedLevels {
public:
    // Finds how many outer levels are the same lists as in the previous call and applies only the
    // rest. If just level 2 differs, drafts_[2] is copied to drafts_[3] and that one list applied.
    // Lists are compared by address, so they must stay alive and unchanged between calls. The
    // result is overwritten by the next call: copy it before changing it.
    const RegionDraft& For(const SfzRegionText& region) {
        int same = 0;
        while (same < valid_ && keys_[same] == region.inherited[same].get())
            ++same;
        for (int level = same; level < 3; ++level) {
            drafts_[level + 1] = drafts_[level];
            keys_[level] = region.inherited[level].get();
            if (keys_[level])
                for (const auto& [name, value] : *keys_[level])
                    ApplyOpcode(drafts_[level + 1], name, value);
        }
        valid_ = 3;
        return drafts_[3];
    }

private:
    const OpcodeList* keys_[3] = {};
    // 0 until the first call, so that the null keys above do not count as levels already applied.
    int valid_ = 0;
    RegionDraft drafts_[4]; // defaults, then each level applied
};

// Velocity curves are shared by the regions whose points agree.
class VelocityCurves {
public:
    explicit VelocityCurves(std::vector<Instrument::Curve>& curves) : curves_(curves) {}
    // Returns -1, the standard curve, for a draft without points. The index is taken from the size
    // before the push, so it names the curve about to be added. The key is a copy of the points,
    // which therefore remain readable after it has been moved into the map.
    int IndexOf(const RegionDraft& draft) {
        if (draft.velPoints.Empty())
            return -1;
        auto points = draft.velPoints.Items();
        std::vector<std::pair<std::uint8_t, float>> key(points.begin(), points.end());
        auto [it, added] = indexes_.try_emplace(std::move(key), static_cast<int>(curves_.size()));
        if (added)
            curves_.push_back(CurveFromPoints(points));
        return it->second;
    }

private:
    std::vector<Instrument::Curve>& curves_;
    std::map<std::vector<std::pair<std::uint8_t, float>>, int> indexes_;
};

void ApplyControl(const OpcodeList& control, Instrument& instrument) {
    int noteOffset = 0, octaveOffset = 0;
    // Collected here first, with -1 for "not set", so that a controller set twice yields one entry
    // with the last value, and the entries come out in controller order.
    std::array<int, 128> initial;
    initial.fill(-1);
    for (const auto& [name, value] : control) {
        std::optional<double> number = ParseNumber(value);
        if (!number)
            continue;
        if (name == "note_offset") {
            noteOffset = static_cast<int>(std::clamp(*number, -127.0, 127.0));
        } else if (name == "octave_offset") {
            octaveOffset = static_cast<int>(std::clamp(*number, -10.0, 10.0));
        } else if (name.starts_with("set_cc") || name.starts_with("set_hdcc")) {
            // Tells "set_hdcc" from "set_cc" by its fifth letter. The hd form runs from 0 to 1:
            // 0.5 becomes 63.5 and is rounded to 64.
            const bool hd = name[4] == 'h';
            const std::string digits = name.substr(hd ? 8 : 6);
            // At most three digits reach std::stoi, so it can neither throw nor overflow.
            if (digits.empty() || digits.size() > 3 ||
                !std::all_of(digits.begin(), digits.end(),
                             [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                continue;
            const int cc = std::stoi(digits);
            if (cc < 128)
                initial[static_cast<std::size_t>(cc)] = static_cast<int>(
                    std::lround(std::clamp(hd ? *number * 127.0 : *number, 0.0, 127.0)));
        }
    }
    instrument.noteOffset = noteOffset + 12 * octaveOffset;
    for (int cc = 0; cc < 128; ++cc)
        if (initial[static_cast<std::size_t>(cc)] >= 0)
            instrument.initialCc.emplace_back(static_cast<std::uint8_t>(cc),
                                              static_cast<std::uint8_t>(initial[cc]));
}

void ApplyCurves(const std::vector<OpcodeList>& blocks, Instrument& instrument) {
    instrument.curves = BuiltInCurves();
    for (const OpcodeList& block : blocks) {
        CurveText curve = ReadCurve(block);
        if (curve.index < 0)
            continue;
        // An index past the end fills the gap with curve 0: with seven curves, index 9 grows the
        // list to ten, and 7 and 8 stay copies of curve 0 unless another block sets them. An index
        // already in the list is replaced, built-in curves included.
        if (instrument.curves.size() <= static_cast<std::size_t>(curve.index))
            instrument.curves.resize(static_cast<std::size_t>(curve.index) + 1,
                                     instrument.curves[0]);
        instrument.curves[static_cast<std::size_t>(curve.index)] = CurveFromPoints(curve.points);
    }
}

// What a region's values come to once all its opcodes are known.
RegionDesc Finish(const RegionDraft& draft, const Instrument& instrument) {
    RegionDesc r = draft.desc;
    // A filter type alone does nothing: without a cutoff the region has no filter.
    r.filter = draft.cutoffGiven ? draft.filterType : FilterType::None;
    if (!r.ccTriggers.Empty())
        r.trigger = Trigger::Controller;
    // Edit() copies the list while the draft still shares it, so the inherited drafts keep their
    // values. A negative curve index turns into a huge unsigned number and so becomes 0 as well.
    if (!r.ccMods.Empty())
        for (CcMod& mod : r.ccMods.Edit())
            if (static_cast<std::size_t>(mod.curve) >= instrument.curves.size())
                mod.curve = 0;
    return r;
}

// Reads included files from the instrument's folder.
std::optional<std::string> ReadText(const std::string& path) {
    // The error_code overloads do not throw. When file_size fails it returns the largest value,
    // which counts as too large.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) > MaxSfzBytes || error)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    return std::move(content).str();
}

} // namespace

// Does not return null. A region without a sample name is left out; one whose sample could not be
// loaded stays, with its play range and loop unresolved.
std::unique_ptr<Instrument> BuildInstrument(std::string_view text, const std::string& folder,
                                            SampleCache& samples) {
    auto instrument = std::make_unique<Instrument>();
    const IncludeReader include = [&](const std::string& name) {
        std::string path = name;
        std::replace(path.begin(), path.end(), '\\', '/');
        return ReadText(path.empty() || path[0] == '/' ? path : folder + path);
    };
    const SfzText scanned = ScanSfzText(text, include, MaxSfzBytes);
    ApplyControl(scanned.control, *instrument);
    ApplyCurves(scanned.curves, *instrument);
    InheritedLevels levels;
    VelocityCurves velCurves(instrument->velCurves);
    std::unordered_map<std::string, int> sampleIndex;
    for (const SfzRegionText& region : scanned.regions) {
        // Only regions that were kept count towards the limit.
        if (instrument->regions.size() >= MaxRegions)
            break;
        RegionDraft draft = levels.For(region);
        for (const auto& [name, value] : region.opcodes)
            ApplyOpcode(draft, name, value);
        // The nearest level wins: the region itself, then levels 2, 1 and 0. An empty name found
        // on the way ends the search too, so such a region is skipped and does not inherit a name
        // from further out.
        const std::string* name = FindOpcode(region.opcodes, "sample");
        for (int level = 2; !name && level >= 0; --level)
            if (region.inherited[level])
                name = FindOpcode(*region.inherited[level], "sample");
        if (!name || name->empty())
            continue;
        RegionDesc desc = Finish(draft, *instrument);
        desc.velCurve = velCurves.IndexOf(draft);
        std::string path = ResolveSample(folder, region.DefaultPath(), *name);
        // Regions that resolve to the same path share one entry, so a sample is fetched and
        // counted as loaded or missing once.
        auto [it, added] =
            sampleIndex.try_emplace(path, static_cast<int>(instrument->samples.size()));
        if (added) {
            instrument->samples.push_back(samples.Get(path));
            ++(instrument->samples.back().loaded ? instrument->samplesLoaded
                                                 : instrument->samplesMissing);
        }
        desc.sample = it->second;
        const SampleData& sample = instrument->samples[static_cast<std::size_t>(desc.sample)];
        if (sample.loaded)
            ResolveLoop(draft, sample, desc);
        instrument->regions.push_back(std::move(desc));
    }
    // Sized after the last region, so that play[i] belongs to regions[i].
    instrument->play.resize(instrument->regions.size());
    for (std::size_t i = 0; i < instrument->regions.size(); ++i) {
        const RegionDesc& r = instrument->regions[i];
        // A region with a keyswitch starts on only if the default is its own key: swLast 24 is on
        // with swDefault 24, and off with 26 or -1.
        instrument->play[i].switchedOn = r.swLast < 0 || r.swLast == r.swDefault;
    }
    return instrument;
}

// A file that is missing, unreadable or too large is treated as an empty text, so the caller still
// gets an instrument, with its path set.
std::unique_ptr<Instrument> LoadInstrument(const std::string& sfzPath, SampleCache& samples) {
    std::string text;
    std::error_code error;
    if (std::filesystem::is_regular_file(sfzPath, error) &&
        std::filesystem::file_size(sfzPath, error) <= MaxSfzBytes && !error) {
        std::ifstream file(sfzPath, std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        text = std::move(content).str();
    }
    std::unique_ptr<Instrument> instrument = BuildInstrument(text, FolderOf(sfzPath), samples);
    instrument->path = sfzPath;
    return instrument;
}

// The cache ends with the call; the instrument keeps its sample data through the shared pointers
// in SampleData.
std::unique_ptr<Instrument> LoadInstrument(const std::string& sfzPath) {
    SampleCache samples;
    return LoadInstrument(sfzPath, samples);
}

std::unique_ptr<Instrument> BuildInstrument(std::string_view text, const std::string& folder) {
    SampleCache samples;
    return BuildInstrument(text, folder, samples);
}
