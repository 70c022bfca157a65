/*
 * Turns .sfz opcode text into the fields of a RegionDraft, and curve text into 128-point tables.
 * ApplyOpcode tries a name as a plain entry of a hash table, then as a base followed by a
 * controller or velocity number, then as an envelope or LFO prefix followed by a stage; a name
 * that none of them knows is dropped. Values are stored as they come, so order matters: a later
 * opcode overrides an earlier one for the same field. The curve functions work apart from the
 * draft: ReadCurve gathers points, CurveFromPoints fills in the values between them and
 * BuiltInCurves computes the standard set.
 */
#include "player/RegionOpcodes.h"

#include "player/SfzText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

namespace {

// Clamps before the cast, because converting a double that the target type cannot hold is
// undefined behaviour: 300 for a field held to 0..127 arrives as 127. Integer targets lose the
// fraction, so 63.9 becomes 63. Text that does not parse leaves the target as it was. low must not
// exceed high, as std::clamp requires.
template <typename T> void Number(T& target, std::string_view text, double low, double high) {
    if (std::optional<double> value = ParseNumber(text))
        target = static_cast<T>(std::clamp(*value, low, high));
}

// Within 1e15 a double converts to a 64-bit count exactly.
void Count(std::int64_t& target, std::string_view text, double low = 0.0) {
    // The floor is 0 unless the caller lowers it: group and off_by go down to -1e15, end to -1.
    Number(target, text, low, 1e15);
}

// A note that parses is pulled into low..127 rather than rejected, so 200 becomes 127. lokey and
// hikey pass -1 as low; the other callers stop at 0.
template <typename T> void Note(T& target, std::string_view text, int low = 0) {
    if (std::optional<int> note = ParseNote(text))
        target = static_cast<T>(std::clamp(*note, low, 127));
}

// The default range is that of a MIDI data byte; channels pass 1..16 and the sequence opcodes
// 1..100 instead.
void Byte(std::uint8_t& target, std::string_view text, double low = 0.0, double high = 127.0) {
    Number(target, text, low, high);
}

// Matches the exact, lower-case name.
FilterType FilterFromName(std::string_view name) {
    static const std::pair<const char*, FilterType> Types[] = {
        {"lpf_1p", FilterType::Lpf1p}, {"lpf_2p", FilterType::Lpf2p}, {"lpf_4p", FilterType::Lpf4p},
        {"hpf_1p", FilterType::Hpf1p}, {"hpf_2p", FilterType::Hpf2p}, {"bpf_2p", FilterType::Bpf2p},
        {"brf_2p", FilterType::Brf2p},
    };
    for (const auto& [text, type] : Types)
        if (name == text)
            return type;
    // The fallback is the type a fresh RegionDraft starts with, so an unknown name gives the same
    // filter as no fil_type at all.
    return FilterType::Lpf2p;
}

// Only the exact word "gain" selects Gain; every other text selects Power.
FadeCurve CurveFromName(std::string_view name) {
    return name == "gain" ? FadeCurve::Gain : FadeCurve::Power;
}

// Envelope opcodes by their name after "ampeg_", "fileg_" or "pitcheg_".
void SetEnvelope(EnvelopeDesc& eg, std::string_view stage, std::string_view v) {
    // Ties a stage name to the field it sets and the range that field is held to. The member
    // pointer lets one loop serve all three envelopes, so another float field of EnvelopeDesc
    // becomes readable by adding a row.
    struct Row {
        const char* name;
        float EnvelopeDesc::*field;
        double low, high;
    };
    static const Row Rows[] = {
        {"delay", &EnvelopeDesc::delay, 0, 100},
        {"start", &EnvelopeDesc::start, 0, 100},
        {"attack", &EnvelopeDesc::attack, 0, 100},
        {"hold", &EnvelopeDesc::hold, 0, 100},
        {"decay", &EnvelopeDesc::decay, 0, 100},
        {"sustain", &EnvelopeDesc::sustain, 0, 100},
        {"release", &EnvelopeDesc::release, 0, 100},
        {"depth", &EnvelopeDesc::depth, -12000, 12000},
        {"vel2delay", &EnvelopeDesc::velDelay, -100, 100},
        {"vel2attack", &EnvelopeDesc::velAttack, -100, 100},
        {"vel2hold", &EnvelopeDesc::velHold, -100, 100},
        {"vel2decay", &EnvelopeDesc::velDecay, -100, 100},
        {"vel2sustain", &EnvelopeDesc::velSustain, -100, 100},
        {"vel2release", &EnvelopeDesc::velRelease, -100, 100},
        {"vel2depth", &EnvelopeDesc::velDepth, -12000, 12000},
    };
    for (const Row& row : Rows)
        if (stage == row.name) {
            Number(eg.*row.field, v, row.low, row.high);
            return;
        }
}

// LFO opcodes by their name after "amplfo_", "fillfo_" or "pitchlfo_".
void SetLfo(LfoDesc& lfo, std::string_view name, std::string_view v, double depthLimit) {
    // depthLimit comes from the caller because the range of a depth differs by LFO: 10 for
    // amplfo_, 1200 for the other two. It bounds the two aftertouch depths as well. A name outside
    // this chain changes nothing.
    if (name == "delay")
        Number(lfo.delay, v, 0, 100);
    else if (name == "fade")
        Number(lfo.fade, v, 0, 100);
    else if (name == "freq")
        Number(lfo.freq, v, 0, 20);
    else if (name == "depth")
        Number(lfo.depth, v, -depthLimit, depthLimit);
    else if (name == "depthchanaft")
        Number(lfo.depthChanAft, v, -depthLimit, depthLimit);
    else if (name == "depthpolyaft")
        Number(lfo.depthPolyAft, v, -depthLimit, depthLimit);
    else if (name == "freqchanaft")
        Number(lfo.freqChanAft, v, -200, 200);
    else if (name == "freqpolyaft")
        Number(lfo.freqPolyAft, v, -200, 200);
}

using Setter = void (*)(RegionDraft&, std::string_view);

// The opcodes without a number in their name.
const std::pair<const char*, Setter> PlainOpcodes[] = {
    {"key",
     [](RegionDraft& d, std::string_view v) {
         // One opcode sets three fields: key=60 makes the range 60..60 and the pitch centre 60. A
         // note of -1 is kept in the range but becomes 0 for the centre. A lokey, hikey or
         // pitch_keycenter that follows replaces its own field only; one that came before is
         // overwritten here.
         if (std::optional<int> note = ParseNote(v)) {
             d.desc.loKey = d.desc.hiKey = static_cast<std::int16_t>(std::clamp(*note, -1, 127));
             d.desc.keyCenter = std::clamp(*note, 0, 127);
         }
     }},
    {"lokey", [](RegionDraft& d, std::string_view v) { Note(d.desc.loKey, v, -1); }},
    {"hikey", [](RegionDraft& d, std::string_view v) { Note(d.desc.hiKey, v, -1); }},
    {"lovel", [](RegionDraft& d, std::string_view v) { Byte(d.desc.loVel, v); }},
    {"hivel", [](RegionDraft& d, std::string_view v) { Byte(d.desc.hiVel, v); }},
    {"lochan", [](RegionDraft& d, std::string_view v) { Byte(d.desc.loChan, v, 1, 16); }},
    {"hichan", [](RegionDraft& d, std::string_view v) { Byte(d.desc.hiChan, v, 1, 16); }},
    {"lobend", [](RegionDraft& d, std::string_view v) { Number(d.desc.loBend, v, -8192, 8192); }},
    {"hibend", [](RegionDraft& d, std::string_view v) { Number(d.desc.hiBend, v, -8192, 8192); }},
    {"lochanaft", [](RegionDraft& d, std::string_view v) { Byte(d.desc.loChanAft, v); }},
    {"hichanaft", [](RegionDraft& d, std::string_view v) { Byte(d.desc.hiChanAft, v); }},
    {"lopolyaft", [](RegionDraft& d, std::string_view v) { Byte(d.desc.loPolyAft, v); }},
    {"hipolyaft", [](RegionDraft& d, std::string_view v) { Byte(d.desc.hiPolyAft, v); }},
    {"lorand", [](RegionDraft& d, std::string_view v) { Number(d.desc.loRand, v, 0, 1); }},
    {"hirand", [](RegionDraft& d, std::string_view v) { Number(d.desc.hiRand, v, 0, 1); }},
    {"seq_length", [](RegionDraft& d, std::string_view v) { Byte(d.desc.seqLength, v, 1, 100); }},
    {"seq_position",
     [](RegionDraft& d, std::string_view v) { Byte(d.desc.seqPosition, v, 1, 100); }},
    {"sw_lokey", [](RegionDraft& d, std::string_view v) { Note(d.desc.swLoKey, v); }},
    {"sw_hikey", [](RegionDraft& d, std::string_view v) { Note(d.desc.swHiKey, v); }},
    {"sw_last", [](RegionDraft& d, std::string_view v) { Note(d.desc.swLast, v); }},
    {"sw_down", [](RegionDraft& d, std::string_view v) { Note(d.desc.swDown, v); }},
    {"sw_up", [](RegionDraft& d, std::string_view v) { Note(d.desc.swUp, v); }},
    {"sw_previous", [](RegionDraft& d, std::string_view v) { Note(d.desc.swPrevious, v); }},
    {"sw_default", [](RegionDraft& d, std::string_view v) { Note(d.desc.swDefault, v); }},
    {"sw_vel", [](RegionDraft& d, std::string_view v) { d.desc.swVelPrevious = v == "previous"; }},
    {"trigger",
     [](RegionDraft& d, std::string_view v) {
         // "release" and "release_key" mean the same here. A word that matches none of those
         // listed selects Attack, replacing what an earlier opcode set.
         d.desc.trigger = v == "release" || v == "release_key" ? Trigger::Release
                          : v == "first"                       ? Trigger::First
                          : v == "legato"                      ? Trigger::Legato
                                                               : Trigger::Attack;
     }},
    {"group", [](RegionDraft& d, std::string_view v) { Count(d.desc.group, v, -1e15); }},
    {"off_by", [](RegionDraft& d, std::string_view v) { Count(d.desc.offBy, v, -1e15); }},
    {"offby", [](RegionDraft& d, std::string_view v) { Count(d.desc.offBy, v, -1e15); }},
    {"off_mode",
     [](RegionDraft& d, std::string_view v) {
         // Anything but "normal" selects Fast. The offmode entry below repeats this rule instead
         // of going through Aliases, so a change has to be made in both.
         d.desc.offMode = v == "normal" ? OffMode::Normal : OffMode::Fast;
     }},
    {"offmode",
     [](RegionDraft& d, std::string_view v) {
         d.desc.offMode = v == "normal" ? OffMode::Normal : OffMode::Fast;
     }},
    {"delay", [](RegionDraft& d, std::string_view v) { Number(d.desc.delay, v, 0, 100); }},
    {"delay_random",
     [](RegionDraft& d, std::string_view v) { Number(d.desc.delayRandom, v, 0, 100); }},
    {"offset", [](RegionDraft& d, std::string_view v) { Count(d.desc.offset, v); }},
    {"offset_random", [](RegionDraft& d, std::string_view v) { Count(d.desc.offsetRandom, v); }},
    {"end",
     [](RegionDraft& d, std::string_view v) {
         // The floor of -1 lets a negative end through as exactly -1: end=-5 is stored as -1,
         // while offset=-5 becomes 0.
         Count(d.desc.end, v, -1);
         d.endGiven = true;
     }},
    {"loop_mode",
     [](RegionDraft& d, std::string_view v) {
         // Words other than the three tested become NoLoop. The draft's loopMode is an optional,
         // so a region without this opcode stays distinct from one that asks for no loop.
         d.loopMode = v == "one_shot"          ? LoopMode::OneShot
                      : v == "loop_continuous" ? LoopMode::Continuous
                      : v == "loop_sustain"    ? LoopMode::Sustain
                                               : LoopMode::NoLoop;
     }},
    {"loop_start",
     [](RegionDraft& d, std::string_view v) {
         // Each loop bound has its own flag, so a region that gives only loop_start can be told
         // from one that gives both.
         Count(d.desc.loopStart, v);
         d.loopStartGiven = true;
     }},
    {"loop_end",
     [](RegionDraft& d, std::string_view v) {
         Count(d.desc.loopEnd, v);
         d.loopEndGiven = true;
     }},
    {"transpose", [](RegionDraft& d, std::string_view v) { Number(d.desc.transpose, v, -127, 127); }},
    {"tune", [](RegionDraft& d, std::string_view v) { Number(d.desc.tune, v, -9600, 9600); }},
    {"pitch_keycenter", [](RegionDraft& d, std::string_view v) { Note(d.desc.keyCenter, v); }},
    {"pitch_keytrack",
     [](RegionDraft& d, std::string_view v) { Number(d.desc.keyTrack, v, -1200, 1200); }},
    {"pitch_veltrack",
     [](RegionDraft& d, std::string_view v) { Number(d.desc.pitchVeltrack, v, -9600, 9600); }},
    {"pitch_random",
     [](RegionDraft& d, std::string_view v) { Number(d.desc.pitchRandom, v, 0, 9600); }},
    {"bend_up", [](RegionDraft& d, std::string_view v) { Number(d.desc.bendUp, v, -4800, 4800); }},
    {"bend_down",
     [](RegionDraft& d, std::string_view v) { Number(d.desc.bendDown, v, -4800, 4800); }},
    {"bend_step", [](RegionDraft& d, std::string_view v) { Number(d.desc.bendStep, v, 1, 1200); }},
    {"fil_type",
     [](RegionDraft& d, std::string_view v) { d.filterType = FilterFromName(v); }},
    {"cutoff",
     [](RegionDraft& d, std::string_view v) {
         // The text is parsed here first so that cutoffGiven is set only together with a usable
         // number; Number alone would not tell whether it stored anything.
         if (ParseNumber(v)) {
             Number(d.desc.cutoff, v, 0, 100000);
             d.cutoffGiven = true;
         }
     }},
    {"resonance", [](RegionDraft& d, std::string_view v) { Number(d.desc.resonance, v, 0, 40); }},
    {"fil_keytrack",
     [](RegionDraft& d, std::string_view v) { Number(d.desc.filKeytrack, v, -1200, 1200); }},
    {"fil_keycenter", [](RegionDraft& d, std::string_view v) { Note(d.desc.filKeycenter, v); }},
    {"fil_veltrack",
     [](RegionDraft& d, std::string_view v) { Number(d.desc.filVeltrack, v, -9600, 9600); }},
    {"cutoff_chanaft",
     [](RegionDraft& d, std::string_view v) { Number(d.desc.cutoffChanAft, v, -9600, 9600); }},
    {"cutoff_polyaft",
     [](RegionDraft& d, std::string_view v) { Number(d.desc.cutoffPolyAft, v, -9600, 9600); }},
    {"volume", [](RegionDraft& d, std::string_view v) { Number(d.desc.volume, v, -144, 6); }},
    {"pan", [](RegionDraft& d, std::string_view v) { Number(d.desc.pan, v, -100, 100); }},
    {"width", [](RegionDraft& d, std::string_view v) { Number(d.desc.width, v, -100, 100); }},
    {"position", [](RegionDraft& d, std::string_view v) { Number(d.desc.position, v, -100, 100); }},
    {"amp_keytrack",
     [](RegionDraft& d, std::string_view v) { Number(d.desc.ampKeytrack, v, -96, 12); }},
    {"amp_keycenter", [](RegionDraft& d, std::string_view v) { Note(d.desc.ampKeycenter, v); }},
    {"amp_veltrack",
     [](RegionDraft& d, std::string_view v) { Number(d.desc.ampVeltrack, v, -100, 100); }},
    {"amp_random", [](RegionDraft& d, std::string_view v) { Number(d.desc.ampRandom, v, 0, 24); }},
    {"rt_decay", [](RegionDraft& d, std::string_view v) { Number(d.desc.rtDecay, v, 0, 200); }},
    {"xfin_lokey", [](RegionDraft& d, std::string_view v) { Note(d.desc.xfinLoKey, v); }},
    {"xfin_hikey", [](RegionDraft& d, std::string_view v) { Note(d.desc.xfinHiKey, v); }},
    {"xfout_lokey", [](RegionDraft& d, std::string_view v) { Note(d.desc.xfoutLoKey, v); }},
    {"xfout_hikey", [](RegionDraft& d, std::string_view v) { Note(d.desc.xfoutHiKey, v); }},
    {"xfin_lovel", [](RegionDraft& d, std::string_view v) { Byte(d.desc.xfinLoVel, v); }},
    {"xfin_hivel", [](RegionDraft& d, std::string_view v) { Byte(d.desc.xfinHiVel, v); }},
    {"xfout_lovel", [](RegionDraft& d, std::string_view v) { Byte(d.desc.xfoutLoVel, v); }},
    {"xfout_hivel", [](RegionDraft& d, std::string_view v) { Byte(d.desc.xfoutHiVel, v); }},
    {"xf_keycurve", [](RegionDraft& d, std::string_view v) { d.desc.xfKeyCurve = CurveFromName(v); }},
    {"xf_velcurve", [](RegionDraft& d, std::string_view v) { d.desc.xfVelCurve = CurveFromName(v); }},
    {"xf_cccurve", [](RegionDraft& d, std::string_view v) { d.desc.xfCcCurve = CurveFromName(v); }},
};

// Aliases the catalogue knows, by the name the table holds.
const std::pair<const char*, const char*> Aliases[] = {
    {"loopstart", "loop_start"}, {"loopend", "loop_end"},   {"loopmode", "loop_mode"},
    {"bendup", "bend_up"},       {"benddown", "bend_down"}, {"bendstep", "bend_step"},
    {"filtype", "fil_type"},     {"rtdecay", "rt_decay"},
};

// Built on the first call and shared by every later one. The keys are views of string literals,
// which live as long as the program, so the table owns no text.
const std::unordered_map<std::string_view, Setter>& PlainTable() {
    static const std::unordered_map<std::string_view, Setter> table = [] {
        std::unordered_map<std::string_view, Setter> t;
        for (const auto& [name, set] : PlainOpcodes)
            t.emplace(name, set);
        // Aliases go in second because at() looks up the entries just added. It throws when an
        // alias points to a name missing from PlainOpcodes, so both tables have to be changed
        // together.
        for (const auto& [alias, name] : Aliases)
            t.emplace(alias, t.at(name));
        return t;
    }();
    return table;
}

// Names a controller may change, as they stand before "_onccN", "_ccN", "ccN" or "_curveccN".
const std::pair<const char*, CcTarget> CcTargets[] = {
    {"volume", CcTarget::Volume},
    {"gain", CcTarget::Volume},
    {"amplitude", CcTarget::Amplitude},
    {"pan", CcTarget::Pan},
    {"width", CcTarget::Width},
    {"position", CcTarget::Position},
    {"tune", CcTarget::Pitch},
    {"pitch", CcTarget::Pitch},
    {"cutoff", CcTarget::Cutoff},
    {"resonance", CcTarget::Resonance},
    {"delay", CcTarget::Delay},
    {"offset", CcTarget::Offset},
    {"ampeg_delay", CcTarget::AmpEgDelay},
    {"ampeg_start", CcTarget::AmpEgStart},
    {"ampeg_attack", CcTarget::AmpEgAttack},
    {"ampeg_hold", CcTarget::AmpEgHold},
    {"ampeg_decay", CcTarget::AmpEgDecay},
    {"ampeg_sustain", CcTarget::AmpEgSustain},
    {"ampeg_release", CcTarget::AmpEgRelease},
    {"pitchlfo_depth", CcTarget::PitchLfoDepth},
    {"pitchlfo_freq", CcTarget::PitchLfoFreq},
    {"fillfo_depth", CcTarget::FilLfoDepth},
    {"fillfo_freq", CcTarget::FilLfoFreq},
    {"amplfo_depth", CcTarget::AmpLfoDepth},
    {"amplfo_freq", CcTarget::AmpLfoFreq},
};

// The amount a controller may add at most, per target.
double CcAmountLimit(CcTarget target) {
    // ApplyNumbered uses the result in both directions: volume_oncc7=-200 is stored as -144. The
    // LFO depth limits equal those ApplyPrefixed passes to SetLfo.
    switch (target) {
    case CcTarget::Volume:
        return 144;
    case CcTarget::Amplitude:
        return 100;
    case CcTarget::Pan:
    case CcTarget::Width:
    case CcTarget::Position:
        return 200;
    case CcTarget::Pitch:
    case CcTarget::Cutoff:
        return 9600;
    case CcTarget::Resonance:
        return 40;
    case CcTarget::Offset:
        return 1e9;
    case CcTarget::PitchLfoDepth:
    case CcTarget::FilLfoDepth:
        return 1200;
    case CcTarget::AmpLfoDepth:
        return 10;
    case CcTarget::PitchLfoFreq:
    case CcTarget::FilLfoFreq:
    case CcTarget::AmpLfoFreq:
        return 200;
    // A target newly added to CcTarget lands here and gets 100 without any compiler warning, so
    // give it a case when that range does not fit.
    default:
        return 100; // envelope times and levels, delay
    }
}

// Expects the name with its controller suffix already removed and compares it whole, so "cutoff_"
// or "cutoff_on" would not be found.
std::optional<CcTarget> TargetFromName(std::string_view name) {
    for (const auto& [text, target] : CcTargets)
        if (name == text)
            return target;
    return std::nullopt;
}

// Shortens only the view, never the text behind it, and leaves the view untouched when it returns
// false; ApplyNumbered relies on that to try several suffixes in a row. A name that consists of
// nothing but the suffix is refused, so what remains is never empty.
bool StripSuffix(std::string_view& name, std::string_view suffix) {
    if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
        return false;
    name.remove_suffix(suffix.size());
    return true;
}

// Amount and curve of one modulation come as separate opcodes in either order; both find the same
// entry through the controller and target. Names sharing a target share the entry too, so
// gain_oncc7 after volume_oncc7 replaces its amount. The reference points into a vector and is
// valid only until the next entry is added.
CcMod& ModFor(RegionDraft& d, std::uint8_t cc, CcTarget target) {
    std::vector<CcMod>& mods = d.desc.ccMods.Edit();
    for (CcMod& mod : mods)
        if (mod.cc == cc && mod.target == target)
            return mod;
    // A new entry starts with curve 0 and amount 0, so a curve opcode alone adds a modulation that
    // has no amount yet.
    mods.push_back({cc, target, 0, 0.0f});
    return mods.back();
}

// Finds the item that match accepts or appends fresh, which keeps one item per key. match has to
// accept fresh as well, or each call would append another. Use the returned reference before the
// list grows again.
template <typename T, typename Match> T& EntryFor(SharedList<T>& list, Match match, T fresh) {
    std::vector<T>& items = list.Edit();
    for (T& item : items)
        if (match(item))
            return item;
    items.push_back(fresh);
    return items.back();
}

// Opcodes whose name ends in a controller number or a velocity.
bool ApplyNumbered(RegionDraft& d, std::string_view base, int n, std::string_view v) {
    // True means the name is dealt with, even when its number or value was rejected; false lets
    // ApplyOpcode go on to the prefixes.
    if (base == "amp_velcurve_") {
        if (n > 127)
            return true;
        float gain = 0.0f;
        // Tested before EntryFor is called, since that would otherwise leave a point with gain 0
        // for a value that does not parse.
        if (!ParseNumber(v))
            return true;
        Number(gain, v, 0, 1);
        // A velocity given twice keeps one point with the later gain: amp_velcurve_64=0.5 followed
        // by amp_velcurve_64=0.8 leaves 0.8.
        auto& point = EntryFor(
            d.velPoints, [&](const auto& p) { return p.first == n; },
            std::pair<std::uint8_t, float>(static_cast<std::uint8_t>(n), 0.0f));
        point.second = gain;
        return true;
    }
    if (n > 127)
        return true; // controllers beyond MIDI's are not played
    // The check above has to come before this cast: controller 300 would wrap to 44 and change the
    // wrong one.
    const auto cc = static_cast<std::uint8_t>(n);
    auto byCc = [&](const auto& item) { return item.cc == cc; };
    if (base == "locc" || base == "hicc") {
        // The range starts at 0..127 so that a bound not given excludes nothing: locc1=64 alone
        // means 64..127.
        CcRange& range = EntryFor(d.desc.ccRanges, byCc, CcRange{cc, 0, 127});
        Byte(base == "locc" ? range.lo : range.hi, v);
        return true;
    }
    if (base == "on_locc" || base == "on_hicc") {
        CcRange& range = EntryFor(d.desc.ccTriggers, byCc, CcRange{cc, 0, 127});
        Byte(base == "on_locc" ? range.lo : range.hi, v);
        return true;
    }
    // The four bounds of a controller's fade come as separate opcodes and meet in one entry. Key
    // and velocity crossfades have no number in their names and were handled by the plain table.
    if (base.starts_with("xfin_") || base.starts_with("xfout_")) {
        CcFade& fade = EntryFor(d.desc.ccFades, byCc, CcFade{cc, 0, 0, 127, 127});
        if (base == "xfin_locc")
            Byte(fade.inLo, v);
        else if (base == "xfin_hicc")
            Byte(fade.inHi, v);
        else if (base == "xfout_locc")
            Byte(fade.outLo, v);
        else if (base == "xfout_hicc")
            Byte(fade.outHi, v);
        return true;
    }
    std::string_view name = base;
    // The order of the suffixes matters, longest first. In "cutoff_oncc" the plain "cc" would also
    // match, but would leave "cutoff_on", which names no target. The bare "cc" comes last and
    // serves names such as ampeg_attackcc20. The chain stops at the first suffix removed.
    const bool curve = StripSuffix(name, "_curvecc");
    if (!curve && !StripSuffix(name, "_oncc") && !StripSuffix(name, "_cc") &&
        !StripSuffix(name, "cc"))
        return false;
    std::optional<CcTarget> target = TargetFromName(name);
    if (!target)
        return false;
    std::optional<double> value = ParseNumber(v);
    // Returning before ModFor keeps a value that does not parse from adding an empty modulation.
    if (!value)
        return true;
    CcMod& mod = ModFor(d, cc, *target);
    if (curve) {
        mod.curve = static_cast<std::int16_t>(std::clamp(*value, 0.0, double{MaxCurveIndex}));
    } else {
        const double limit = CcAmountLimit(*target);
        mod.amount = static_cast<float>(std::clamp(*value, -limit, limit));
    }
    return true;
}

// Sees only names that ApplyNumbered declined or that carry no usable number; ampeg_attackcc20 has
// become a modulation by then and does not arrive as a stage.
bool ApplyPrefixed(RegionDraft& d, std::string_view name, std::string_view v) {
    static const std::pair<const char*, EnvelopeDesc RegionDesc::*> Envelopes[] = {
        {"ampeg_", &RegionDesc::ampEg},
        {"fileg_", &RegionDesc::filEg},
        {"pitcheg_", &RegionDesc::pitchEg},
    };
    for (const auto& [prefix, eg] : Envelopes)
        if (name.starts_with(prefix)) {
            // Passes on what follows the prefix: ampeg_vel2attack reaches SetEnvelope as
            // "vel2attack". A matching prefix settles the name even when the stage is unknown.
            SetEnvelope(d.desc.*eg, name.substr(std::string_view(prefix).size()), v);
            return true;
        }
    static const std::tuple<const char*, LfoDesc RegionDesc::*, double> Lfos[] = {
        {"amplfo_", &RegionDesc::ampLfo, 10},
        {"fillfo_", &RegionDesc::filLfo, 1200},
        {"pitchlfo_", &RegionDesc::pitchLfo, 1200},
    };
    for (const auto& [prefix, lfo, limit] : Lfos)
        if (name.starts_with(prefix)) {
            SetLfo(d.desc.*lfo, name.substr(std::string_view(prefix).size()), v, limit);
            return true;
        }
    return false;
}

} // namespace

