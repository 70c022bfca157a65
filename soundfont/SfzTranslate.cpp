#include "soundfont/SfzSoundfont.h"

#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzRegion.h"
#include "soundfont/Sf2Generators.h"

#include <cctype>
#include <cmath>

namespace {

// base × 2^(amount / divisor): the exponent divided in extended precision, the power in double,
// the product rounded to single precision.
float PowerOfTwo(float base, float divisor, float amount) {
    // The operands are floats, so the cast makes the division itself run in long double.
    // PowerOfTwo(1, 1200, -1200) has the exponent -1 and gives 0.5.
    double exponent = static_cast<double>(static_cast<long double>(amount) / divisor);
    return static_cast<float>(static_cast<double>(base) * std::pow(2.0, exponent));
}

// Multiplies scale by 10 until floor(a × scale) and floor(b × scale) differ.
float SeparatingScale(float scale, float a, float b) {
    // Equal inputs never separate, so the loop needs its own end: from scale 1 the factor
    // overflows to infinity at the 39th step. NiceValue tests the result for that.
    for (int step = 0; step < 64 && std::isfinite(scale); ++step) {
        // The products are formed in double, so that two neighbouring floats are not rounded
        // together before floor compares them.
        if (std::floor(static_cast<double>(a) * scale) !=
            std::floor(static_cast<double>(b) * scale))
            return scale;
        scale = scale * 10.0f;
    }
    return scale;
}

// How a generator's merged amount v reaches the SFZ region.
enum class Rule {
    Nothing,       // used by other rows, or no SFZ equivalent
    Offset,        // offset := v + 32768 × the coarse offset
    End,           // end := sample length + v + 32768 × the coarse offset
    CoarseStart,   // without a fine start offset: the Offset row with v = 0
    CoarseEnd,     // without a fine end offset: the End row with v = 0
    NonZero,       // target := v × factor, when v ≠ 0
    LfoDepth,      // as NonZero; an LFO without its frequency generator runs at the default
    Cutoff,        // cutoff := the frequency, when below 20000 Hz
    ModLfoTime,    // per mod-LFO target in use, 0 timecents included (1 s)
    ModLfoFreq,    // per mod-LFO target in use, 0 cents included (8.176 Hz)
    VibLfoTime,    // when the vibrato LFO is in use, 0 timecents included
    VibLfoFreq,    // when the vibrato LFO is in use, 0 cents included
    ModEnvTime,    // per mod-envelope target in use, 0 timecents included (1 s)
    ModEnvSustain, // per mod-envelope target in use, also for v = 0
    VolEnvTime,    // target := seconds, 0 timecents included (1 s)
    VolEnvSustain, // target := the level of an attenuation of v centibels, in percent
    Volume,        // volume := -v × 0.04
    Always,        // target := v
    Group,         // group := v, then off_by := v
};

// A target opcode and, where several may be written, the pseudo-opcode that must be non-zero.
// An LFO depth's second target is its LFO's frequency, with the frequency generator's
// pseudo-opcode.
struct Target {
    const char* Opcode;
    const char* When;
};

// One table row: the generator it handles, the rule to apply and the opcodes to write. Factor is
// read by NonZero rows alone. Unfilled targets have a null Opcode and are skipped. Rows of the
// ModLfo and ModEnv rules must give a When for each opcode, because toTargetsInUse looks that name
// up without testing it for null.
struct Translation {
    int Generator;
    Rule How;
    double Factor;
    Target Targets[3];
};

constexpr const char* ModLfoToPitch = "sf2ModLfoToPitch";
constexpr const char* ModLfoToVolume = "sf2ModLfoToVolume";
constexpr const char* ModLfoToFilterFc = "sf2ModLfoToFilterFc";
constexpr const char* VibLfoToPitch = "sf2VibLfoToPitch";
constexpr const char* ModEnvToPitch = "sf2ModEnvToPitch";
constexpr const char* ModEnvToFilterFc = "sf2ModEnvToFilterFc";
constexpr const char* FreqModLfo = "sf2FreqModLFO";
constexpr const char* FreqVibLfo = "sf2FreqVibLFO";

// Generators not listed keep their pseudo-opcode, which gets the amount.
const Translation Translations[] = {
    {GenStartAddrsOffset, Rule::Offset, 1, {{"offset", nullptr}}},
    {GenEndAddrsOffset, Rule::End, 1, {{"end", nullptr}}},
    {GenStartAddrsCoarseOffset, Rule::CoarseStart, 1, {{"offset", nullptr}}},
    {GenEndAddrsCoarseOffset, Rule::CoarseEnd, 1, {{"end", nullptr}}},
    {GenModLfoToPitch,
     Rule::LfoDepth,
     1,
     {{"pitchlfo_depth", nullptr}, {"pitchlfo_freq", FreqModLfo}}},
    {GenVibLfoToPitch,
     Rule::LfoDepth,
     1,
     {{"pitchlfo_depth", nullptr}, {"pitchlfo_freq", FreqVibLfo}}},
    {GenModEnvToPitch, Rule::NonZero, 1, {{"pitcheg_depth", nullptr}}},
    {GenInitialFilterFc, Rule::Cutoff, 1, {{"cutoff", nullptr}}},
    {GenInitialFilterQ, Rule::NonZero, 0.1, {{"resonance", nullptr}}},
    {GenModLfoToFilterFc,
     Rule::LfoDepth,
     1,
     {{"fillfo_depth", nullptr}, {"fillfo_freq", FreqModLfo}}},
    {GenModEnvToFilterFc, Rule::NonZero, 1, {{"fileg_depth", nullptr}}},
    {GenModLfoToVolume,
     Rule::LfoDepth,
     0.1,
     {{"amplfo_depth", nullptr}, {"amplfo_freq", FreqModLfo}}},
    {GenChorusEffectsSend, Rule::NonZero, 0.1, {{"effect2", nullptr}}},
    {GenReverbEffectsSend, Rule::NonZero, 0.1, {{"effect1", nullptr}}},
    {GenPan, Rule::NonZero, 0.2, {{"pan", nullptr}}},
    {GenDelayModLfo,
     Rule::ModLfoTime,
     1,
     {{"pitchlfo_delay", ModLfoToPitch},
      {"amplfo_delay", ModLfoToVolume},
      {"fillfo_delay", ModLfoToFilterFc}}},
    {GenFreqModLfo,
     Rule::ModLfoFreq,
     1,
     {{"pitchlfo_freq", ModLfoToPitch},
      {"amplfo_freq", ModLfoToVolume},
      {"fillfo_freq", ModLfoToFilterFc}}},
    {GenDelayVibLfo, Rule::VibLfoTime, 1, {{"pitchlfo_delay", nullptr}}},
    {GenFreqVibLfo, Rule::VibLfoFreq, 1, {{"pitchlfo_freq", nullptr}}},
    {GenDelayModEnv,
     Rule::ModEnvTime,
     1,
     {{"pitcheg_delay", ModEnvToPitch}, {"fileg_delay", ModEnvToFilterFc}}},
    {GenAttackModEnv,
     Rule::ModEnvTime,
     1,
     {{"pitcheg_attack", ModEnvToPitch}, {"fileg_attack", ModEnvToFilterFc}}},
    {GenHoldModEnv,
     Rule::ModEnvTime,
     1,
     {{"pitcheg_hold", ModEnvToPitch}, {"fileg_hold", ModEnvToFilterFc}}},
    {GenDecayModEnv,
     Rule::ModEnvTime,
     1,
     {{"pitcheg_decay", ModEnvToPitch}, {"fileg_decay", ModEnvToFilterFc}}},
    {GenSustainModEnv,
     Rule::ModEnvSustain,
     1,
     {{"pitcheg_sustain", ModEnvToPitch}, {"fileg_sustain", ModEnvToFilterFc}}},
    {GenReleaseModEnv,
     Rule::ModEnvTime,
     1,
     {{"pitcheg_release", ModEnvToPitch}, {"fileg_release", ModEnvToFilterFc}}},
    {GenKeynumToModEnvHold, Rule::Nothing, 1, {}},
    {GenKeynumToModEnvDecay, Rule::Nothing, 1, {}},
    {GenDelayVolEnv, Rule::VolEnvTime, 1, {{"ampeg_delay", nullptr}}},
    {GenAttackVolEnv, Rule::VolEnvTime, 1, {{"ampeg_attack", nullptr}}},
    {GenHoldVolEnv, Rule::VolEnvTime, 1, {{"ampeg_hold", nullptr}}},
    {GenDecayVolEnv, Rule::VolEnvTime, 1, {{"ampeg_decay", nullptr}}},
    {GenSustainVolEnv, Rule::VolEnvSustain, 1, {{"ampeg_sustain", nullptr}}},
    {GenReleaseVolEnv, Rule::VolEnvTime, 1, {{"ampeg_release", nullptr}}},
    {GenKeynumToVolEnvHold, Rule::Nothing, 1, {}},
    {GenKeynumToVolEnvDecay, Rule::Nothing, 1, {}},
    {GenKeynum, Rule::Nothing, 1, {}},
    {GenVelocity, Rule::Nothing, 1, {}},
    {GenInitialAttenuation, Rule::Volume, 1, {{"volume", nullptr}}},
    {GenScaleTuning, Rule::Always, 1, {{"pitch_keytrack", nullptr}}},
    {GenExclusiveClass, Rule::Group, 1, {{"group", nullptr}, {"off_by", nullptr}}},
};

// Returns the first matching row, or null for a generator that the table does not list. Null
// differs from a row with Rule::Nothing: the first keeps the pseudo-opcode, the second drops it.
const Translation* FindTranslation(int generator) {
    for (const Translation& t : Translations)
        if (t.Generator == generator)
            return &t;
    return nullptr;
}

// The stored value of a pseudo-opcode of the region, 0 when it has none.
int32_t StoredValue(SfzRegion& region, const char* name) {
    SfzParam* p = region.FindParam(name);
    return p ? p->Cell.Value : 0;
}

// The level of the volume envelope's sustain, an attenuation in centibels, in percent to a
// tenth; 100 dB and more are silence.
float SustainPercent(float centibels) {
    if (centibels >= 1000.0f)
        return 0.0f;
    return static_cast<float>(std::round(1000.0 * std::pow(10.0, -centibels / 200.0)) / 10.0);
}

float Number(SfzRegion& region, const char* name) {
    SfzParam* p = region.FindParam(name);
    return p ? static_cast<float>(p->Def()->ValueToFloat(p->Cell)) : 0.0f;
}

} // namespace

