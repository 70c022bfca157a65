/*
 * Drives the plug-in host through construction, loading an instrument, the editor, host callbacks,
 * Stop and deletion, and compares the dispatcher calls that reach the plug-in with the expected
 * sequence. The fixtures open the same library file as the host, so both see one set of static
 * data and a test can configure the plug-in or read its log from outside. One group uses a plug-in
 * that records its calls, another one that throws at a chosen call, and the last test hosts the
 * real player. Tests that need callbacks answered set CurrentAudioThread themselves, and TearDown
 * clears it.
 */
#include "audition/AudioThread.h"
#include "tests/audition/RecordingPlugin.h"
#include "tests/audition/ThrowingPlugin.h"
#include "tests/support/TempFolder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

using Calls = std::vector<std::string>;

// Loads a test plug-in beside the host, to reach its state through the exported `getter`.
template <class State> class PluginTest : public ::testing::Test {
protected:
    // dlopen of a library that is already loaded returns the same instance with one more
    // reference, so the state found here is the one the host's calls change. The getter has to run
    // after a successful load, as dlsym needs the handle.
    void Load(const char* path, const char* getter) {
        handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        auto get = reinterpret_cast<State* (*)()>(dlsym(handle_, getter));
        ASSERT_NE(get, nullptr);
        plugin_ = get();
    }
    // The fixture's reference is dropped last, after the test body has destroyed its AudioThread,
    // so plugin_ stays readable even when the host has freed its own reference. The pointer is
    // cleared because it may name a thread that lived in the test body.
    void TearDown() override {
        CurrentAudioThread = nullptr;
        if (handle_)
            dlclose(handle_);
    }

    void* handle_ = nullptr;
    State* plugin_ = nullptr;
};

class AudioThreadTest : public PluginTest<RecordingPluginState> {
protected:
    void SetUp() override {
        Load(RECORDING_PLUGIN, "RecordingPluginGetState");
        // A failed ASSERT in Load leaves only Load, not SetUp, so plugin_ may still be null here.
        if (plugin_)
            *plugin_ = RecordingPluginState{};
    }
    // Constructs the host as RestartAudio does and forgets the construction calls.
    std::unique_ptr<AudioThread> Open() {
        auto thread = std::make_unique<AudioThread>(true, RECORDING_PLUGIN);
        EXPECT_NE(thread->Effect, nullptr);
        // Without this, each expected list would have to begin with the five calls of the
        // construction.
        plugin_->calls.clear();
        return thread;
    }
};

// The order is part of the check: the library must identify itself before effOpen, and rate and
// block size are sent only to an opened player.
TEST_F(AudioThreadTest, ConstructionIdentifiesAndOpensThePlayer) {
    AudioThread thread(true, RECORDING_PLUGIN);
    ASSERT_EQ(thread.Effect, &plugin_->effect);
    EXPECT_EQ(plugin_->calls, (Calls{"main", "effIdentify", "effOpen", "effSetSampleRate o=44100",
                                     "effSetBlockSize v=4096"}));
    EXPECT_EQ(plugin_->host, &AudioMasterCallback);
    EXPECT_EQ(thread.Outputs[0], thread.LeftBuffer);
    EXPECT_EQ(thread.Outputs[1], thread.RightBuffer);
    EXPECT_EQ(thread.Inputs[0], nullptr);
    EXPECT_FLOAT_EQ(thread.Gain, 0.8f);
    EXPECT_EQ(thread.BufferEvent.Name(), "Zumar_event");
    EXPECT_EQ(thread.Running, 0);
    EXPECT_FALSE(thread.Started());
}

// One library the host must refuse; identifySent tells whether the refusal comes late enough for
// effIdentify to have been sent.
struct Rejection {
    const char* name;
    void (*configure)(RecordingPluginState&);
    std::string path;
    bool identifySent;
};

