#include "player/InstrumentLoader.h"

#include "player/SfzText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <unordered_map>

namespace {

constexpr std::size_t MaxSfzBytes = 64 << 20;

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
    std::string prefix = defaultPath;
    std::replace(prefix.begin(), prefix.end(), '\\', '/');
    if (!prefix.empty() && prefix[0] == '/')
        return prefix + path;
    return folder + prefix + path;
}

// The last of several spellings that the list holds.
const std::string* FindAny(const OpcodeList& ops, std::initializer_list<const char*> names) {
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
        for (const char* name : names)
            if (it->first == name)
                return &it->second;
    return nullptr;
}

FilterType FilterFromName(const std::string& name) {
    static const std::pair<const char*, FilterType> Types[] = {
        {"lpf_1p", FilterType::Lpf1p}, {"lpf_2p", FilterType::Lpf2p}, {"lpf_4p", FilterType::Lpf4p},
        {"hpf_1p", FilterType::Hpf1p}, {"hpf_2p", FilterType::Hpf2p}, {"bpf_2p", FilterType::Bpf2p},
    };
    for (const auto& [text, type] : Types)
        if (name == text)
            return type;
    return FilterType::Lpf2p;
}

template <typename T> void SetInt(T& target, const std::string& text) {
    if (std::optional<double> value = ParseNumber(text))
        if (!std::isnan(*value)) {
            // Within 1e15 a double converts to any of the targets exactly.
            const double low = std::max(static_cast<double>(std::numeric_limits<T>::min()), -1e15);
            const double high = std::min(static_cast<double>(std::numeric_limits<T>::max()), 1e15);
            target = static_cast<T>(std::clamp(*value, low, high));
        }
}

void SetReal(double& target, const std::string& text) {
    if (std::optional<double> value = ParseNumber(text))
        target = *value;
}

void SetNote(int& target, const std::string& text) {
    if (std::optional<int> value = ParseNote(text))
        target = *value;
}

using Setter = void (*)(RegionDesc&, const std::string&);

// The opcodes the player reads, applied in file order so that later ones win.
const std::pair<const char*, Setter> RegionOpcodes[] = {
    {"key",
     [](RegionDesc& r, const std::string& v) {
         if (std::optional<int> note = ParseNote(v))
             r.loKey = r.hiKey = r.keyCenter = *note;
     }},
    {"lokey", [](RegionDesc& r, const std::string& v) { SetNote(r.loKey, v); }},
    {"hikey", [](RegionDesc& r, const std::string& v) { SetNote(r.hiKey, v); }},
    {"pitch_keycenter", [](RegionDesc& r, const std::string& v) { SetNote(r.keyCenter, v); }},
    {"lovel", [](RegionDesc& r, const std::string& v) { SetInt(r.loVel, v); }},
    {"hivel", [](RegionDesc& r, const std::string& v) { SetInt(r.hiVel, v); }},
    {"lochan", [](RegionDesc& r, const std::string& v) { SetInt(r.loChan, v); }},
    {"hichan", [](RegionDesc& r, const std::string& v) { SetInt(r.hiChan, v); }},
    {"pitch_keytrack", [](RegionDesc& r, const std::string& v) { SetReal(r.keyTrack, v); }},
    {"transpose", [](RegionDesc& r, const std::string& v) { SetInt(r.transpose, v); }},
    {"tune", [](RegionDesc& r, const std::string& v) { SetReal(r.tune, v); }},
    {"volume", [](RegionDesc& r, const std::string& v) { SetReal(r.volume, v); }},
    {"pan", [](RegionDesc& r, const std::string& v) { SetReal(r.pan, v); }},
    {"amp_veltrack", [](RegionDesc& r, const std::string& v) { SetReal(r.ampVeltrack, v); }},
    {"ampeg_delay", [](RegionDesc& r, const std::string& v) { SetReal(r.delay, v); }},
    {"ampeg_attack", [](RegionDesc& r, const std::string& v) { SetReal(r.attack, v); }},
    {"ampeg_hold", [](RegionDesc& r, const std::string& v) { SetReal(r.hold, v); }},
    {"ampeg_decay", [](RegionDesc& r, const std::string& v) { SetReal(r.decay, v); }},
    {"ampeg_sustain", [](RegionDesc& r, const std::string& v) { SetReal(r.sustain, v); }},
    {"ampeg_release", [](RegionDesc& r, const std::string& v) { SetReal(r.release, v); }},
    {"offset", [](RegionDesc& r, const std::string& v) { SetInt(r.offset, v); }},
    {"group", [](RegionDesc& r, const std::string& v) { SetInt(r.group, v); }},
    {"off_by", [](RegionDesc& r, const std::string& v) { SetInt(r.offBy, v); }},
    {"offby", [](RegionDesc& r, const std::string& v) { SetInt(r.offBy, v); }},
    {"trigger",
     [](RegionDesc& r, const std::string& v) {
         r.trigger = v == "release" ? Trigger::Release : Trigger::Attack;
     }},
    {"cutoff",
     [](RegionDesc& r, const std::string& v) {
         SetReal(r.cutoff, v);
         if (r.filter == FilterType::None)
             r.filter = FilterType::Lpf2p;
     }},
    {"resonance", [](RegionDesc& r, const std::string& v) { SetReal(r.resonance, v); }},
};

