/*
 * Plays one instrument while the next is loaded in the background, and swaps them without a lock
 * or a free on the audio thread. A path from SetChunk becomes request_; LoadLoop turns it into an
 * Instrument and leaves it in pending_, where TakePending picks it up at the start of a block. The
 * replaced instrument waits in draining_ until its voices are done, goes through retired_ to
 * CollectRetired, and is freed by LoadLoop. Whoever exchanges a pointer out of one of the two
 * atomic slots owns it.
 */
#include "player/SfzPlayer.h"

#include "player/InstrumentLoader.h"

#include <cstring>
#include <new>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

SfzPlayer* PlayerOf(AEffect* effect) {
    return static_cast<SfzPlayer*>(effect->object);
}

// room counts the terminator: with 32, at most 31 characters are copied. strncpy fills the rest
// with zeros, so target must really have room bytes.
void CopyName(void* target, const char* text, std::size_t room) {
    if (!target)
        return;
    std::strncpy(static_cast<char*>(target), text, room - 1);
    static_cast<char*>(target)[room - 1] = 0;
}

// Flushes denormals to zero while it lives, and restores the caller's mode.
class DenormalGuard {
public:
#if defined(__SSE__)
    DenormalGuard() : saved_(_mm_getcsr()) {
        // The bits are added to the caller's word, so its other settings, such as the rounding
        // mode, stay in force.
        _mm_setcsr(saved_ | 0x8040 | 0x1F80);
    }
    ~DenormalGuard() {
        _mm_setcsr(saved_);
    }

private:
    unsigned saved_;
#endif
};

} // namespace

SfzPlayer::SfzPlayer(audioMasterCallback) : chunk_(ChunkSize, 0) {
    std::memcpy(chunk_.data(), "rsfz", 4);
    effect_.magic = kEffectMagic;
    effect_.dispatcher = DispatcherProc;
    effect_.process = ProcessProc;
    effect_.setParameter = SetParameterProc;
    effect_.getParameter = GetParameterProc;
    effect_.numPrograms = 1;
    effect_.numParams = 0;
    effect_.numInputs = 0;
    effect_.numOutputs = 2;
    effect_.flags =
        effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth;
    effect_.ioRatio = 1.0f;
    effect_.object = this;
    effect_.uniqueID = UniqueId;
    effect_.version = 1;
    effect_.processReplacing = ProcessReplacingProc;
}

SfzPlayer::~SfzPlayer() {
    {
        std::lock_guard lock(loadLock_);
        // Changed under the lock, so that the loading thread cannot miss it between testing its
        // wait condition and going to sleep.
        closing_ = true;
        cancel_.store(true, std::memory_order_relaxed);
    }
    loadWake_.notify_one();
    // Joined before the slots are emptied: until the thread ends it may still put an instrument
    // into pending_. No thread exists if no path ever came.
    if (loader_.joinable())
        loader_.join();
    view_.Close();
    delete pending_.exchange(nullptr);
    delete retired_.exchange(nullptr);
    delete current_;
    delete draining_;
}