TEST_F(AudioThreadTest, RejectedLibrariesAreNeverOpened) {
    const TempFolder folder;
    const std::string textFile = folder.File("not-a-library.so");
    WriteFile(textFile, "not a library\n");
    // The cases follow the checks from the path to the identify answer. A wrong uniqueID is
    // refused on the effect's field alone, so effIdentify is not sent there, while a wrong answer
    // can only be known after sending it.
    const Rejection cases[] = {
        {"empty path", [](RecordingPluginState&) {}, "", false},
        {"relative path", [](RecordingPluginState&) {},
         std::filesystem::path(RECORDING_PLUGIN).filename(), false},
        {"missing file", [](RecordingPluginState&) {}, "/nonexistent/sfz.dll", false},
        {"a folder", [](RecordingPluginState&) {}, "/tmp", false},
        {"not a library", [](RecordingPluginState&) {}, textFile, false},
        {"no main", [](RecordingPluginState&) {}, NO_ENTRY_PLUGIN, false},
        {"null effect", [](RecordingPluginState& s) { s.nullEffect = true; }, RECORDING_PLUGIN,
         false},
        {"wrong uniqueID", [](RecordingPluginState& s) { s.uniqueID = VstFourCC("abcd"); },
         RECORDING_PLUGIN, false},
        {"wrong identify answer",
         [](RecordingPluginState& s) { s.identifyAnswer = VstFourCC("NvEg"); }, RECORDING_PLUGIN,
         true},
    };
    for (const Rejection& c : cases) {
        SCOPED_TRACE(c.name);
        *plugin_ = RecordingPluginState{};
        c.configure(*plugin_);
        {
            // The inner scope ends the object before the log is read, so calls made by its
            // destructor are checked too. LoadSfz, ShowEditor and Stop must all cope with a null
            // Effect without calling the plug-in.
            AudioThread thread(true, c.path);
            EXPECT_EQ(thread.Effect, nullptr);
            thread.LoadSfz("/a.sfz");
            thread.ShowEditor(true, nullptr);
            EXPECT_EQ(thread.Stop(), 0);
        }
        for (const std::string& call : plugin_->calls)
            EXPECT_TRUE(call == "main" || (c.identifySent && call == "effIdentify")) << call;
    }
}

