// The player loads instruments on a thread of its own. Every sample file it opens passes a gate
// here, so that a test can hold the loading thread inside a load and see which files it opened.

#include "player/SfzPlayer.h"
#include "tests/player/PlayerFixture.h"
#include "tests/support/Polling.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

// Lets a test stop the loading thread at a known point. The gate starts open, so a load passes
// straight through unless a test closes it first. One mutex guards all the fields, because the
// test and the loading thread both use them.
class OpenGate {
public:
    void Close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void Open() {
        {
            // The inner scope gives the mutex back before the notification, so a woken thread does
            // not run straight into a lock still held here.
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Called by every opening thread: records the file and waits while the gate is closed.
    void Pass(int fd) {
        // sf_open_fd gets a descriptor and no name, so the name is read back from the link under
        // /proc/self/fd. readlink adds no terminating zero, hence the explicit length; its -1 on
        // failure is clamped to 0 and records an empty name.
        char target[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        std::unique_lock lock(mutex_);
        opened_.push_back(std::filesystem::path(std::string(target, std::max<ssize_t>(length, 0)))
                              .filename()
                              .string());
        // Counted even when the gate is open, but then wait returns without giving up the mutex,
        // so HoldsAThread cannot see a thread that merely passes.
        ++waiting_;
        waiter_ = std::this_thread::get_id();
        changed_.wait(lock, [this] { return open_; });
        --waiting_;
    }
    bool HoldsAThread() {
        // Each poll takes the lock afresh, which leaves the loading thread room to enter Pass
        // between two polls.
        return WaitUntil([this] {
            std::lock_guard lock(mutex_);
            return waiting_ > 0;
        });
    }
    // The last thread to come through; it stays set after that thread has left.
    std::thread::id Waiter() {
        std::lock_guard lock(mutex_);
        return waiter_;
    }
    std::vector<std::string> Opened() {
        std::lock_guard lock(mutex_);
        return opened_;
    }
    void Forget() {
        std::lock_guard lock(mutex_);
        opened_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int waiting_ = 0;
    std::thread::id waiter_;
    std::vector<std::string> opened_;
};

// Global, because sf_open_fd has a fixed C signature with no room for a test's own object.
OpenGate gate;

} // namespace

// Takes the place of libsndfile's own for the player linked into this test.
extern "C" SNDFILE* sf_open_fd(int fd, int mode, SF_INFO* info, int closeDescriptor) {
    // Before the real call, so a held thread has not yet had the file opened by libsndfile.
    gate.Pass(fd);
    using Open = SNDFILE* (*)(int, int, SF_INFO*, int);
    // RTLD_NEXT finds the next definition after this one; calling sf_open_fd by name would
    // recurse.
    static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "sf_open_fd"));
    return real(fd, mode, info, closeDescriptor);
}

namespace {

VstIntPtr QuietHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

class PlayerLoadingTest : public ::testing::Test {
protected:
    PlayerLoadingTest() : player_(new SfzPlayer(QuietHost)), driver_(player_->Effect()) {
        // The gate outlives each test, so the names recorded by the one before must go.
        gate.Forget();
    }
    // This body runs before the members are destroyed. A test that an ASSERT ends with the gate
    // closed thus frees the loading thread before driver_ goes.
    ~PlayerLoadingTest() override { gate.Open(); }

    // A sample settled long ago, as a library's samples are.
    void Sample(const std::string& name, double frequency) {
        const std::string path = folder_.Path() + "/" + name;
        WriteWave(path, {.frequency = frequency, .seconds = 0.5});
        // The time is taken afresh on each call, so a rewritten file gets a later time even when
        // its size is the same.
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::hours(1));
    }
    double PitchOfNote(int key = 60) {
        driver_.Clear();
        driver_.NoteOn(key, 127);
        driver_.Render(2);
        // Controller 120 and one more block silence the voice, so it does not sound into the next
        // measurement.
        driver_.Send(0xB0, 120, 0);
        driver_.Render(1);
        return MeasureFrequency(driver_.Left(), 1000, 2 * TestBlock);
    }