VstIntPtr SfzPlayer::DispatcherProc(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                    VstIntPtr value, void* ptr, float opt) {
    if (!effect || !effect->object)
        return 0;
    // effect_ is a member of the player, so effect must not be read again after the delete.
    if (opcode == effClose) {
        delete PlayerOf(effect);
        return 1;
    }
    try {
        return PlayerOf(effect)->Dispatch(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0; // nothing escapes into the host
    }
}

VstIntPtr SfzPlayer::Dispatch(VstInt32 opcode, VstInt32, VstIntPtr value, void* ptr, float opt) {
    switch (opcode) {
    case effIdentify:
        return IdentifyAnswer;
    case effSetSampleRate:
        if (opt > 0.0f)
            synth_.SetSampleRate(opt);
        return 0;
    // The host gets a pointer into chunk_, good until SetChunk refills it or the player is
    // deleted.
    case effGetChunk:
        if (!ptr)
            return 0;
        *static_cast<void**>(ptr) = chunk_.data();
        return static_cast<VstIntPtr>(chunk_.size());
    case effSetChunk:
        SetChunk(static_cast<const char*>(ptr), value);
        return 0;
    case effMainsChanged:
        if (value == 0)
            fadeWanted_.store(true, std::memory_order_release);
        return 0;
    case effStopProcess:
        fadeWanted_.store(true, std::memory_order_release);
        return 0;
    case effProcessEvents:
        synth_.QueueEvents(static_cast<const VstEvents*>(ptr));
        return 1;
    case effCanDo:
        return ptr && (std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0 ||
                       std::strcmp(static_cast<const char*>(ptr), "receiveVstEvents") == 0)
                   ? 1
                   : 0;
    case effEditGetRect:
        if (ptr)
            *static_cast<ERect**>(ptr) = &rect_;
        return 1;
    case effEditOpen:
        return view_.Open(reinterpret_cast<std::uintptr_t>(ptr)) ? 1 : 0;
    case effEditClose:
        view_.Close();
        return 0;
    case effEditIdle:
        CollectRetired();
        view_.Idle(StatusLines());
        return 0;
    case effIdle:
        CollectRetired();
        return Loading() ? 1 : 0;
    case effGetPlugCategory:
        return kPlugCategSynth;
    case effGetEffectName:
        CopyName(ptr, "sfz player", 32);
        return 1;
    case effGetVendorString:
        CopyName(ptr, "Tessaline", 64);
        return 1;
    case effGetProductString:
        CopyName(ptr, "sfz", 64);
        return 1;
    case effGetVendorVersion:
        return 1;
    case effGetVstVersion:
        return kVstVersion;
    case effGetNumMidiInputChannels:
        return 16;
    default:
        return 0;
    }
}

void SfzPlayer::SetChunk(const char* data, VstIntPtr size) {
    CollectRetired();
    // At least one byte must follow the offset. A path that starts with a zero byte is empty but
    // still counts as a request.
    if (!data || size <= static_cast<VstIntPtr>(ChunkPathOffset))
        return;
    const char* text = data + ChunkPathOffset;
    const std::size_t room = static_cast<std::size_t>(size) - ChunkPathOffset;
    // The path need not be terminated: strnlen stops at the end of the data. It is copied before
    // chunk_ is refilled, because data may point into chunk_ itself, as handed out by effGetChunk.
    path_.assign(text, strnlen(text, room));
    // Includes the closing zero: a 10-byte path keeps the minimum of 5152 bytes, one of 5000 bytes
    // needs 1056 + 5000 + 1 = 6057.
    chunk_.assign(std::max(ChunkSize, ChunkPathOffset + path_.size() + 1), 0);
    std::memcpy(chunk_.data(), "rsfz", 4);
    std::memcpy(chunk_.data() + ChunkPathOffset, path_.data(), path_.size());
    {
        std::lock_guard lock(loadLock_);
        request_ = path_;
        cancel_.store(true, std::memory_order_relaxed);
    }
    loadWake_.notify_one();
    if (!loader_.joinable())
        loader_ = std::thread(&SfzPlayer::LoadLoop, this);
}

void SfzPlayer::CollectRetired() {
    std::unique_ptr<Instrument> retired(retired_.exchange(nullptr, std::memory_order_acq_rel));
    if (!retired)
        return;
    {
        std::lock_guard lock(loadLock_);
        toFree_.push_back(std::move(retired));
    }
    loadWake_.notify_one();
}

bool SfzPlayer::Loading() const {
    std::lock_guard lock(loadLock_);
    return request_ || loading_;
}

void SfzPlayer::LoadLoop() {
    std::unique_lock lock(loadLock_);
    for (;;) {
        loadWake_.wait(lock, [this] { return closing_ || request_ || !toFree_.empty(); });
        if (!toFree_.empty()) {
            // Freeing a large instrument takes a while: never while the GUI may wait for the lock.
            std::vector<std::unique_ptr<Instrument>> garbage = std::move(toFree_);
            toFree_.clear();
            lock.unlock();
            garbage.clear();
            lock.lock();
            continue;
        }
        if (closing_)
            return;
        const std::string path = std::move(*request_);
        // Moving the string out leaves the optional engaged; without the reset the same request
        // would be taken again.
        request_.reset();
        // Cleared in the same locked step that takes the path: a later SetChunk raises it again,
        // and that cancel cannot be lost.
        cancel_.store(false, std::memory_order_relaxed);
        loading_ = true;
        lock.unlock();

        std::unique_ptr<Instrument> instrument = Load(path);
        std::unique_ptr<Instrument> unseen;
        lock.lock();
        loading_ = false;
        // Tested under the lock, so that an older instrument is not published once SetChunk has
        // recorded a newer path.
        if (instrument && !request_ && !closing_) {
            loadedPath_ = path;
            regions_ = static_cast<int>(instrument->regions.size());
            samplesLoaded_ = instrument->samplesLoaded;
            samplesMissing_ = instrument->samplesMissing;
            // One the audio thread has not taken yet was never seen by it.
            unseen.reset(pending_.exchange(instrument.release(), std::memory_order_acq_rel));
        }
        lock.unlock();
        unseen.reset();
        instrument.reset(); // superseded
        lock.lock();
    }
}

std::unique_ptr<Instrument> SfzPlayer::Load(const std::string& path) noexcept {
    samples_.ResetCount();
    try {
        std::unique_ptr<Instrument> instrument = LoadInstrument(path, samples_);
        // cancel_ is raised only along with a new request or closing_, and LoadLoop then drops
        // this instrument, so the cache is not matched to it.
        if (!cancel_.load(std::memory_order_relaxed))
            samples_.KeepOnly(*instrument);
        return instrument;
    } catch (...) {
        // A load that throws yields an empty instrument, which replaces the one playing. If even
        // this allocation fails the result is null, and LoadLoop leaves the playing one in place.
        return std::unique_ptr<Instrument>(new (std::nothrow) Instrument);
    }
}

std::vector<std::string> SfzPlayer::StatusLines() const {
    std::lock_guard lock(loadLock_);
    std::vector<std::string> lines = {
        "Instrument: " + (loadedPath_.empty() ? std::string("(none)") : loadedPath_),
        "Regions: " + std::to_string(regions_),
        "Samples loaded: " + std::to_string(samplesLoaded_) +
            ", missing: " + std::to_string(samplesMissing_),
        "Voices sounding: " + std::to_string(synth_.SoundingVoices()),
    };
    if (request_ || loading_)
        lines.insert(lines.end() - 1,
                     "Loading: " + path_ + ", samples read: " + std::to_string(samples_.Given()));
    return lines;
}

void SfzPlayer::TakePending() noexcept {
    if (draining_) {
        if (synth_.Uses(draining_))
            return;
        Instrument* empty = nullptr;
        // Fills the slot only when it is empty: a plain exchange could hand back an instrument
        // that this thread would have to free. Otherwise the next block tries again, and pending_
        // waits meanwhile.
        if (!retired_.compare_exchange_strong(empty, draining_, std::memory_order_acq_rel))
            return; // the last one has not been collected yet
        draining_ = nullptr;
    }
    Instrument* next = pending_.exchange(nullptr, std::memory_order_acq_rel);
    if (!next)
        return;
    synth_.FadeAll();
    // Fading voices may still read the old instrument, so it is parked here instead of being
    // handed back at once. On the first load current_ is null and nothing drains.
    draining_ = current_;
    current_ = next;
    synth_.SetInstrument(next);
}

void SfzPlayer::Process(float** outputs, VstInt32 frames) noexcept {
    DenormalGuard guard;
    TakePending();
    if (fadeWanted_.exchange(false, std::memory_order_acq_rel))
        synth_.FadeAll();
    if (outputs && outputs[0] && outputs[1] && frames > 0)
        synth_.Render(outputs[0], outputs[1], frames);
}

void SfzPlayer::ProcessProc(AEffect* effect, float**, float** outputs, VstInt32 frames) {
    PlayerOf(effect)->Process(outputs, frames);
}

void SfzPlayer::ProcessReplacingProc(AEffect* effect, float**, float** outputs, VstInt32 frames) {
    // Clearing the buffers is all that differs from ProcessProc. With 512 frames each memset
    // covers 2048 bytes.
    if (outputs && outputs[0] && outputs[1] && frames > 0) {
        std::memset(outputs[0], 0, sizeof(float) * static_cast<std::size_t>(frames));
        std::memset(outputs[1], 0, sizeof(float) * static_cast<std::size_t>(frames));
    }
    PlayerOf(effect)->Process(outputs, frames);
}