TEST_F(AudioThreadTest, RejectedLibraryIsFreedWithTheObject) {
    {
        AudioThread thread(true, NO_ENTRY_PLUGIN);
        EXPECT_EQ(thread.Effect, nullptr);
        // RTLD_NOLOAD loads nothing and returns a handle only if the library is already in the
        // process. Such a handle counts as a reference, so it is closed at once; otherwise the
        // library would stay loaded and the last check would fail.
        void* loaded = dlopen(NO_ENTRY_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(loaded, nullptr);
        if (loaded)
            dlclose(loaded);
    }
    EXPECT_EQ(dlopen(NO_ENTRY_PLUGIN, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// A chunk as the plug-in hands it out, the path to store, and the size of the chunk the host must
// send back.
struct ChunkCase {
    const char* name;
    int chunkSize;
    std::string path;
    std::size_t expectedSize;
};

// The path goes to byte 1056 and needs a terminating zero, so the copy is as long as the larger of
// the chunk and 1056 + length + 1. With 1060 bytes "/a." just fits (1056 + 3 + 1), "/a.s" grows
// the copy to 1061, and "/a.sfz" needs 1063 even if the chunk is short or absent.
TEST_F(AudioThreadTest, LoadSfzWritesThePathIntoACopyOfTheChunk) {
    const ChunkCase cases[] = {
        {"path", 2000, "/home/me/piano.sfz", 2000},
        {"empty path", 2000, "", 2000},
        {"chunk just long enough", 1060, "/a.", 1060},
        {"chunk one byte short", 1060, "/a.s", 1061},
        {"chunk shorter than the offset", 100, "/a.sfz", 1063},
        {"no chunk", 0, "/a.sfz", 1063},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.name);
        plugin_->chunkSize = c.chunkSize;
        auto thread = Open();
        EXPECT_EQ(thread->LoadSfz(c.path), 0);
        EXPECT_EQ(plugin_->calls,
                  (Calls{"effGetChunk i=1", "effSetChunk i=1 v=" + std::to_string(c.expectedSize),
                         "effSetProgram", "effMainsChanged v=1"}));
        const std::vector<unsigned char>& copy = plugin_->setChunk;
        ASSERT_EQ(copy.size(), c.expectedSize);
        const std::size_t pathEnd = 1056 + c.path.size();
        for (std::size_t i = 0; i < copy.size(); ++i) {
            // Bytes of the original chunk must come through as 0xAB and bytes added by growing
            // must be zero. For the 100-byte chunk that makes 100 to 1055 a zero gap before the
            // path.
            int expected = i < static_cast<std::size_t>(c.chunkSize) ? 0xAB : 0;
            if (i >= 1056 && i < pathEnd)
                expected = static_cast<unsigned char>(c.path[i - 1056]);
            if (i == pathEnd)
                expected = 0;
            ASSERT_EQ(copy[i], expected) << "byte " << i;
        }
        thread->Stop();
    }
}

TEST_F(AudioThreadTest, ShowEditorOpensInTheWindowAndClosesAlways) {
    auto thread = Open();
    // Only an address to recognise in the log; no window stands behind it.
    void* window = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(thread->ShowEditor(true, window), 0);
    EXPECT_EQ(plugin_->calls, (Calls{"effEditOpen p=0x1234", "effEditTop p=0x1234",
                                     "effEditIdle p=0x1234", "effEditIdle"}));
    plugin_->calls.clear();
    // Closing ignores the window argument, and the second call shows that effEditClose is sent
    // even when the editor is already closed.
    EXPECT_EQ(thread->ShowEditor(false, window), 0);
    EXPECT_EQ(thread->ShowEditor(false, nullptr), 0);
    EXPECT_EQ(plugin_->calls,
              (Calls{"effEditClose", "effEditIdle", "effEditClose", "effEditIdle"}));
    thread->Stop();
}

// The thread was never resumed, so Running is 0 and Stop has nothing to wait for, hence the 100 ms
// limit. Stop sets Effect to null, which is why neither a second Stop nor the destructor may reach
// the plug-in again.
TEST_F(AudioThreadTest, StopClosesEditorAndPlayerOfAnEndedThread) {
    auto thread = Open();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(thread->Stop(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(plugin_->calls, (Calls{"effEditIdle", "effEditClose", "effClose"}));
    EXPECT_EQ(thread->Effect, nullptr);
    EXPECT_EQ(thread->Stopping, 1);
    plugin_->calls.clear();
    EXPECT_EQ(thread->Stop(), 0);
    thread.reset();
    EXPECT_TRUE(plugin_->calls.empty());
}

TEST_F(AudioThreadTest, StopEndsARunningThreadBeforeClosingThePlayer) {
    auto thread = Open();
    thread->Resume();
    // Waits for the thread's body to begin; otherwise Stop could meet a thread that is not yet
    // running and the test would repeat the one above.
    while (!thread->Running)
        std::this_thread::yield();
    EXPECT_EQ(thread->Stop(), 0);
    EXPECT_EQ(thread->Running, 0);
    EXPECT_TRUE(thread->Finished());
    EXPECT_EQ(plugin_->calls, (Calls{"effEditIdle", "effEditClose", "effClose"}));
}

TEST_F(AudioThreadTest, StopGivesUpAfterFiveSecondsAndLeavesThePlayerOpen) {
    auto thread = Open();
    // Set by hand with no body behind it, so nothing clears the flag and Stop has to run into its
    // time limit.
    thread->Running = 1; // a body that does not end
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(thread->Stop(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4900));
    EXPECT_EQ(thread->Running, 1);
    // The player stays open after the timeout because a body that still runs could be calling it;
    // the editor is closed all the same.
    EXPECT_EQ(thread->Effect, &plugin_->effect);
    EXPECT_EQ(plugin_->calls, (Calls{"effEditIdle", "effEditClose"}));
    // Once the flag is down, the destructor makes up for the effClose that Stop left out.
    thread->Running = 0;
    plugin_->calls.clear();
    thread.reset();
    EXPECT_EQ(plugin_->calls, (Calls{"effClose"}));
}

TEST_F(AudioThreadTest, CallbackAnswersOnlyVersionWhileNoThreadIsCurrent) {
    auto thread = Open();
    // These two were recorded when the plug-in called back from inside its main, before the
    // constructor had finished. The version is answered even then, but the sample rate is 0 until
    // a current thread exists.
    EXPECT_EQ(plugin_->versionDuringMain, 2000);
    EXPECT_EQ(plugin_->sampleRateDuringMain, 0);
    AEffect* effect = thread->Effect;
    EXPECT_EQ(AudioMasterCallback(effect, audioMasterGetSampleRate, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(AudioMasterCallback(effect, audioMasterVersion, 0, 0, nullptr, 0), 2000);
    char text[64] = "unchanged";
    EXPECT_EQ(AudioMasterCallback(effect, audioMasterGetVendorString, 0, 0, text, 0), 0);
    EXPECT_STREQ(text, "unchanged");
    EXPECT_EQ(AudioMasterCallback(effect, audioMasterIdle, 0, 0, nullptr, 0), 0);
    EXPECT_TRUE(plugin_->calls.empty());
    thread->Stop();
}

// Opcodes answered with a plain number come first, then those that write text, call the player
// back or return a pointer.
TEST_F(AudioThreadTest, HostCallbackAnswersOfTheCurrentThread) {
    auto thread = Open();
    CurrentAudioThread = thread.get();
    AEffect* effect = thread->Effect;
    const struct {
        VstInt32 opcode;
        VstIntPtr answer;
    } answers[] = {
        {audioMasterAutomate, 0},        {audioMasterVersion, 2000},
        {audioMasterCurrentId, 1},       {audioMasterWantMidi, 1},
        {audioMasterTempoAt, 1200000},   {audioMasterGetSampleRate, 44100},
        {audioMasterGetBlockSize, 4096}, {audioMasterGetVendorVersion, 1},
        {audioMasterGetLanguage, 1},     {audioMasterProcessEvents, 0},
        {audioMasterCanDo, 0},           {999, 0},
    };
    for (const auto& a : answers) {
        // Passed as the pointer argument to show that a numeric answer leaves the caller's memory
        // alone.
        char untouched[8] = "x";
        EXPECT_EQ(plugin_->host(effect, a.opcode, 0, 0, untouched, 0), a.answer) << a.opcode;
        EXPECT_STREQ(untouched, "x") << a.opcode;
    }
    EXPECT_TRUE(plugin_->calls.empty());

    char text[64];
    // The filler shows how far the callback writes: nine letters and the terminator take bytes 0
    // to 9, so byte 10 must still be 'z'.
    std::memset(text, 'z', sizeof text);
    EXPECT_EQ(plugin_->host(effect, audioMasterGetVendorString, 0, 0, text, 0), 1);
    EXPECT_STREQ(text, "Tessaline");
    EXPECT_EQ(text[10], 'z');
    EXPECT_EQ(plugin_->host(effect, audioMasterGetProductString, 0, 0, text, 0), 1);
    EXPECT_STREQ(text, "Zumar");

    // audioMasterIdle idles both the player and its editor, audioMasterNeedIdle below only the
    // player.
    EXPECT_EQ(plugin_->host(effect, audioMasterIdle, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(plugin_->calls, (Calls{"effIdle", "effEditIdle"}));
    plugin_->calls.clear();
    EXPECT_EQ(plugin_->host(effect, audioMasterNeedIdle, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(plugin_->calls, (Calls{"effIdle"}));

    // A stale position that the callback has to overwrite: ppqPos is expected to be 0 again after
    // the request.
    thread->TimeInfo.ppqPos = 7.0;
    auto* time =
        reinterpret_cast<VstTimeInfo*>(plugin_->host(effect, audioMasterGetTime, 0, 0, nullptr, 0));
    ASSERT_EQ(time, &thread->TimeInfo);
    EXPECT_EQ(time->samplePos, 0.0);
    EXPECT_EQ(time->sampleRate, 44100.0);
    EXPECT_EQ(time->tempo, 120.0);
    EXPECT_EQ(time->ppqPos, 0.0);
    EXPECT_EQ(time->timeSigNumerator, 4);
    EXPECT_EQ(time->timeSigDenominator, 4);
    EXPECT_EQ(time->smpteFrameRate, 1);
    EXPECT_EQ(time->flags, 0x2400);
    // The answer points into the AudioThread itself, so repeated requests give the same address
    // and it is valid only as long as the object lives.
    EXPECT_EQ(plugin_->host(effect, audioMasterGetTime, 0, 0, nullptr, 0),
              reinterpret_cast<VstIntPtr>(time));
    thread->Stop();
}

} // namespace

namespace {

// A player that throws is treated as one that does not load, and is never called again; no
// exception reaches the caller.
class ThrowingPlayerTest : public PluginTest<ThrowingPluginState> {
protected:
    void SetUp() override { Load(THROWING_PLUGIN, "ThrowingPluginGetState"); }
    // The fixture keeps the library loaded from case to case, so the flag and the counter of the
    // previous case have to be reset here.
    void Configure(int throwIn, bool throwsInt) {
        plugin_->throwIn = throwIn;
        plugin_->throwsInt = throwsInt;
        plugin_->thrown = false;
        plugin_->callsAfterThrow = 0;
    }
    // Everything the GUI thread does with a thread, up to its deletion.
    static void UseAndDelete(std::unique_ptr<AudioThread> thread) {
        EXPECT_EQ(thread->LoadSfz("/a.sfz"), 0);
        EXPECT_EQ(thread->ShowEditor(true, reinterpret_cast<void*>(0x1234)), 0);
        EXPECT_EQ(thread->ShowEditor(false, nullptr), 0);
        thread->Idle();
        EXPECT_EQ(AudioMasterCallback(thread->Effect, audioMasterIdle, 0, 0, nullptr, 0), 0);
        EXPECT_EQ(thread->Stop(), 0);
        EXPECT_EQ(thread->Effect, nullptr);
    }
};

// A throw at any step of the opening must leave Effect null, just like a refused library. The int
// case shows that catching std::exception alone would not be enough.
TEST_F(ThrowingPlayerTest, AThrowWhileOpeningRejectsThePlayer) {
    const struct {
        const char* name;
        int throwIn;
        bool throwsInt;
    } cases[] = {
        {"main", ThrowInMain, false},
        {"effIdentify", effIdentify, false},
        {"effOpen", effOpen, false},
        {"effOpen, not a standard exception", effOpen, true},
        {"effSetSampleRate", effSetSampleRate, false},
        {"effSetBlockSize", effSetBlockSize, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(c.throwIn, c.throwsInt);
        auto thread = std::make_unique<AudioThread>(true, THROWING_PLUGIN);
        EXPECT_TRUE(plugin_->thrown);
        EXPECT_EQ(thread->Effect, nullptr);
        // Made current so that the audioMasterIdle in UseAndDelete gets as far as this object. The
        // pointer is cleared right after, as the object is gone by then.
        CurrentAudioThread = thread.get();
        UseAndDelete(std::move(thread));
        CurrentAudioThread = nullptr;
        EXPECT_EQ(plugin_->callsAfterThrow, 0);
    }
}

TEST_F(ThrowingPlayerTest, AThrowLaterIsReportedAndEndsTheCalls) {
    // LoadSfz appears twice, failing at its first call to the player and at its last.
    const struct {
        const char* name;
        int throwIn;
        std::function<void(AudioThread&)> call;
    } cases[] = {
        {"effGetChunk", effGetChunk, [](AudioThread& t) { t.LoadSfz("/a.sfz"); }},
        {"effMainsChanged", effMainsChanged, [](AudioThread& t) { t.LoadSfz("/a.sfz"); }},
        {"effEditOpen", effEditOpen, [](AudioThread& t) { t.ShowEditor(true, nullptr); }},
        {"effEditClose", effEditClose, [](AudioThread& t) { t.ShowEditor(false, nullptr); }},
        {"effIdle from the timer", effIdle, [](AudioThread& t) { t.Idle(); }},
        {"effIdle asked for by the player", effIdle,
         [](AudioThread& t) {
             // The callback answers idle requests only for a current thread, so without this the
             // player would not be called and nothing would throw.
             CurrentAudioThread = &t;
             EXPECT_EQ(AudioMasterCallback(t.Effect, audioMasterNeedIdle, 0, 0, nullptr, 0), 0);
         }},
        {"effClose", effClose, [](AudioThread& t) { t.Stop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The player has to open without trouble first; throwIn is set to the case's opcode only
        // after the construction.
        Configure(ThrowNowhere, false);
        auto thread = std::make_unique<AudioThread>(true, THROWING_PLUGIN);
        ASSERT_NE(thread->Effect, nullptr);
        EXPECT_FALSE(thread->PlayerFailed());
        plugin_->throwIn = c.throwIn;
        c.call(*thread);
        EXPECT_TRUE(plugin_->thrown);
        // The failure is remembered in the object, which is what keeps the later calls in
        // UseAndDelete away from the player.
        EXPECT_TRUE(thread->PlayerFailed());
        UseAndDelete(std::move(thread));
        CurrentAudioThread = nullptr;
        EXPECT_EQ(plugin_->callsAfterThrow, 0);
    }
}

} // namespace

namespace {

TEST(AudioThreadPlayerTest, HostsOurPlayerLibrary) {
    // With no display named, ShowEditor has no X server to open a window on, and it must still
    // return 0.
    unsetenv("DISPLAY");
    AudioThread thread(true, SFZ_DLL);
    ASSERT_NE(thread.Effect, nullptr);
    EXPECT_EQ(thread.LoadSfz("C:?.sfz"), 0);
    char* chunk = nullptr;
    // Reads the chunk back from the player itself, so the check covers the whole way: the path was
    // written into the copy, sent with effSetChunk and kept by the player.
    thread.Effect->dispatcher(thread.Effect, effGetChunk, 1, 0, &chunk, 0.0f);
    EXPECT_STREQ(chunk + AudioThread::ChunkPathOffset, "C:?.sfz");
    EXPECT_EQ(thread.ShowEditor(true, reinterpret_cast<void*>(0x400001)), 0);
    // No key has been struck, so the rendered block has to start with silence.
    thread.Effect->process(thread.Effect, thread.Inputs, thread.Outputs, AudioThread::BlockFrames);
    EXPECT_EQ(thread.LeftBuffer[0], 0.0f);
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_EQ(thread.Effect, nullptr);
}

} // namespace
