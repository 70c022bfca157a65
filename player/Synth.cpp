/*
 * Plays an instrument's regions from queued MIDI events and adds the sound to a stereo buffer.
 * Render cuts each block at the event frames: Apply hands an event to NoteOn, NoteOff or
 * Controller, which choose regions and start or release voices, and RenderVoices then fills the
 * stretch up to the next event. A voice takes its fixed values in StartVoice, while Modulate
 * renews the moving ones once per control period for Interpolate, the envelopes and the filter.
 * Voices point into the instrument that started them, so an instrument must outlive its voices,
 * which Uses reports. Key switches and round-robin counters live in the instrument's play entries,
 * controllers and held keys in the channels.
 */
#include "player/Synth.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Voices start over at least these many frames, so that nothing clicks.
constexpr std::int64_t MinAttackFrames = 16;
// Releases shorter than this fall smoothly to silence instead of in dB, and take at least the
// minimum; stolen, cut and silenced voices fade over FadeFrames.
constexpr std::int64_t MinReleaseFrames = 64;
constexpr std::int64_t SmoothReleaseFrames = 1024;
constexpr std::int64_t FadeFrames = 256;
// Envelope times are the time of a 96 dB fall, as SoundFont players take them; a level that
// has fallen that far is silence.
constexpr double FallDb = 96.0;
constexpr float FloorLevel = 1.5848932e-5f; // -96 dB
// The frame count of stages that have no end of their own, Sustain and Done.
constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max();

// Rounds to the nearest frame: 0.01 s at 44100 gives 441. The cap at 1e12 keeps an absurdly long
// time within the integer's range.
std::int64_t Frames(double seconds, double rate) {
    // The negated test also catches NaN, which a plain "seconds <= 0" would let through to the
    // cast.
    if (!(seconds > 0.0))
        return 0;
    return static_cast<std::int64_t>(std::min(seconds * rate, 1e12) + 0.5);
}

// Computes 10^(db/20) as a power of two: 0 dB gives 1, -20 dB gives 0.1.
float DbToGain(float db) {
    return std::exp2(db * 0.16609640f); // log2(10) / 20
}

// The factor per frame of a 96 dB fall over the frames.
float FallPerFrame(std::int64_t frames) {
    // The frames must be above zero. Enter skips an empty decay, and StartRelease sends short dB
    // releases to FadeOut, so neither stage divides by zero here.
    return static_cast<float>(
        std::exp(-FallDb / 20.0 * std::log(10.0) / static_cast<double>(frames)));
}

// With Power the squares of two opposite fades add up to 1, t and 1 - t under the roots; otherwise
// the gains themselves do.
float FadeCurveGain(float t, FadeCurve curve) {
    return curve == FadeCurve::Power ? std::sqrt(t) : t;
}

// The gain of a crossfade that rises over lo..hi, and of one that falls over lo..hi.
float FadeIn(int x, int lo, int hi, FadeCurve curve) {
    // Both bounds are tested before the division, so lo == hi makes a plain step and never divides
    // by zero. With lo 10 and hi 20, x = 15 gives 0.5, or 0.707 on the power curve.
    if (x < lo)
        return 0.0f;
    if (x >= hi)
        return 1.0f;
    return FadeCurveGain(static_cast<float>(x - lo) / static_cast<float>(hi - lo), curve);
}

float FadeOut(int x, int lo, int hi, FadeCurve curve) {
    // The mirror of FadeIn: still full at lo, zero from hi on, and a step down just above lo when
    // the two are equal.
    if (x > hi)
        return 0.0f;
    if (x <= lo)
        return 1.0f;
    return FadeCurveGain(static_cast<float>(hi - x) / static_cast<float>(hi - lo), curve);
}

// Without a curve of its own a region follows the square of the velocity. Tracking then sets how
// far the curve counts: velocity 64 gives 0.254, and at 50 % tracking a gain of 1 - 0.5 * 0.746 =
// 0.627. Negative tracking turns it round, so that harder notes get quieter.
float VelocityGain(const RegionDesc& region, const Instrument& instrument, int velocity) {
    const float curve =
        region.velCurve >= 0
            ? instrument.velCurves[static_cast<std::size_t>(region.velCurve)][velocity]
            : (velocity / 127.0f) * (velocity / 127.0f);
    const float track = region.ampVeltrack / 100.0f;
    return track >= 0.0f ? 1.0f - track * (1.0f - curve) : 1.0f + track * curve;
}

// The bend runs from -8192 to 8191, so each side has its own divisor and reaches its full range
// exactly. Downwards the quotient is positive too, which leaves the direction to the sign of
// bendDown.
float BendCents(int bend, const RegionDesc& region) {
    float cents = bend >= 0 ? static_cast<float>(bend) / 8191.0f * region.bendUp
                            : static_cast<float>(bend) / -8192.0f * region.bendDown;
    // Rounds to whole steps: with a step of 100, 149 cents become 100 and 151 become 200.
    if (region.bendStep > 1.0f)
        cents = std::round(cents / region.bendStep) * region.bendStep;
    return cents;
}

// Four-point, third-order Hermite interpolation between x0 and x1.
inline float Hermite(float xm1, float x0, float x1, float x2, float t) {
    // The cubic passes through x0 at t = 0 and x1 at t = 1, with slopes taken from the neighbours
    // on either side, so successive pieces join without a kink.
    const float c1 = 0.5f * (x1 - xm1);
    const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + x0;
}

} // namespace

void Synth::Envelope::Start() {
    level = 0.0f;
    Enter(Delay);
}

// Moves a sounding envelope towards silence from whatever level it has now. A second call during a
// release or fade changes nothing, so a release cannot begin anew.
void Synth::Envelope::StartRelease() {
    if (stage == Done || stage >= Release)
        return;
    // Nothing has been heard yet, so there is nothing to fade and the envelope ends at once.
    if (stage == Delay) {
        Enter(Done);
        return;
    }
    // A release of 0 frames becomes a fade of 64, one of 500 a fade of 500; from 1024 frames on
    // the dB fall is used.
    if (inDb && release < SmoothReleaseFrames) {
        FadeOut(std::max(release, MinReleaseFrames));
        return;
    }
    Enter(Release);
}

// Falls from the current level along half a cosine wave, level * (1 + cos) / 2, which starts and
// ends with no slope. A fade that would end as soon or sooner is left alone, so a fade can be
// shortened but not drawn out.
void Synth::Envelope::FadeOut(std::int64_t frames) {
    if (stage == Done || (stage == Fade && remaining <= frames))
        return;
    const double angle = M_PI / static_cast<double>(frames);
    stage = Fade;
    remaining = frames;
    fadeFrom = level;
    // Fill gets each cosine from the two before it: cos((n+1)a) = 2 cos(a) cos(na) - cos((n-1)a).
    // The start values are therefore cos(0) = 1 and cos(-a) = cos(a), and no cosine is computed
    // per frame.
    fadeK = static_cast<float>(2.0 * std::cos(angle));
    fadeCos = 1.0f;
    fadeCosBefore = static_cast<float>(std::cos(angle));
}

