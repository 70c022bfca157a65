#include "player/Synth.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Voices start and stop over at least these many frames, so that nothing clicks.
constexpr std::int64_t MinAttackFrames = 16;
constexpr std::int64_t MinReleaseFrames = 64;
// Voices cut by another group, stolen or silenced fade over this many frames.
constexpr std::int64_t QuickFadeFrames = 128;

std::int64_t Frames(double seconds, double rate) {
    if (!(seconds > 0.0))
        return 0;
    return static_cast<std::int64_t>(std::min(seconds * rate, 1e12) + 0.5);
}

float DbToGain(double db) {
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

float VelocityGain(double veltrack, int velocity) {
    const double curve = (velocity / 127.0) * (velocity / 127.0);
    const double track = veltrack / 100.0;
    return static_cast<float>(track >= 0.0 ? 1.0 - track * (1.0 - curve) : 1.0 + track * curve);
}

// Four-point, third-order Hermite interpolation between x0 and x1.
inline float Hermite(float xm1, float x0, float x1, float x2, float t) {
    const float c1 = 0.5f * (x1 - xm1);
    const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + x0;
}

} // namespace

void Synth::Envelope::Start(std::int64_t delay, std::int64_t attack, std::int64_t hold,
                            std::int64_t decay, float sustainLevel) {
    frames[Delay] = delay;
    frames[Attack] = attack;
    frames[Hold] = hold;
    frames[Decay] = decay;
    sustain = sustainLevel;
    level = 0.0f;
    Enter(Delay);
}

void Synth::Envelope::StartRelease(std::int64_t releaseFrames) {
    if (stage == Done)
        return;
    if (stage == Delay) {
        Enter(Done);
        return;
    }
    frames[Release] = std::max<std::int64_t>(releaseFrames, 1);
    Enter(Release);
}

void Synth::Envelope::Enter(Stage next) {
    for (;;) {
        stage = next;
        switch (stage) {
        case Delay:
            level = 0.0f;
            step = 0.0f;
            remaining = frames[Delay];
            break;
        case Attack:
            level = 0.0f;
            remaining = frames[Attack];
            step = remaining > 0 ? 1.0f / static_cast<float>(remaining) : 0.0f;
            break;
        case Hold:
            level = 1.0f;
            step = 0.0f;
            remaining = frames[Hold];
            break;
        case Decay:
            level = 1.0f;
            remaining = frames[Decay];
            step = remaining > 0 ? (sustain - 1.0f) / static_cast<float>(remaining) : 0.0f;
            break;
        case Sustain:
            level = sustain;
            step = 0.0f;
            remaining = std::numeric_limits<std::int64_t>::max();
            return;
        case Release:
            remaining = frames[Release];
            step = -level / static_cast<float>(remaining);
            return;
        case Done:
            level = 0.0f;
            step = 0.0f;
            remaining = std::numeric_limits<std::int64_t>::max();
            return;
        }
        if (remaining > 0)
            return;
        next = static_cast<Stage>(stage + 1);
    }
}

void Synth::FadeAll() noexcept {
    for (Voice& voice : voices_)
        if (voice.active)
            ReleaseVoice(voice, QuickFadeFrames);
}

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

void Synth::Render(float* left, float* right, int frames) noexcept {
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
        done = until;
    }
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
    switch (status & 0xF0) {
    case 0x90:
        if (data2 > 0) {
            NoteOn(channel, data1, data2);
            break;
        }
        [[fallthrough]];
    case 0x80:
        NoteOff(channel, data1);
        break;
    case 0xB0:
        if (data1 == 64) {
            Pedal(channel, data2 >= 64);
        } else if (data1 == 120) {
            for (Voice& voice : voices_)
                if (voice.active && voice.channel == channel)
                    ReleaseVoice(voice, QuickFadeFrames);
        } else if (data1 == 123) {
            for (int key = 0; key < 128; ++key)
                NoteOff(channel, key);
        }
        break;
    default:
        break;
    }
}

void Synth::NoteOn(int channel, int key, int velocity) noexcept {
    lastVelocity_[channel][key] = velocity;
    if (!instrument_)
        return;
    for (const RegionDesc& region : instrument_->regions)
        if (region.trigger == Trigger::Attack)
            StartVoice(region, channel, key, velocity);
}