RegionDesc DescribeRegion(const OpcodeList& ops) {
    RegionDesc r;
    for (const auto& [name, value] : ops)
        for (const auto& [known, set] : RegionOpcodes)
            if (name == known) {
                set(r, value);
                break;
            }
    if (r.filter != FilterType::None)
        if (const std::string* type = FindAny(ops, {"fil_type", "filtype"}))
            r.filter = FilterFromName(*type);
    // Values a file may hold beyond any sense are held to what the synth handles.
    r.keyTrack = std::clamp(r.keyTrack, -1200.0, 1200.0);
    r.transpose = std::clamp(r.transpose, -127, 127);
    r.tune = std::clamp(r.tune, -9600.0, 9600.0);
    r.volume = std::clamp(r.volume, -144.0, 48.0);
    r.pan = std::clamp(r.pan, -100.0, 100.0);
    r.ampVeltrack = std::clamp(r.ampVeltrack, -100.0, 100.0);
    for (double* time : {&r.delay, &r.attack, &r.hold, &r.decay, &r.release})
        *time = std::clamp(*time, 0.0, 100.0);
    r.sustain = std::clamp(r.sustain, 0.0, 100.0);
    r.resonance = std::clamp(r.resonance, -96.0, 40.0);
    return r;
}

// Fixes the play range and the loop of a region against its sample.
void ResolveLoop(const OpcodeList& ops, const SampleData& sample, RegionDesc& r) {
    const std::int64_t last = sample.frames - 1;
    r.end = last;
    if (const std::string* end = FindOpcode(ops, "end"))
        SetInt(r.end, *end);
    r.end = std::min(r.end, last);
    r.offset = std::clamp<std::int64_t>(r.offset, 0, std::max<std::int64_t>(r.end, 0));

    const std::string* mode = FindAny(ops, {"loop_mode", "loopmode"});
    if (mode && *mode == "one_shot")
        r.loopMode = LoopMode::OneShot;
    else if (mode && *mode == "loop_continuous")
        r.loopMode = LoopMode::Continuous;
    else if (mode && *mode == "loop_sustain")
        r.loopMode = LoopMode::Sustain;
    else if (mode)
        r.loopMode = LoopMode::NoLoop;
    else
        r.loopMode = sample.hasLoop ? LoopMode::Continuous : LoopMode::NoLoop;

    r.loopStart = sample.hasLoop ? sample.loopStart : 0;
    r.loopEnd = sample.hasLoop ? sample.loopEnd : r.end;
    if (const std::string* start = FindAny(ops, {"loop_start", "loopstart"}))
        if (std::optional<double> value = ParseNumber(*start))
            r.loopStart = static_cast<std::int64_t>(*value);
    if (const std::string* end = FindAny(ops, {"loop_end", "loopend"}))
        if (std::optional<double> value = ParseNumber(*end))
            r.loopEnd = static_cast<std::int64_t>(*value);
    r.loopEnd = std::min(r.loopEnd, r.end);
    if ((r.loopMode == LoopMode::Continuous || r.loopMode == LoopMode::Sustain) &&
        (r.loopStart < 0 || r.loopStart >= r.loopEnd))
        r.loopMode = LoopMode::NoLoop;
}

} // namespace

std::unique_ptr<Instrument> BuildInstrument(std::string_view text, const std::string& folder,
                                            SampleCache& samples) {
    auto instrument = std::make_unique<Instrument>();
    std::unordered_map<std::string, int> sampleIndex;
    for (const SfzRegionText& region : ScanSfzText(text)) {
        const std::string* name = FindOpcode(region.opcodes, "sample");
        if (!name || name->empty())
            continue;
        RegionDesc desc = DescribeRegion(region.opcodes);
        std::string path = ResolveSample(folder, region.defaultPath, *name);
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
            ResolveLoop(region.opcodes, sample, desc);
        instrument->regions.push_back(desc);
    }
    return instrument;
}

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

std::unique_ptr<Instrument> LoadInstrument(const std::string& sfzPath) {
    SampleCache samples;
    return LoadInstrument(sfzPath, samples);
}

std::unique_ptr<Instrument> BuildInstrument(std::string_view text, const std::string& folder) {
    SampleCache samples;
    return BuildInstrument(text, folder, samples);
}