// Sets the level, the slope and the frame count of a stage, and passes straight through stages of
// no length. On return the remaining count is above zero, which Fill and Advance need to make
// progress.
void Synth::Envelope::Enter(Stage next) {
    for (;;) {
        stage = next;
        // A factor of exactly 1 marks a stage as linear or constant for Fill and Advance; the dB
        // stages replace it.
        mul = 1.0f;
        add = 0.0f;
        switch (stage) {
        case Delay:
            level = 0.0f;
            remaining = delay;
            break;
        case Attack:
            level = start;
            remaining = attack;
            // An attack of no length would divide by zero; it goes on to Hold, which sets the full
            // level.
            add = remaining > 0 ? (1.0f - start) / static_cast<float>(remaining) : 0.0f;
            break;
        case Hold:
            level = 1.0f;
            remaining = hold;
            break;
        case Decay:
            level = 1.0f;
            remaining = 0;
            if (decay <= 0)
                break;
            if (inDb) {
                mul = FallPerFrame(decay);
                // The logarithm of a zero sustain would be infinite, so the fall aims no lower
                // than the floor.
                const float target = std::max(sustain, FloorLevel);
                // The decay time is that of the whole 96 dB, so a higher sustain is reached
                // sooner: with 96000 frames and a sustain of 0.5, which is 6 dB down, the stage
                // lasts about 6021 frames. At full sustain the count is 0 and the stage is
                // skipped.
                remaining = static_cast<std::int64_t>(std::ceil(std::log(target) / std::log(mul)));
            } else {
                // The slope is likewise that of the full fall from 1 to 0: a decay of 1000 frames
                // to a sustain of 0.75 takes 250.
                add = -1.0f / static_cast<float>(decay);
                remaining = static_cast<std::int64_t>(std::ceil((1.0f - sustain) * decay));
            }
            break;
        case Sustain:
            // A sustain below the floor is silence, so the envelope ends here and its voice can
            // give up its slot instead of playing on unheard.
            if (inDb && sustain < FloorLevel) {
                next = Done;
                continue;
            }
            // Setting the level outright removes the rounding error that the decay has gathered.
            level = sustain;
            remaining = Never;
            return;
        case Release:
            // This also keeps a level of zero out of the division below.
            if (level <= (inDb ? FloorLevel : 0.0f)) {
                next = Done;
                continue;
            }
            if (inDb) {
                mul = FallPerFrame(release);
                // Counts just the fall that is left from the current level to the floor: from 0.5,
                // a release of 96000 frames takes about 90000.
                remaining = static_cast<std::int64_t>(
                    std::ceil(std::log(FloorLevel / level) / std::log(mul)));
            } else {
                add = -1.0f / static_cast<float>(release);
                remaining = static_cast<std::int64_t>(std::ceil(level * release));
            }
            // Release returns here and does not fall through to the loop's end, where the next
            // stage in order would be entered; at least one frame must therefore remain.
            remaining = std::max<std::int64_t>(remaining, 1);
            return;
        case Fade:
            return;
        case Done:
            level = 0.0f;
            remaining = Never;
            return;
        }
        if (remaining > 0)
            return;
        // Reached from Delay, Attack, Hold and Decay, so these and Sustain must follow one another
        // in the enumeration.
        next = static_cast<Stage>(stage + 1);
    }
}

// Writes one level per frame and moves through as many stages as the frames cover. Each level is
// the one after its frame's step, so the last frame of an attack is at 1.
void Synth::Envelope::Fill(float* out, int frames) {
    int i = 0;
    while (i < frames) {
        if (stage == Sustain || stage == Done) {
            std::fill(out + i, out + frames, level);
            return;
        }
        const int n = static_cast<int>(std::min<std::int64_t>(frames - i, remaining));
        if (stage == Fade) {
            for (int j = 0; j < n; ++j) {
                const float c = fadeK * fadeCos - fadeCosBefore;
                fadeCosBefore = fadeCos;
                fadeCos = c;
                // Rounding in the recurrence can carry the cosine slightly below -1, hence the
                // lower bound.
                level = std::max(0.0f, fadeFrom * 0.5f * (1.0f + c));
                out[i + j] = level;
            }
        } else if (mul == 1.0f) {
            // Each frame is worked out from the stretch's starting level, so rounding does not add
            // up from frame to frame. Delay and Hold come here as well, with a slope of 0.
            const float from = level;
            for (int j = 0; j < n; ++j)
                out[i + j] = from + add * static_cast<float>(j + 1);
            level = from + add * static_cast<float>(n);
        } else {
            // Four products in flight at once, each a fourth power of the factor apart.
            const float m2 = mul * mul, m4 = m2 * m2;
            // The chains hold the next four levels. With n = 6 the main loop writes frames 0 to 3
            // and moves every chain on by the fourth power, so the tail finds frames 4 and 5 in
            // chains 0 and 1.
            float chain[4] = {level * mul, level * m2, level * m2 * mul, level * m4};
            int j = 0;
            for (; j + 4 <= n; j += 4)
                for (int k = 0; k < 4; ++k) {
                    out[i + j + k] = chain[k];
                    chain[k] *= m4;
                }
            for (int k = 0; j < n; ++j, ++k)
                out[i + j] = chain[k];
            level = out[i + n - 1];
        }
        i += n;
        remaining -= n;
        if (remaining <= 0)
            Enter(stage >= Release ? Done : static_cast<Stage>(stage + 1));
    }
}

// Jumps over the frames in closed form, for envelopes that are read once per control period. It
// knows nothing of the cosine fade; the filter and pitch envelopes that use it are not in dB and
// so do not enter that stage.
float Synth::Envelope::Advance(int frames) {
    while (frames > 0 && stage != Sustain && stage != Done) {
        const int n = static_cast<int>(std::min<std::int64_t>(frames, remaining));
        level = mul == 1.0f ? level + add * static_cast<float>(n)
                            : level * std::pow(mul, static_cast<float>(n));
        frames -= n;
        remaining -= n;
        if (remaining <= 0)
            Enter(stage >= Release ? Done : static_cast<Stage>(stage + 1));
    }
    return level;
}

// A triangle wave: 0 at phase 0, 1 at a quarter, 0 at a half, -1 at three quarters. After the
// delay the fade brings it in linearly, at half strength halfway through.
float Synth::Lfo::Value() const {
    if (age < delay)
        return 0.0f;
    const float wave = phase < 0.25f   ? 4.0f * phase
                       : phase < 0.75f ? 2.0f - 4.0f * phase
                                       : 4.0f * phase - 4.0f;
    if (fade > 0 && age - delay < fade)
        return wave * static_cast<float>(age - delay) / static_cast<float>(fade);
    return wave;
}