void ApplyOpcode(RegionDraft& draft, std::string_view name, std::string_view value) {
    const auto& table = PlainTable();
    if (auto it = table.find(name); it != table.end()) {
        it->second(draft, value);
        return;
    }
    // Walks back over the trailing digits, so digits ends up as the length of the base:
    // "cutoff_oncc74" gives the base "cutoff_oncc" and 74. Digits inside a name, as in vel2attack,
    // are not touched.
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    // At most three digits keeps the number within 999, so std::stoi cannot throw. A longer run of
    // digits goes straight to the prefixes.
    if (digits < name.size() && name.size() - digits <= 3) {
        const int n = std::stoi(std::string(name.substr(digits)));
        if (ApplyNumbered(draft, name.substr(0, digits), n, value))
            return;
    }
    ApplyPrefixed(draft, name, value);
}

// Positions must lie within 0..127, as each one indexes the 128-point table; ReadCurve and
// ApplyNumbered drop larger ones before storing a point. The input may be unsorted and may repeat
// a position.
Instrument::Curve CurveFromPoints(std::span<const std::pair<std::uint8_t, float>> given) {
    std::vector<std::pair<std::uint8_t, float>> points(given.begin(), given.end());
    // The stable sort keeps points at the same position in the order given, so the last one
    // decides the value there.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // After these two steps there are at least two points and they span the whole table. With none
    // given they are (0, 0) and (127, 1), a straight ramp.
    if (points.empty() || points.front().first != 0)
        points.insert(points.begin(), {0, 0.0f});
    if (points.back().first != 127)
        points.emplace_back(127, 1.0f);
    Instrument::Curve curve{};
    // Fills each stretch between neighbouring points, both ends included. With (0, 0), (64, 0.5)
    // and (127, 1), entry 32 becomes 0.5 * 32 / 64 = 0.25. Two points at one position make x1
    // equal x0; taking y1 there avoids a division by zero and lets the later point win.
    for (std::size_t p = 0; p + 1 < points.size(); ++p) {
        const auto [x0, y0] = points[p];
        const auto [x1, y1] = points[p + 1];
        for (int x = x0; x <= x1; ++x)
            curve[static_cast<std::size_t>(x)] =
                x1 == x0 ? y1 : y0 + (y1 - y0) * static_cast<float>(x - x0) / (x1 - x0);
    }
    return curve;
}