void Synth::NoteOff(int channel, int key) noexcept {
    for (Voice& voice : voices_) {
        if (!voice.active || voice.released || voice.ignoresNoteOff || voice.key != key ||
            voice.channel != channel)
            continue;
        if (pedal_[channel])
            voice.sustained = true;
        else
            ReleaseVoice(voice, voice.releaseFrames);
    }
    const int velocity = lastVelocity_[channel][key];
    lastVelocity_[channel][key] = 0;
    if (!instrument_ || velocity == 0)
        return;
    for (const RegionDesc& region : instrument_->regions)
        if (region.trigger == Trigger::Release)
            StartVoice(region, channel, key, velocity);
}

void Synth::Pedal(int channel, bool down) noexcept {
    pedal_[channel] = down;
    if (down)
        return;
    for (Voice& voice : voices_)
        if (voice.active && voice.sustained && voice.channel == channel)
            ReleaseVoice(voice, voice.releaseFrames);
}

void Synth::ReleaseVoice(Voice& voice, std::int64_t frames) noexcept {
    voice.released = true;
    voice.sustained = false;
    if (voice.region->loopMode == LoopMode::Sustain)
        voice.looping = false;
    voice.env.StartRelease(std::max(frames, MinReleaseFrames));
    if (voice.env.stage == Envelope::Done)
        voice.active = false;
}

Synth::Voice& Synth::FreeVoice() noexcept {
    int playing = 0;
    Voice* oldest = nullptr;
    for (Voice& voice : voices_) {
        if (!voice.active || voice.stolen)
            continue;
        ++playing;
        if (!oldest || voice.order < oldest->order)
            oldest = &voice;
    }
    if (playing >= MaxVoices && oldest) {
        ReleaseVoice(*oldest, QuickFadeFrames);
        oldest->stolen = true;
    }
    Voice* fading = nullptr;
    for (Voice& voice : voices_) {
        if (!voice.active)
            return voice;
        if (!fading || voice.order < fading->order)
            fading = &voice;
    }
    return *fading; // every slot is busy: the oldest is cut
}

void Synth::StartVoice(const RegionDesc& region, int channel, int key, int velocity) noexcept {
    if (key < region.loKey || key > region.hiKey || velocity < region.loVel ||
        velocity > region.hiVel || channel + 1 < region.loChan || channel + 1 > region.hiChan)
        return;
    const SampleData& sample = instrument_->samples[static_cast<std::size_t>(region.sample)];
    if (!sample.loaded || region.end < 0 || region.offset > region.end)
        return;
    if (region.group != 0)
        for (Voice& other : voices_)
            if (other.active && !other.released && other.region->offBy == region.group)
                ReleaseVoice(other, QuickFadeFrames);

    const double rate = rate_.load(std::memory_order_relaxed);
    Voice& voice = FreeVoice();
    voice = Voice{};
    voice.owner = instrument_;
    voice.region = &region;
    voice.sample = &sample;
    voice.active = true;
    voice.key = key;
    voice.channel = channel;
    voice.order = ++nextOrder_;
    const double semitones =
        (key - region.keyCenter) * region.keyTrack / 100.0 + region.transpose + region.tune / 100.0;
    voice.step = std::clamp(std::exp2(semitones / 12.0) * sample.rate / rate, 1e-6, 1e6);
    voice.pos = static_cast<double>(region.offset);
    voice.end = region.end;
    voice.loopStart = region.loopStart;
    voice.loopEnd = region.loopEnd;
    const bool releaseTriggered = region.trigger == Trigger::Release;
    voice.ignoresNoteOff = releaseTriggered || region.loopMode == LoopMode::OneShot;
    voice.looping = !releaseTriggered && (region.loopMode == LoopMode::Continuous ||
                                          region.loopMode == LoopMode::Sustain);
    // Balance: the centre is unity, the far side follows a constant-power curve.
    const double angle = (region.pan + 100.0) / 200.0 * (M_PI / 2.0);
    const float gain = DbToGain(region.volume) * VelocityGain(region.ampVeltrack, velocity);
    voice.gainL = gain * static_cast<float>(std::min(1.0, M_SQRT2 * std::cos(angle)));
    voice.gainR = gain * static_cast<float>(std::min(1.0, M_SQRT2 * std::sin(angle)));
    voice.releaseFrames = Frames(region.release, rate);
    voice.env.Start(Frames(region.delay, rate),
                    std::max(Frames(region.attack, rate), MinAttackFrames),
                    Frames(region.hold, rate), Frames(region.decay, rate),
                    static_cast<float>(region.sustain / 100.0));
    SetUpFilter(voice, rate);
}