void Synth::Lfo::Advance(int frames, double rate) {
    const std::int64_t before = age;
    age += frames;
    if (age <= delay)
        return;
    // Frames spent in the delay do not turn the phase. With a delay of 100, going from age 90 to
    // 122 counts 22 frames, so the wave begins at phase 0 when the delay ends.
    phase += static_cast<float>(freq * static_cast<double>(age - std::max(before, delay)) / rate);
    phase -= std::floor(phase);
}

Synth::Synth() noexcept {
    for (int channel = 0; channel < 16; ++channel)
        ResetControllers(channel);
}

// Sounding voices are not stopped: they keep their own instrument pointer and play on. The old
// instrument can go once Uses returns false for it, and FadeAll brings that about sooner.
void Synth::SetInstrument(const Instrument* instrument) noexcept {
    instrument_ = instrument;
    for (int channel = 0; channel < 16; ++channel)
        ResetControllers(channel);
}

// Puts a channel back to the usual MIDI defaults for volume, pan and expression, then lets the
// instrument's own initial values override them. Which keys are down is left as it is.
void Synth::ResetControllers(int channel) noexcept {
    Channel& state = channels_[channel];
    std::fill(std::begin(state.cc), std::end(state.cc), std::uint8_t{0});
    state.cc[7] = 100;
    state.cc[10] = 64;
    state.cc[11] = 127;
    if (instrument_)
        for (const auto& [cc, value] : instrument_->initialCc)
            state.cc[cc] = value;
    std::fill(std::begin(state.polyAft), std::end(state.polyAft), std::uint8_t{0});
    state.bend = 0;
    state.chanAft = 0;
    if (state.pedal) {
        // The pedal counts as lifted, so the voices it alone was holding must be released now;
        // otherwise no later note-off would reach them.
        state.pedal = false;
        for (Voice& voice : voices_)
            if (voice.active && voice.sustained && voice.channel == channel)
                ReleaseVoice(voice);
    }
}

void Synth::FadeAll() noexcept {
    for (Voice& voice : voices_)
        if (voice.active) {
            FadeVoice(voice);
            // Marked so that FreeVoice neither counts these voices towards the limit nor picks
            // them to be stolen again.
            voice.stolen = true;
        }
}

// Voices end while rendering, so the answer turns false after enough calls of Render and not
// directly after FadeAll. The current instrument is not considered, merely the voices.
bool Synth::Uses(const Instrument* instrument) const noexcept {
    for (const Voice& voice : voices_)
        if (voice.active && voice.owner == instrument)
            return true;
    return false;
}

void Synth::QueueEvents(const VstEvents* events) noexcept {
    if (!events)
        return;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        // Events beyond the queue's capacity are dropped. The type test must come before the cast
        // below, which is valid for MIDI events alone.
        if (!event || event->type != kVstMidiType || eventCount_ >= MaxEvents)
            continue;
        const auto& midi = *reinterpret_cast<const VstMidiEvent*>(event);
        // Keep the list in frame order; equal frames keep their arrival order.
        int at = eventCount_;
        while (at > 0 && events_[at - 1].deltaFrames > midi.deltaFrames) {
            events_[at] = events_[at - 1];
            --at;
        }
        events_[at] = midi;
        ++eventCount_;
    }
}

// Applies each event at its own frame. In a block of 512 with events at 100 and 300, frames 0 to
// 99 sound before the first, 100 to 299 before the second, and the rest after it. The output is
// added to the buffers, so the caller must supply their starting content.
void Synth::Render(float* left, float* right, int frames) noexcept {
    // Read once, so that a rate changed meanwhile cannot split a block between two rates.
    voiceRate_ = rate_.load(std::memory_order_relaxed);
    int done = 0;
    int next = 0;
    while (done < frames) {
        while (next < eventCount_ && events_[next].deltaFrames <= done)
            Apply(events_[next++]);
        int until = frames;
        if (next < eventCount_)
            until =
                std::min(frames, std::max(done + 1, static_cast<int>(events_[next].deltaFrames)));
        RenderVoices(left + done, right + done, until - done);
        now_ += static_cast<std::uint64_t>(until - done);
        done = until;
    }
    // Events at or past the block's end are applied after its last frame and so are heard from the
    // next block on, rather than lost.
    while (next < eventCount_)
        Apply(events_[next++]);
    eventCount_ = 0;
    int sounding = 0;
    for (const Voice& voice : voices_)
        sounding += voice.active;
    sounding_.store(sounding, std::memory_order_relaxed);
}

void Synth::Apply(const VstMidiEvent& event) noexcept {
    const auto status = static_cast<unsigned char>(event.midiData[0]);
    const int channel = status & 0x0F;
    const int data1 = event.midiData[1] & 0x7F;
    const int data2 = event.midiData[2] & 0x7F;
    // Voices started by this event get higher numbers than this one, which lets TurnOffGroups tell
    // them from older voices.
    eventOrder_ = nextOrder_;
    switch (status & 0xF0) {
    case 0x90:
        if (data2 > 0) {
            NoteOn(channel, data1, data2);
            break;
        }
        // A note-on with velocity 0 is a note-off by the MIDI standard.
        [[fallthrough]];
    case 0x80:
        NoteOff(channel, data1);
        break;
    case 0xA0:
        channels_[channel].polyAft[data1] = static_cast<std::uint8_t>(data2);
        break;
    case 0xB0:
        Controller(channel, data1, data2);
        break;
    case 0xD0:
        channels_[channel].chanAft = static_cast<std::uint8_t>(data1);
        break;
    case 0xE0:
        // Two 7-bit halves, the low one first: data bytes 0 and 64 make 8192, which is the centre
        // and becomes 0.
        channels_[channel].bend = ((data2 << 7) | data1) - 8192;
        break;
    default:
        break;
    }
}

// Tells whether the region's conditions hold at this moment. It changes nothing, so the
// round-robin count is kept apart in TakesTurn.
bool Synth::Selects(const RegionDesc& r, std::size_t index, const Channel& state, int channel,
                    int key, int velocity, float random) const noexcept {
    // Regions number the channels from 1, events from 0.
    if (key < r.loKey || key > r.hiKey || channel + 1 < r.loChan || channel + 1 > r.hiChan)
        return false;
    const int vel = r.swVelPrevious && state.previousKey >= 0 ? state.previousVelocity : velocity;
    if (vel < r.loVel || vel > r.hiVel)
        return false;
    if (state.bend < r.loBend || state.bend > r.hiBend || state.chanAft < r.loChanAft ||
        state.chanAft > r.hiChanAft || state.polyAft[key] < r.loPolyAft ||
        state.polyAft[key] > r.hiPolyAft)
        return false;
    // The upper bound is exclusive, so ranges 0 to 0.5 and 0.5 to 1 share out the notes with
    // neither gap nor overlap.
    if (random < r.loRand || (random >= r.hiRand && r.hiRand < 1.0f))
        return false;
    for (const CcRange& range : r.ccRanges.Items())
        if (state.cc[range.cc] < range.lo || state.cc[range.cc] > range.hi)
            return false;
    if (!instrument_->play[index].switchedOn)
        return false;
    if ((r.swDown >= 0 && !state.down[r.swDown]) || (r.swUp >= 0 && state.down[r.swUp]))
        return false;
    // NoteOn stores the previous key after choosing its regions, so during a note-on this is still
    // the note before.
    if (r.swPrevious >= 0 && state.previousKey != r.swPrevious)
        return false;
    return true;
}