// Points are collected in file order, repeats included, whether or not an index was found; sorting
// is left to CurveFromPoints.
CurveText ReadCurve(const std::vector<std::pair<std::string, std::string>>& opcodes) {
    CurveText out;
    for (const auto& [name, value] : opcodes) {
        if (name == "curve_index") {
            // An index outside 0..MaxCurveIndex is ignored rather than clamped, since clamping
            // would put the curve in another one's place. A fraction is cut off, so 7.9 gives 7.
            if (std::optional<double> index = ParseNumber(value))
                if (*index >= 0 && *index <= MaxCurveIndex)
                    out.index = static_cast<int>(*index);
        } else if (name.size() == 4 && name[0] == 'v' &&
                   std::all_of(name.begin() + 1, name.end(), [](char c) {
                       // The cast is needed because isdigit is undefined for negative values,
                       // which a plain char can hold for non-ASCII text.
                       return std::isdigit(static_cast<unsigned char>(c));
                   })) {
            // The name is "v" and exactly three digits here, so std::stoi cannot fail: "v064"
            // gives 64, while "v64" did not get this far. A position above 127 is dropped before
            // the cast to a byte; the value is clamped instead.
            const int x = std::stoi(name.substr(1));
            std::optional<double> y = ParseNumber(value);
            if (x <= 127 && y)
                out.points.emplace_back(static_cast<std::uint8_t>(x),
                                        static_cast<float>(std::clamp(*y, -1e6, 1e6)));
        }
    }
    return out;
}

// The place in the vector is the number by which .sfz text selects a curve, so the order is fixed.
std::vector<Instrument::Curve> BuiltInCurves() {
    std::vector<Instrument::Curve> curves(7);
    for (int i = 0; i < Instrument::CurvePoints; ++i) {
        // Dividing by 127 makes the last entry exactly 1, so the square root in curve 6 ends at 0
        // and never sees a negative number. For entry 64, x is about 0.504, which gives about
        // 0.008 in curve 1 and 0.254 in curve 4.
        const float x = static_cast<float>(i) / 127.0f;
        curves[0][i] = x;                   // linear
        curves[1][i] = 2.0f * x - 1.0f;     // bipolar
        curves[2][i] = 1.0f - x;            // inverted
        curves[3][i] = 1.0f - 2.0f * x;     // bipolar inverted
        curves[4][i] = x * x;               // concave
        curves[5][i] = std::sqrt(x);        // convex
        curves[6][i] = std::sqrt(1.0f - x); // convex inverted
    }
    return curves;
}