void SfzSoundfont::ConvertOpcode(SfzParam& opcode, SfzRegion& source, SfzRegion& target) {
    const std::string& name = opcode.GetName();
    if (name.compare(0, 3, "sf2") != 0 || name.size() < 4) {
        target.SetOpcode(name, opcode.GetValueText());
        return;
    }
    std::string generator = name.substr(3);
    generator[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(generator[0])));
    const float v = static_cast<float>(opcode.Def()->ValueToFloat(opcode.Cell));

    if (generator == "originalPitch") {
        if (!source.FindParam("pitch_keycenter"))
            target.SetOpcodeFloat("pitch_keycenter", v);
        return;
    }
    const int number = Sf2GeneratorNumber(generator);
    const Translation* row = number >= 0 ? FindTranslation(number) : nullptr;
    if (!row) {
        target.SetOpcodeFloat(name, v);
        return;
    }

    const bool modLfo = StoredValue(source, ModLfoToPitch) != 0 ||
                        StoredValue(source, ModLfoToVolume) != 0 ||
                        StoredValue(source, ModLfoToFilterFc) != 0;
    const bool vibLfo = StoredValue(source, VibLfoToPitch) != 0;
    const bool modEnv =
        StoredValue(source, ModEnvToPitch) != 0 || StoredValue(source, ModEnvToFilterFc) != 0;
    const char* first = row->Targets[0].Opcode;
    // Writes t to every target whose condition pseudo-opcode is non-zero.
    auto toTargetsInUse = [&](float t) {
        for (const Target& each : row->Targets)
            if (each.Opcode && StoredValue(source, each.When) != 0)
                target.SetOpcodeFloat(each.Opcode, t);
    };

    // The fine offsets' rows apply the coarse ones too; a coarse offset alone applies them here.
    const auto offset = [&](float fine) {
        const double coarse = Number(source, "sf2StartAddrsCoarseOffset");
        target.SetOpcodeFloat(first, static_cast<float>(fine + 32768.0 * coarse));
    };
    const auto end = [&](float fine) {
        const double coarse = Number(source, "sf2EndAddrsCoarseOffset");
        target.SetOpcodeFloat(
            first, static_cast<float>(source.SampleLength + double{fine} + 32768.0 * coarse));
    };

    switch (row->How) {
    case Rule::Nothing:
        return;
    case Rule::Offset:
        offset(v);
        return;
    case Rule::End:
        end(v);
        return;
    case Rule::CoarseStart:
        if (source.FindParam("sf2StartAddrsOffset") == nullptr)
            offset(0.0f);
        return;
    case Rule::CoarseEnd:
        if (source.FindParam("sf2EndAddrsOffset") == nullptr)
            end(0.0f);
        return;
    case Rule::NonZero:
        if (v != 0.0f)
            target.SetOpcodeFloat(first, static_cast<float>(v * row->Factor));
        return;
    case Rule::LfoDepth:
        if (v == 0.0f)
            return;
        target.SetOpcodeFloat(first, static_cast<float>(v * row->Factor));
        // An absent frequency is the default of 0 cents, which SFZ would read as a still LFO.
        if (!source.FindParam(row->Targets[1].When))
            target.SetOpcodeFloat(row->Targets[1].Opcode, NiceValue(8.176f, 1200, 0));
        return;
    case Rule::Cutoff: {
        const float c = NiceValue(8.176f, 1200, v);
        if (c < 20000)
            target.SetOpcodeFloat(first, c);
        return;
    }
    case Rule::ModLfoTime:
        if (modLfo)
            toTargetsInUse(NiceValue(1, 1200, v));
        return;
    case Rule::ModLfoFreq:
        if (modLfo)
            toTargetsInUse(NiceValue(8.176f, 1200, v));
        return;
    case Rule::VibLfoTime:
        if (vibLfo)
            target.SetOpcodeFloat(first, NiceValue(1, 1200, v));
        return;
    case Rule::VibLfoFreq:
        if (vibLfo)
            target.SetOpcodeFloat(first, NiceValue(8.176f, 1200, v));
        return;
    case Rule::ModEnvTime:
        if (modEnv)
            toTargetsInUse(NiceValue(1, 1200, v));
        return;
    case Rule::ModEnvSustain:
        if (modEnv)
            toTargetsInUse(static_cast<float>((1000.0f - v) * 0.1));
        return;
    case Rule::VolEnvTime:
        target.SetOpcodeFloat(first, NiceValue(1, 1200, v));
        return;
    case Rule::VolEnvSustain:
        target.SetOpcodeFloat(first, SustainPercent(v));
        return;
    case Rule::Volume:
        // SoundFont players apply 0.4 of the attenuation's 0.1 dB per centibel.
        target.SetOpcodeFloat(first, static_cast<float>(-v * 0.04));
        return;
    case Rule::Always:
        target.SetOpcodeFloat(first, v);
        return;
    case Rule::Group:
        target.SetOpcodeFloat(row->Targets[0].Opcode, v);
        target.SetOpcodeFloat(row->Targets[1].Opcode, v);
        return;
    }
}