// Counts one use of the region and tells whether it is its turn. With a length of 3 and position 2
// it plays on the 2nd, 5th and 8th call. The length must not be zero, and calling this for a
// region that Selects refused would upset the order.
bool Synth::TakesTurn(std::size_t index) noexcept {
    const RegionDesc& r = instrument_->regions[index];
    RegionPlay& play = instrument_->play[index];
    const bool turn = play.sequence % r.seqLength == static_cast<std::uint32_t>(r.seqPosition - 1);
    ++play.sequence;
    return turn;
}

// From the shift by noteOffset on, the channel's key tables are indexed by the shifted key;
// NoteOff applies the same shift to find them again.
void Synth::NoteOn(int channel, int key, int velocity) noexcept {
    Channel& state = channels_[channel];
    if (!instrument_) {
        state.velocity[key] = static_cast<std::uint8_t>(velocity);
        return;
    }
    key += instrument_->noteOffset;
    if (key < 0 || key > 127)
        return;
    const std::vector<RegionDesc>& regions = instrument_->regions;
    // Key switches are settled for every region before any is chosen, so a switching note already
    // plays with its new setting. A key in the switch range that is not the region's own turns it
    // off; keys outside leave it alone.
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const RegionDesc& r = regions[i];
        if (r.swLast >= 0 && key >= r.swLoKey && key <= r.swHiKey)
            instrument_->play[i].switchedOn = key == r.swLast;
    }
    // One number serves all regions of the note, so layers with adjoining random ranges take turns
    // instead of each drawing for itself.
    const float random = Random();
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const RegionDesc& r = regions[i];
        const bool wanted = r.trigger == Trigger::Attack ||
                            (r.trigger == Trigger::First && state.held == 0) ||
                            (r.trigger == Trigger::Legato && state.held > 0);
        if (!wanted || !Selects(r, i, state, channel, key, velocity, random))
            continue;
        if (TakesTurn(i))
            StartVoice(r, channel, key, velocity);
    }
    // Done after the loop, because the First and Legato triggers ask whether other keys were held
    // before this one. A repeated note-on must not raise the count twice, since one note-off
    // lowers it by one.
    if (!state.down[key]) {
        state.down[key] = true;
        ++state.held;
    }
    state.velocity[key] = static_cast<std::uint8_t>(velocity);
    state.noteOnFrame[key] = now_;
    state.previousKey = key;
    state.previousVelocity = velocity;
}

void Synth::NoteOff(int channel, int key) noexcept {
    Channel& state = channels_[channel];
    if (instrument_)
        key += instrument_->noteOffset;
    if (key < 0 || key > 127)
        return;
    for (Voice& voice : voices_) {
        if (!voice.active || voice.released || voice.ignoresNoteOff || voice.key != key ||
            voice.channel != channel)
            continue;
        // With the pedal down the voice is just marked; Controller or ResetControllers releases it
        // later.
        if (state.pedal)
            voice.sustained = true;
        else
            ReleaseVoice(voice);
    }
    if (state.down[key]) {
        state.down[key] = false;
        --state.held;
    }
    const int velocity = state.velocity[key];
    // Cleared so that a second note-off for the same key starts no release regions.
    state.velocity[key] = 0;
    if (!instrument_ || velocity == 0)
        return;
    // The longer the key was held, the quieter its release sample: 2 s at an rtDecay of 3 start it
    // 6 dB lower. The velocity used is that of the note-on.
    const double held = static_cast<double>(now_ - state.noteOnFrame[key]) / voiceRate_;
    const float random = Random();
    const std::vector<RegionDesc>& regions = instrument_->regions;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const RegionDesc& r = regions[i];
        if (r.trigger != Trigger::Release || !Selects(r, i, state, channel, key, velocity, random))
            continue;
        if (TakesTurn(i))
            StartVoice(r, channel, key, velocity, -static_cast<float>(r.rtDecay * held));
    }
}

void Synth::Controller(int channel, int number, int value) noexcept {
    Channel& state = channels_[channel];
    const int before = state.cc[number];
    state.cc[number] = static_cast<std::uint8_t>(value);
    switch (number) {
    case 64:
        state.pedal = value >= 64;
        if (!state.pedal)
            for (Voice& voice : voices_)
                if (voice.active && voice.sustained && voice.channel == channel)
                    ReleaseVoice(voice);
        break;
    // Voices are faded and not cut dead, which would click. Controllers 120, 121 and 123 to 127
    // return here without starting any regions.
    case 120:
        for (Voice& voice : voices_)
            if (voice.active && voice.channel == channel)
                FadeVoice(voice);
        return;
    case 121:
        ResetControllers(channel);
        return;
    case 123:
    case 124:
    case 125:
    case 126:
    case 127:
        // NoteOff adds the note offset itself, so it is taken off the shifted key first. Going
        // through NoteOff means that a pressed pedal still holds these voices.
        for (int key = 0; key < 128; ++key)
            if (state.down[key] || state.velocity[key])
                NoteOff(channel, key - (instrument_ ? instrument_->noteOffset : 0));
        return;
    default:
        break;
    }
    if (!instrument_)
        return;
    // Regions started by a controller sound when its value enters their range.
    const std::vector<RegionDesc>& regions = instrument_->regions;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const RegionDesc& r = regions[i];
        if (r.trigger != Trigger::Controller)
            continue;
        // With a range of 64 to 127, going from 0 to 80 starts the region and going on to 90 does
        // not. The break limits a region to one voice, even if several of its ranges match.
        for (const CcRange& range : r.ccTriggers.Items())
            if (range.cc == number && value >= range.lo && value <= range.hi &&
                (before < range.lo || before > range.hi)) {
                StartVoice(r, channel, std::clamp(r.keyCenter, 0, 127), 127);
                break;
            }
    }
}

// Group 0 means no group. Voices of the current event are passed over by their order number, so
// the layers of one note do not silence each other.
void Synth::TurnOffGroups(const RegionDesc& region) noexcept {
    if (region.group == 0)
        return;
    for (Voice& other : voices_)
        if (other.active && !other.released && other.order <= eventOrder_ &&
            other.region->offBy == region.group) {
            if (other.region->offMode == OffMode::Normal)
                ReleaseVoice(other);
            else
                FadeVoice(other);
        }
}