    ScratchFolder folder_;
    // Declared before driver_, whose initializer calls player_->Effect().
    SfzPlayer* player_;
    PluginDriver driver_;
};

TEST_F(PlayerLoadingTest, SetChunkReturnsAtOnceAndTheInstrumentFollows) {
    Sample("a.wav", 441.0);
    const std::string sfz = folder_.Write("a.sfz", "<region> sample=a.wav\n");
    gate.Close();
    driver_.SendPath(sfz);
    ASSERT_TRUE(gate.HoldsAThread()) << "the load runs while effSetChunk has returned";
    EXPECT_NE(gate.Waiter(), std::this_thread::get_id());
    // effIdle answers 1 while a load is pending.
    EXPECT_EQ(driver_.Dispatch(effIdle), 1);
    EXPECT_EQ(PitchOfNote(), 0.0) << "nothing plays until the instrument is there";
    // The file held at the gate already counts as read, though no sample is loaded yet.
    const std::vector<std::string> loading = {
        "Instrument: (none)", "Regions: 0", "Samples loaded: 0, missing: 0",
        "Loading: " + sfz + ", samples read: 1", "Voices sounding: 0"};
    EXPECT_EQ(player_->StatusLines(), loading);

    gate.Open();
    driver_.WaitForLoading();
    EXPECT_NEAR(PitchOfNote(), 441.0, 1.0);
    const std::vector<std::string> loaded = {"Instrument: " + sfz, "Regions: 1",
                                             "Samples loaded: 1, missing: 0", "Voices sounding: 0"};
    EXPECT_EQ(player_->StatusLines(), loaded);
}

TEST_F(PlayerLoadingTest, ANewerInstrumentStopsTheLoadThatRuns) {
    std::string many;
    for (int i = 0; i < 20; ++i) {
        Sample("a" + std::to_string(i) + ".wav", 441.0);
        many += "<region> sample=a" + std::to_string(i) + ".wav\n";
    }
    Sample("b.wav", 551.25);
    Sample("c.wav", 882.0);
    gate.Close();
    driver_.SendPath(folder_.Write("a.sfz", many));
    // Waits until the first load is inside a0.wav; a newer path sent earlier could replace it
    // before it opened anything.
    ASSERT_TRUE(gate.HoldsAThread());
    // Both paths arrive while the thread is held, so c.sfz has replaced b.sfz before the thread
    // can turn to it.
    driver_.SendPath(folder_.Write("b.sfz", "<region> sample=b.wav\n"));
    driver_.SendPath(folder_.Write("c.sfz", "<region> sample=c.wav\n"));
    gate.Open();
    driver_.WaitForLoading();
    EXPECT_NEAR(PitchOfNote(), 882.0, 1.0);
    const std::vector<std::string> opened = {"a0.wav", "c.wav"};
    EXPECT_EQ(gate.Opened(), opened) << "the rest of the first and all of the second were skipped";
}

TEST_F(PlayerLoadingTest, ReloadingOpensOnlyTheSamplesThatChanged) {
    Sample("a.wav", 441.0);
    Sample("b.wav", 882.0);
    const std::string sfz =
        folder_.Write("i.sfz", "<region> key=60 sample=a.wav\n<region> key=61 sample=b.wav\n");
    driver_.Load(sfz);
    EXPECT_EQ(gate.Opened().size(), 2u);
    gate.Forget();
    // A save that changed one value, then one that changed a sample.
    folder_.Write("i.sfz", "<region> key=60 sample=a.wav volume=-1\n<region> key=61 "
                           "sample=b.wav\n");
    driver_.Load(sfz);
    // The text changed but neither sample did, so both are kept from the load before.
    EXPECT_TRUE(gate.Opened().empty());
    Sample("b.wav", 551.25);
    driver_.Load(sfz);
    EXPECT_EQ(gate.Opened(), std::vector<std::string>{"b.wav"});
    EXPECT_NEAR(PitchOfNote(60), 441.0, 1.0);
    EXPECT_NEAR(PitchOfNote(61), 551.25, 1.0);
}

TEST_F(PlayerLoadingTest, ClosingDuringALoadEndsTheLoadingThread) {
    std::string many;
    for (int i = 0; i < 20; ++i) {
        Sample("a" + std::to_string(i) + ".wav", 441.0);
        many += "<region> sample=a" + std::to_string(i) + ".wav\n";
    }
    gate.Close();
    driver_.SendPath(folder_.Write("a.sfz", many));
    ASSERT_TRUE(gate.HoldsAThread());
    // A thread held in Pass cannot finish, so a close that waits for it would not return. Up to 19
    // samples are still to be loaded when Close is called.
    gate.Open();
    driver_.Close();
}

} // namespace