// Finds a short decimal between the values for amount - 1 and amount + 1. For base 8.176, divisor
// 1200 and amount 6900 the exact value is about 440.011, with neighbours near 439.76 and 440.27.
// The scale 0.1 already separates it from the lower one (44 against 43), so the result is about
// 440.
float SfzSoundfont::NiceValue(float base, float divisor, float amount) {
    float v = PowerOfTwo(base, divisor, amount);
    float lo = PowerOfTwo(base, divisor, amount - 1);
    float hi = PowerOfTwo(base, divisor, amount + 1);
    // Zero would keep the second scaling loop below running forever, and infinity the first, so
    // such values return as they are.
    if (!std::isfinite(v) || v <= 0 || !std::isfinite(hi) || !std::isfinite(lo))
        return v;

    float scale = 1;
    float m = v;
    // Brings m to the range 1 to 10, so that the search starts at the leading digit: 440 ends with
    // m near 4.4 and scale near 0.01.
    while (m > 10) {
        m = static_cast<float>(m * 0.1);
        scale = static_cast<float>(scale * 0.1);
    }
    while (m < 1) {
        m = m * 10.0f;
        scale = scale * 10.0f;
    }

    float s1 = SeparatingScale(scale, hi, v);
    float s2 = SeparatingScale(scale, v, lo);
    if (!std::isfinite(s1) || !std::isfinite(s2))
        return v;
    // The smaller scale means fewer digits. Rounding hi down at s1 lands above v but not above hi;
    // rounding v down at s2 lands above lo but not above v. A tie takes the second.
    long double numerator = s1 < s2 ? std::floor(static_cast<double>(hi) * s1)
                                    : std::floor(static_cast<double>(v) * s2);
    float c = static_cast<float>(numerator / (s1 < s2 ? s1 : s2));
    double dv = v;
    // The short value is used only within 1% of the exact one. Neighbours at divisor 1200 are
    // about 0.06% apart and pass; a small divisor spreads them far enough for this test to matter.
    return std::fabs(dv) >= 100 * std::fabs(dv - static_cast<double>(c)) ? c : v;
}