// Lets the voice end in its own time. A loop that lasts while the key is held is given up here,
// and the sample plays on towards its end. ignoresNoteOff is not looked at, so a group can still
// end a one-shot voice.
void Synth::ReleaseVoice(Voice& voice) noexcept {
    voice.released = true;
    voice.sustained = false;
    if (voice.region->loopMode == LoopMode::Sustain)
        voice.looping = false;
    voice.amp.StartRelease();
    voice.filEg.StartRelease();
    voice.pitchEg.StartRelease();
    // The amplifier was still in its delay, so the slot is free at once.
    if (voice.amp.stage == Envelope::Done)
        voice.active = false;
}

void Synth::FadeVoice(Voice& voice) noexcept {
    voice.released = true;
    voice.sustained = false;
    voice.amp.FadeOut(FadeFrames);
    if (voice.amp.stage == Envelope::Done)
        voice.active = false;
}

// At the limit the quietest voice is faded out, the oldest among equals. It keeps its slot until
// the fade ends, so the new voice needs an idle one elsewhere.
Synth::Voice* Synth::FreeVoice() noexcept {
    int playing = 0;
    Voice* quietest = nullptr;
    float quietestLevel = 0.0f;
    for (Voice& voice : voices_) {
        if (!voice.active || voice.stolen)
            continue;
        ++playing;
        // Voices yet to rise count as loud as they will be.
        const float level =
            voice.baseGain * (voice.amp.stage <= Envelope::Attack ? 1.0f : voice.amp.level);
        if (!quietest || level < quietestLevel ||
            (level == quietestLevel && voice.order < quietest->order)) {
            quietest = &voice;
            quietestLevel = level;
        }
    }
    if (playing >= MaxVoices && quietest) {
        FadeVoice(*quietest);
        quietest->stolen = true;
    }
    for (Voice& voice : voices_)
        if (!voice.active)
            return &voice;
    return nullptr; // every slot still fades: the new voice is not started
}

// An xorshift generator: its state must not be zero, as it would then stay zero. The top 24 bits
// fit a float exactly, which keeps the result below 1.
float Synth::Random() noexcept {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return static_cast<float>(random_ >> 8) * (1.0f / 16777216.0f);
}

float Synth::CcValue(const Voice& voice, const CcMod& mod) const noexcept {
    const int value = channels_[voice.channel].cc[mod.cc];
    // The curve comes from the voice's own instrument, which may no longer be the current one.
    return voice.owner->curves[static_cast<std::size_t>(mod.curve)][value] * mod.amount;
}

// Checks everything that could keep the region silent first, and then fills a fresh slot. extraDb
// is added to the region's volume.
void Synth::StartVoice(const RegionDesc& r, int channel, int key, int velocity,
                       float extraDb) noexcept {
    const SampleData& sample = instrument_->samples[static_cast<std::size_t>(r.sample)];
    if (!sample.loaded || r.end < 0 || r.offset > r.end)
        return;
    // A layer faded out by key or velocity takes no voice.
    const float fades = VelocityGain(r, *instrument_, velocity) *
                        FadeIn(key, r.xfinLoKey, r.xfinHiKey, r.xfKeyCurve) *
                        FadeOut(key, r.xfoutLoKey, r.xfoutHiKey, r.xfKeyCurve) *
                        FadeIn(velocity, r.xfinLoVel, r.xfinHiVel, r.xfVelCurve) *
                        FadeOut(velocity, r.xfoutLoVel, r.xfoutHiVel, r.xfVelCurve);
    if (fades <= 0.0f)
        return;
    // Comes after the checks above, so that a layer which stays silent cuts off nobody.
    TurnOffGroups(r);
    Voice* slot = FreeVoice();
    if (!slot)
        return;
    Voice& voice = *slot;
    // Clears whatever the slot's former voice left behind, such as filter state, phases and flags.
    voice = Voice{};
    voice.owner = instrument_;
    voice.region = &r;
    voice.sample = &sample;
    voice.active = true;
    voice.key = static_cast<std::uint8_t>(key);
    voice.channel = static_cast<std::uint8_t>(channel);
    voice.velocity = static_cast<std::uint8_t>(velocity);
    voice.order = ++nextOrder_;
    const double rate = voiceRate_;
    const float vel = static_cast<float>(velocity) / 127.0f;

    // Values the controllers set once, as the note starts.
    float eg[7] = {
        r.ampEg.delay + r.ampEg.velDelay * vel,    r.ampEg.start,
        r.ampEg.attack + r.ampEg.velAttack * vel,  r.ampEg.hold + r.ampEg.velHold * vel,
        r.ampEg.decay + r.ampEg.velDecay * vel,    r.ampEg.sustain + r.ampEg.velSustain * vel,
        r.ampEg.release + r.ampEg.velRelease * vel};
    float delay = r.delay + r.delayRandom * Random();
    double offset = static_cast<double>(r.offset) + static_cast<double>(r.offsetRandom) * Random();
    for (const CcMod& mod : r.ccMods.Items()) {
        const float x = CcValue(voice, mod);
        // The slots of eg follow the order of the targets from AmpEgDelay to AmpEgRelease, so the
        // distance from the first is the index. The two orders must be changed together.
        if (mod.target >= CcTarget::AmpEgDelay && mod.target <= CcTarget::AmpEgRelease)
            eg[static_cast<int>(mod.target) - static_cast<int>(CcTarget::AmpEgDelay)] += x;
        else if (mod.target == CcTarget::Delay)
            delay += x;
        else if (mod.target == CcTarget::Offset)
            offset += x;
    }
    voice.delayLeft = Frames(delay, rate);
    voice.pos = std::clamp(std::floor(offset), 0.0, static_cast<double>(r.end));

    // Twelve keys above the centre at a keyTrack of 100 give 1200 cents and so double speed. The
    // random part goes both ways, from minus to plus pitchRandom.
    const float cents = static_cast<float>(key - r.keyCenter) * r.keyTrack +
                        static_cast<float>(r.transpose) * 100.0f + r.tune + r.pitchVeltrack * vel +
                        r.pitchRandom * (2.0f * Random() - 1.0f);
    // The step is in sample frames per output frame: 44100 Hz material played at 48000 moves by
    // 0.919. Interpolate divides by it, so it must stay above zero.
    voice.baseStep = std::clamp(std::exp2(cents / 1200.0) * sample.rate / rate, 1e-6, 1e6);
    voice.step = voice.baseStep;
    voice.end = r.end;
    voice.loopStart = r.loopStart;
    voice.loopEnd = r.loopEnd;
    const bool releaseTriggered = r.trigger == Trigger::Release;
    voice.ignoresNoteOff =
        releaseTriggered || r.loopMode == LoopMode::OneShot || r.trigger == Trigger::Controller;
    voice.looping = !releaseTriggered &&
                    (r.loopMode == LoopMode::Continuous || r.loopMode == LoopMode::Sustain);

    const float db =
        std::clamp(r.volume + r.ampKeytrack * static_cast<float>(key - r.ampKeycenter) +
                       r.ampRandom * Random() + extraDb,
                   -144.0f, 12.0f);
    voice.baseGain = DbToGain(db) * fades;

    Envelope& amp = voice.amp;
    amp.inDb = true;
    amp.delay = Frames(eg[0], rate);
    amp.start = std::clamp(eg[1] / 100.0f, 0.0f, 1.0f);
    amp.attack = std::max(Frames(eg[2], rate), MinAttackFrames);
    amp.hold = Frames(eg[3], rate);
    amp.decay = std::max(Frames(eg[4], rate), MinAttackFrames);
    amp.sustain = std::clamp(eg[5] / 100.0f, 0.0f, 1.0f);
    amp.release = Frames(eg[6], rate);
    amp.Start();
    auto startModEnvelope = [&](Envelope& env, const EnvelopeDesc& desc, float& depth) {
        depth = desc.depth + desc.velDepth * vel;
        env.inDb = false;
        env.delay = Frames(desc.delay + desc.velDelay * vel, rate);
        env.start = std::clamp(desc.start / 100.0f, 0.0f, 1.0f);
        env.attack = Frames(desc.attack + desc.velAttack * vel, rate);
        env.hold = Frames(desc.hold + desc.velHold * vel, rate);
        env.decay = Frames(desc.decay + desc.velDecay * vel, rate);
        env.sustain = std::clamp((desc.sustain + desc.velSustain * vel) / 100.0f, 0.0f, 1.0f);
        env.release = std::max<std::int64_t>(Frames(desc.release + desc.velRelease * vel, rate), 1);
        // An envelope without depth is not started, and Modulate then neither reads nor advances
        // it; the two conditions belong together.
        if (depth != 0.0f)
            env.Start();
    };
    startModEnvelope(voice.filEg, r.filEg, voice.filEgDepth);
    startModEnvelope(voice.pitchEg, r.pitchEg, voice.pitchEgDepth);
    auto startLfo = [&](Lfo& lfo, const LfoDesc& desc) {
        lfo.delay = Frames(desc.delay, rate);
        lfo.fade = Frames(desc.fade, rate);
    };
    startLfo(voice.ampLfo, r.ampLfo);
    startLfo(voice.filLfo, r.filLfo);
    startLfo(voice.pitchLfo, r.pitchLfo);

    // Offsets are in cents: a filVeltrack of 2400 opens the filter to four times its cutoff at
    // full velocity.
    voice.baseCutoff =
        r.cutoff *
        std::exp2((r.filKeytrack * static_cast<float>(key - r.filKeycenter) + r.filVeltrack * vel) /
                  1200.0f);
    voice.filterStages = r.filter == FilterType::None ? 0 : r.filter == FilterType::Lpf4p ? 2 : 1;
    // A negative count tells RenderVoice that the first Modulate must set the gains outright, as
    // there is nothing to glide from.
    voice.controlLeft = -1;
}