void Synth::SetUpFilter(Voice& voice, double rate) noexcept {
    const RegionDesc& region = *voice.region;
    if (region.filter == FilterType::None)
        return;
    const double cutoff = std::clamp(region.cutoff, 10.0, rate * 0.45);
    const double w0 = 2.0 * M_PI * cutoff / rate;
    Biquad b;
    if (region.filter == FilterType::Lpf1p || region.filter == FilterType::Hpf1p) {
        const float a = static_cast<float>(1.0 - std::exp(-w0));
        if (region.filter == FilterType::Lpf1p) {
            b.b0 = a;
        } else {
            b.b0 = 1.0f - a;
            b.b1 = -(1.0f - a);
        }
        b.a1 = -(1.0f - a);
    } else {
        const double q = std::pow(10.0, region.resonance / 20.0) * M_SQRT1_2;
        const double alpha = std::sin(w0) / (2.0 * q);
        const double c = std::cos(w0);
        const double a0 = 1.0 + alpha;
        double b0, b1, b2;
        if (region.filter == FilterType::Hpf2p) {
            b0 = (1.0 + c) / 2.0;
            b1 = -(1.0 + c);
            b2 = b0;
        } else if (region.filter == FilterType::Bpf2p) {
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
        } else {
            b0 = (1.0 - c) / 2.0;
            b1 = 1.0 - c;
            b2 = b0;
        }
        b.b0 = static_cast<float>(b0 / a0);
        b.b1 = static_cast<float>(b1 / a0);
        b.b2 = static_cast<float>(b2 / a0);
        b.a1 = static_cast<float>(-2.0 * c / a0);
        b.a2 = static_cast<float>((1.0 - alpha) / a0);
    }
    voice.filter[0] = b;
    voice.filter[1] = b;
    voice.filterStages = region.filter == FilterType::Lpf4p ? 2 : 1;
}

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

template <int Channels, typename Storage>
void Synth::RenderVoice(Voice& voice, float* left, float* right, int frames) noexcept {
    const auto read = voice.sample->Reader<Channels, Storage>();
    const std::int64_t loopLength = voice.loopEnd - voice.loopStart + 1;
    for (int i = 0; i < frames; ++i) {
        if (!voice.looping && voice.pos > static_cast<double>(voice.end)) {
            voice.active = false;
            return;
        }
        const auto index = static_cast<std::int64_t>(voice.pos);
        const float t = static_cast<float>(voice.pos - static_cast<double>(index));
        std::int64_t at[4] = {index - 1, index, index + 1, index + 2};
        if (voice.looping && index + 2 > voice.loopEnd)
            for (std::int64_t& j : at)
                if (j > voice.loopEnd)
                    j = voice.loopStart + (j - voice.loopStart) % loopLength;
        float out[2];
        for (int c = 0; c < Channels; ++c)
            out[c] = Hermite(read(at[0], c), read(at[1], c), read(at[2], c), read(at[3], c), t);
        if (voice.filterStages) {
            for (int c = 0; c < Channels; ++c)
                for (int s = 0; s < voice.filterStages; ++s)
                    out[c] = voice.filter[s].Run(out[c], c);
        }
        const float level = voice.env.Next();
        const float l = out[0];
        const float r = Channels == 2 ? out[1] : out[0];
        left[i] += l * voice.gainL * level;
        right[i] += r * voice.gainR * level;
        if (voice.env.stage == Envelope::Done) {
            voice.active = false;
            return;
        }
        voice.pos += voice.step;
        if (voice.looping && voice.pos >= static_cast<double>(voice.loopEnd + 1))
            voice.pos = static_cast<double>(voice.loopStart) +
                        std::fmod(voice.pos - static_cast<double>(voice.loopStart),
                                  static_cast<double>(loopLength));
    }
}