// Recomputes everything that controllers, bend, aftertouch, LFOs and modulation envelopes can
// move. With ramp set, the gains glide to their new values over the control period; without it
// they jump there, and all cached results are renewed.
void Synth::Modulate(Voice& voice, bool ramp) noexcept {
    const RegionDesc& r = *voice.region;
    const Channel& state = channels_[voice.channel];
    // Controllers add to their targets; the amplitude multiplies.
    float add[CcTargetCount] = {};
    float amplitude = 1.0f;
    for (const CcMod& mod : r.ccMods.Items()) {
        const float x = CcValue(voice, mod);
        if (mod.target == CcTarget::Amplitude)
            amplitude *= x / 100.0f;
        else
            add[static_cast<int>(mod.target)] += x;
    }
    auto sum = [&](CcTarget target) { return add[static_cast<int>(target)]; };
    const float chanAft = state.chanAft / 127.0f, polyAft = state.polyAft[voice.key] / 127.0f;
    float db = sum(CcTarget::Volume);
    float pan = r.pan + sum(CcTarget::Pan), width = r.width + sum(CcTarget::Width);
    float position = r.position + sum(CcTarget::Position);
    float cents = BendCents(state.bend, r) + sum(CcTarget::Pitch);
    const float resonance = r.resonance + sum(CcTarget::Resonance);
    const float cutoffCents =
        r.cutoffChanAft * chanAft + r.cutoffPolyAft * polyAft + sum(CcTarget::Cutoff);
    const LfoDesc* descs[3] = {&r.ampLfo, &r.filLfo, &r.pitchLfo};
    const CcTarget depthTargets[3] = {CcTarget::AmpLfoDepth, CcTarget::FilLfoDepth,
                                      CcTarget::PitchLfoDepth};
    const CcTarget freqTargets[3] = {CcTarget::AmpLfoFreq, CcTarget::FilLfoFreq,
                                     CcTarget::PitchLfoFreq};
    float depth[3], freq[3];
    for (int i = 0; i < 3; ++i) {
        depth[i] = descs[i]->depth + descs[i]->depthChanAft * chanAft +
                   descs[i]->depthPolyAft * polyAft + sum(depthTargets[i]);
        freq[i] = descs[i]->freq + descs[i]->freqChanAft * chanAft +
                  descs[i]->freqPolyAft * polyAft + sum(freqTargets[i]);
    }
    float fade = 1.0f;
    for (const CcFade& f : r.ccFades.Items()) {
        const int value = state.cc[f.cc];
        fade *= FadeIn(value, f.inLo, f.inHi, r.xfCcCurve) *
                FadeOut(value, f.outLo, f.outHi, r.xfCcCurve);
    }

    Lfo* lfos[3] = {&voice.ampLfo, &voice.filLfo, &voice.pitchLfo};
    float lfo[3];
    for (int i = 0; i < 3; ++i) {
        // The value is read before advancing and so belongs to the period's first frame. An LFO
        // without depth still advances, so its phase is right if a controller raises the depth
        // later.
        lfo[i] = depth[i] != 0.0f ? lfos[i]->Value() * depth[i] : 0.0f;
        lfos[i]->freq = std::clamp(freq[i], 0.0f, 200.0f);
        lfos[i]->Advance(ControlFrames, voiceRate_);
    }
    const float filEg = voice.filEgDepth != 0.0f ? voice.filEg.level * voice.filEgDepth : 0.0f;
    const float pitchEg =
        voice.pitchEgDepth != 0.0f ? voice.pitchEg.level * voice.pitchEgDepth : 0.0f;
    if (voice.filEgDepth != 0.0f)
        voice.filEg.Advance(ControlFrames);
    if (voice.pitchEgDepth != 0.0f)
        voice.pitchEg.Advance(ControlFrames);

    cents += lfo[2] + pitchEg;
    // The exponential is computed again when the pitch has moved. The first call must not rely on
    // the comparison, since lastCents holds no computed value yet.
    if (cents != voice.lastCents || !ramp) {
        voice.lastCents = cents;
        voice.step =
            std::clamp(voice.baseStep * std::exp2(static_cast<double>(cents) / 1200.0), 1e-6, 1e6);
    }
    if (voice.filterStages)
        SetFilter(voice, voice.baseCutoff * std::exp2((cutoffCents + filEg + lfo[1]) / 1200.0f),
                  std::clamp(resonance, 0.0f, 40.0f));

    db = std::clamp(db, -144.0f, 12.0f);
    if (db != voice.lastDb || !ramp) {
        voice.lastDb = db;
        voice.lastDbGain = DbToGain(db);
    }
    // The amplifier LFO lifts a voice no higher than its envelope's peak, as SoundFont players
    // render it.
    float lfoGain = 1.0f;
    if (lfo[0] != 0.0f) {
        const bool rising = voice.amp.stage <= Envelope::Attack;
        // At an envelope level of 0.5 the LFO may at most double the gain, so that the product
        // stays at or below 1.
        lfoGain =
            std::min(DbToGain(lfo[0]), rising ? 1.0f : 1.0f / std::max(voice.amp.level, 1e-6f));
    }
    pan = std::clamp(pan, -100.0f, 100.0f);
    width = std::clamp(width, -100.0f, 100.0f);
    position = std::clamp(position, -100.0f, 100.0f);
    if (pan != voice.lastPan || width != voice.lastWidth || position != voice.lastPosition ||
        !ramp) {
        voice.lastPan = pan;
        voice.lastWidth = width;
        voice.lastPosition = position;
        // A 2x2 matrix: entries 0 and 1 feed the left output from the left and right inputs, 2 and
        // 3 the right output. Mono uses entries 0 and 3.
        float* g = voice.panGain;
        if (voice.sample->channels == 1) {
            // Constant power, each side at -3 dB in the centre.
            const float angle = (pan + 100.0f) / 200.0f * static_cast<float>(M_PI / 2.0);
            g[0] = std::cos(angle);
            g[1] = g[2] = 0.0f;
            g[3] = std::sin(angle);
        } else {
            // Width mixes the sides; the balance keeps the centre at unity.
            const float w = width / 100.0f;
            const float angle = (std::clamp(pan + position, -100.0f, 100.0f) + 100.0f) / 200.0f *
                                static_cast<float>(M_PI / 2.0);
            // In the centre both sides reach 1; towards one side the other falls, while the near
            // one is held at 1. For the width, 100 keeps the sides apart, 0 gives half of each to
            // both and -100 swaps them.
            const float leftGain = std::min(1.0f, static_cast<float>(M_SQRT2) * std::cos(angle));
            const float rightGain = std::min(1.0f, static_cast<float>(M_SQRT2) * std::sin(angle));
            g[0] = leftGain * (1.0f + w) / 2.0f;
            g[1] = leftGain * (1.0f - w) / 2.0f;
            g[2] = rightGain * (1.0f - w) / 2.0f;
            g[3] = rightGain * (1.0f + w) / 2.0f;
        }
    }
    const float total =
        voice.baseGain * voice.lastDbGain * lfoGain * std::clamp(amplitude, 0.0f, 1.0f) * fade;
    for (int k = 0; k < 4; ++k) {
        const float target = total * voice.panGain[k];
        if (ramp) {
            // Measured from the gain actually reached, so no error is carried from one period to
            // the next.
            voice.gainStep[k] = (target - voice.gain[k]) / static_cast<float>(ControlFrames);
        } else {
            voice.gain[k] = target;
            voice.gainStep[k] = 0.0f;
        }
    }
}

void Synth::SetFilter(Voice& voice, float cutoff, float resonance) noexcept {
    const double rate = voiceRate_;
    // The upper limit stays below half the sample rate, where the tangent further down would grow
    // without bound.
    cutoff = std::clamp(cutoff, 5.0f, static_cast<float>(0.45 * rate));
    // Changes under 0.01 % are skipped to save the costly functions below. The comparison is with
    // the cutoff last applied, so a slow drift still takes effect once it has added up.
    if (std::fabs(cutoff - voice.cutoffNow) <= 1e-4f * cutoff && resonance == voice.resonanceNow)
        return;
    voice.cutoffNow = cutoff;
    if (resonance != voice.resonanceNow) {
        voice.resonanceNow = resonance;
        // 0 dB of resonance gives a Q of 0.707, a response without a peak.
        voice.filterQ = std::pow(10.0, resonance / 20.0) * M_SQRT1_2;
        // Low- and high-pass lose half the resonance peak's height, as SoundFont players do.
        voice.filterGain = std::pow(10.0, -resonance / 40.0);
    }
    const FilterType type = voice.region->filter;
    const double w0 = 2.0 * M_PI * cutoff / rate;
    Biquad b;
    if (type == FilterType::Lpf1p || type == FilterType::Hpf1p) {
        // The pole lies at exp(-w0). The low-pass passes a constant signal at gain 1, while the
        // high-pass takes the difference of neighbouring frames and so blocks it.
        const float a = static_cast<float>(1.0 - std::exp(-w0));
        if (type == FilterType::Lpf1p) {
            b.b0 = a;
        } else {
            b.b0 = 1.0f - a;
            b.b1 = -(1.0f - a);
        }
        b.a1 = -(1.0f - a);
    } else {
        // The bilinear transform of the analogue prototypes, prewarped at the cutoff.
        const double q = voice.filterQ;
        const double k = std::tan(w0 / 2.0);
        const double norm = 1.0 / (1.0 + k / q + k * k);
        double b0, b1, b2;
        switch (type) {
        case FilterType::Hpf2p:
            b0 = norm;
            b1 = -2.0 * norm;
            b2 = norm;
            break;
        case FilterType::Bpf2p:
            b0 = k / q * norm;
            b1 = 0.0;
            b2 = -b0;
            break;
        case FilterType::Brf2p:
            b0 = (1.0 + k * k) * norm;
            b1 = 2.0 * (k * k - 1.0) * norm;
            b2 = b0;
            break;
        default:
            b0 = k * k * norm;
            b1 = 2.0 * b0;
            b2 = b0;
            break;
        }
        if (type == FilterType::Lpf2p || type == FilterType::Lpf4p || type == FilterType::Hpf2p) {
            b0 *= voice.filterGain;
            b1 *= voice.filterGain;
            b2 *= voice.filterGain;
        }
        b.b0 = static_cast<float>(b0);
        b.b1 = static_cast<float>(b1);
        b.b2 = static_cast<float>(b2);
        b.a1 = static_cast<float>(2.0 * (k * k - 1.0) * norm);
        b.a2 = static_cast<float>((1.0 - k / q + k * k) * norm);
    }
    voice.filter[0].SetCoefficients(b);
    if (type == FilterType::Lpf4p) {
        // The second stage without the compensation, which the first already gave.
        Biquad plain = b;
        const float undo = static_cast<float>(1.0 / voice.filterGain);
        plain.b0 *= undo;
        plain.b1 *= undo;
        plain.b2 *= undo;
        voice.filter[1].SetCoefficients(plain);
    }
}

// Settles the channel count and sample format once per voice, so the inner loops are compiled for
// each case and need not test them per frame.
void Synth::RenderVoices(float* left, float* right, int frames) noexcept {
    for (Voice& voice : voices_) {
        if (!voice.active)
            continue;
        const bool stereo = voice.sample->channels == 2;
        if (voice.sample->IsShort()) {
            if (stereo)
                RenderVoice<2, std::int16_t>(voice, left, right, frames);
            else
                RenderVoice<1, std::int16_t>(voice, left, right, frames);
        } else if (stereo) {
            RenderVoice<2, float>(voice, left, right, frames);
        } else {
            RenderVoice<1, float>(voice, left, right, frames);
        }
    }
}

// Reads up to frames samples at the voice's pitch and returns how many it made. Fewer than asked
// means that a sample without a loop has ended, which RenderVoice takes as the end of the voice.
template <int Channels, typename Storage>
int Synth::Interpolate(Voice& voice, float (*out)[ControlFrames], int frames) noexcept {
    const auto read = voice.sample->Reader<Channels, Storage>();
    const std::int64_t loopLength = voice.loopEnd - voice.loopStart + 1;
    double pos = voice.pos;
    const double step = voice.step;
    int made = 0;
    while (made < frames) {
        // Frames that read no further than the loop's end, or that start before the sample's.
        const int room = frames - made;
        int free = 0;
        if (voice.looping) {
            // Interpolation reads two frames ahead, so the fast path needs index + 2 to lie within
            // the loop. With loopEnd 100, position 90 and step 2 it makes 5 frames, at 90 to 98,
            // and the last reads frame 100.
            const double limit = static_cast<double>(voice.loopEnd - 1);
            if (pos < limit)
                free = static_cast<int>(std::min<double>(room, std::ceil((limit - pos) / step)));
        } else if (pos <= static_cast<double>(voice.end)) {
            // With the end at 99, position 95 and step 2 this gives 3 frames: 95, 97 and 99. The
            // reads reach from one frame before the position to two after it, so the sample data
            // must be readable that far past the end.
            free = static_cast<int>(std::min<double>(
                room, std::floor((static_cast<double>(voice.end) - pos) / step) + 1.0));
        }
        if (free > 0) {
            // In 32.32 fixed point from the first frame: exact over a block, and cheap.
            const double whole = std::floor(pos);
            const auto first = static_cast<std::int64_t>(whole);
            std::uint64_t phase = static_cast<std::uint64_t>((pos - whole) * 4294967296.0);
            const auto increment = static_cast<std::uint64_t>(step * 4294967296.0);
            for (int j = made; j < made + free; ++j) {
                // The upper 32 bits count whole frames from the first, the lower 32 are the
                // fraction between two frames.
                const std::int64_t index = first + static_cast<std::int64_t>(phase >> 32);
                const float t = static_cast<float>(phase & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
                for (int c = 0; c < Channels; ++c)
                    out[c][j] = Hermite(read.Raw(index - 1, c), read.Raw(index, c),
                                        read.Raw(index + 1, c), read.Raw(index + 2, c), t) *
                                read.Scale;
                phase += increment;
            }
            pos = whole + static_cast<double>(phase) / 4294967296.0;
        }
        made += free;
        if (made == frames)
            break;
        // One frame at the loop's end, or past the sample's.
        if (!voice.looping && pos > static_cast<double>(voice.end))
            break;
        const auto index = static_cast<std::int64_t>(pos);
        const float t = static_cast<float>(pos - static_cast<double>(index));
        // Frames past the loop's end are taken from its start: in a loop of 10 to 19, position
        // 18.5 reads 17, 18, 19 and 10. The remainder also copes with loops shorter than the
        // frames read.
        std::int64_t at[4] = {index - 1, index, index + 1, index + 2};
        if (voice.looping)
            for (std::int64_t& k : at)
                if (k > voice.loopEnd)
                    k = voice.loopStart + (k - voice.loopStart) % loopLength;
        for (int c = 0; c < Channels; ++c)
            out[c][made] =
                Hermite(read(at[0], c), read(at[1], c), read(at[2], c), read(at[3], c), t);
        ++made;
        pos += step;
        // Position loopEnd up to loopEnd + 1 blends the last loop frame into the first. The
        // remainder is used because a large step can pass over a short loop more than once.
        if (voice.looping && pos >= static_cast<double>(voice.loopEnd + 1))
            pos = static_cast<double>(voice.loopStart) +
                  std::fmod(pos - static_cast<double>(voice.loopStart),
                            static_cast<double>(loopLength));
    }
    voice.pos = pos;
    return made;
}

// Works in runs that end with the control period. The period's count stays in the voice, so
// periods continue across calls and do not restart with each block.
template <int Channels, typename Storage>
void Synth::RenderVoice(Voice& voice, float* left, float* right, int frames) noexcept {
    int i = 0;
    // While the voice waits, neither its envelopes nor its LFOs move; their own delays begin after
    // this one.
    if (voice.delayLeft > 0) {
        const int wait = static_cast<int>(std::min<std::int64_t>(frames, voice.delayLeft));
        voice.delayLeft -= wait;
        i = wait;
    }
    float levels[ControlFrames];
    float out[Channels][ControlFrames];
    while (i < frames) {
        if (voice.controlLeft <= 0) {
            // The count is -1 before the first run and 0 after a finished period, and just the
            // latter ramps.
            Modulate(voice, voice.controlLeft == 0);
            voice.controlLeft = ControlFrames;
        }
        const int n = std::min(frames - i, voice.controlLeft);
        const int made = Interpolate<Channels, Storage>(voice, out, n);
        // Only the frames really made move the envelope. The levels are applied after the filter,
        // so the filter's ringing fades along with the sound.
        voice.amp.Fill(levels, made);
        for (int s = 0; s < voice.filterStages; ++s)
            for (int c = 0; c < Channels; ++c)
                voice.filter[s].Run(out[c], made, c);
        const float* g = voice.gain;
        const float* d = voice.gainStep;
        float* l = left + i;
        float* r = right + i;
        for (int j = 0; j < made; ++j) {
            const float step = static_cast<float>(j);
            if constexpr (Channels == 2) {
                const float a = out[0][j] * levels[j], b = out[1][j] * levels[j];
                l[j] += a * (g[0] + d[0] * step) + b * (g[1] + d[1] * step);
                r[j] += a * (g[2] + d[2] * step) + b * (g[3] + d[3] * step);
            } else {
                const float a = out[0][j] * levels[j];
                l[j] += a * (g[0] + d[0] * step);
                r[j] += a * (g[3] + d[3] * step);
            }
        }
        // Brings the stored gains to where the ramp has got, so the next run continues from there
        // and a full period ends on its target.
        for (int k = 0; k < 4; ++k)
            voice.gain[k] += voice.gainStep[k] * static_cast<float>(made);
        voice.controlLeft -= made;
        i += made;
        // Ends the voice when its sample has run out or its amplifier envelope is done, which
        // frees the slot for FreeVoice.
        if (made < n || voice.amp.stage == Envelope::Done) {
            voice.active = false;
            return;
        }
    }
}
