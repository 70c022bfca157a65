/*
 * Plays through WaveOut on a JACK server and checks which formats and indexes it accepts, the
 * order and pace at which buffers return, and the flags a header carries on its way. A header goes
 * through Prepare, Write, the done callback and Unprepare, and calls out of that order must return
 * their own error codes. DoneLog is shared with the callback under its mutex; the number of time
 * points in it is the number of buffers returned so far.
 */
#include "platform/audio/WaveOut.h"
#include "tests/support/JackServerTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

class WaveOutTest : public JackServerTest {
protected:
    // Gives -1 when no device has exactly this name, an index that Open refuses with DeviceBadId.
    static int SystemIndex() {
        std::vector<std::string> names = WaveOut::DeviceNames();
        auto it = std::find(names.begin(), names.end(), "system");
        return it == names.end() ? -1 : int(it - names.begin());
    }
};

// Records which buffers came back, and when.
struct DoneLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Clock::time_point> times;

    static void Done(void* self) { static_cast<DoneLog*>(self)->Note(); }
    void Note() {
        std::lock_guard lock(mutex);
        times.push_back(Clock::now());
        changed.notify_all();
    }
};

TEST_F(WaveOutTest, ListsTheJackOutput) {
    EXPECT_GE(SystemIndex(), 0);
}

TEST_F(WaveOutTest, OpenRejectsBadIndexesAndFormats) {
    int system = SystemIndex();
    ASSERT_GE(system, 0);
    WaveFormat cd;
    WaveFormat halfRate = cd;
    halfRate.SamplesPerSec = 22050;
    // The byte rate follows the sample rate, at 4 bytes a frame for two 16-bit channels, so that
    // the rate is the only thing wrong with this format. The 8-bit case is kept consistent in the
    // same way, with 2 bytes a frame.
    halfRate.AvgBytesPerSec = 22050 * 4;
    WaveFormat eightBit = cd;
    eightBit.BitsPerSample = 8;
    eightBit.BlockAlign = 2;
    eightBit.AvgBytesPerSec = 44100 * 2;
    WaveFormat badAlign = cd;
    badAlign.BlockAlign = 3;
    struct Case {
        const char* name;
        int index;
        WaveFormat format;
        int result;
    } cases[] = {
        {"negative index", -1, cd, DeviceBadId},
        {"index past the list", int(WaveOut::DeviceNames().size()), cd, DeviceBadId},
        {"rate the server does not run", system, halfRate, DeviceBadFormat},
        {"8-bit samples", system, eightBit, DeviceBadFormat},
        {"block align not matching", system, badAlign, DeviceBadFormat},
        {"44100 Hz 16-bit stereo", system, cd, DeviceOk},
    };
    for (const Case& c : cases) {
        std::unique_ptr<WaveOut> device;
        EXPECT_EQ(WaveOut::Open(device, c.index, c.format, nullptr, nullptr), c.result) << c.name;
        // The pointer must agree with the result: a refused Open leaves it null.
        EXPECT_EQ(device != nullptr, c.result == DeviceOk) << c.name;
    }
}

TEST_F(WaveOutTest, PlaysQueuedBuffersInOrderAtRealTimePace) {
    constexpr int Frames = 4096;
    constexpr int Played = 22;
    // The log is declared before the device, so it still exists while the device is being
    // destroyed.
    DoneLog log;
    std::unique_ptr<WaveOut> device;
    ASSERT_EQ(WaveOut::Open(device, SystemIndex(), WaveFormat{}, &DoneLog::Done, &log), DeviceOk);

    static std::int16_t pcm[3][Frames * 2];
    WaveHeader headers[3];
    auto queue = [&](int i) {
        // A header is used again and again; clearing it drops the flags of its last round, so that
        // a done flag seen later belongs to this one.
        headers[i].Clear();
        headers[i].Data = reinterpret_cast<char*>(pcm[i]);
        headers[i].BufferLength = sizeof pcm[i];
        headers[i].User = std::uintptr_t(i);
        ASSERT_EQ(device->Prepare(headers[i]), DeviceOk);
        ASSERT_EQ(device->Write(headers[i]), DeviceOk);
        EXPECT_FALSE(headers[i].Flags & WaveHeaderDone);
    };
    for (int i = 0; i < 3; ++i)
        queue(i);

    // Each completion must be the oldest buffer queued; it is queued again at once.
    for (int n = 0; n < Played; ++n) {
        // Three buffers go round, so completion 4 must be buffer 1.
        int expected = n % 3;
        {
            std::unique_lock lock(log.mutex);
            // The predicate compares a running count, so a buffer that returned before the wait
            // began is not missed.
            ASSERT_TRUE(log.changed.wait_for(lock, std::chrono::seconds(2),
                                             [&] { return int(log.times.size()) > n; }))
                << "buffer " << n << " never came back";
        }
        ASSERT_TRUE(headers[expected].Flags & WaveHeaderDone) << "buffer " << n;
        EXPECT_FALSE(headers[expected].Flags & WaveHeaderInQueue) << "buffer " << n;
        ASSERT_EQ(device->Unprepare(headers[expected]), DeviceOk);
        queue(expected);
    }

    // 4096 frames at 44100 Hz: 10.77 buffers a second.
    std::lock_guard lock(log.mutex);
    double seconds = std::chrono::duration<double>(log.times.back() - log.times.front()).count();
    // The 22 time points enclose 21 intervals. At 4096 frames each these last about 1.95 seconds.
    double rate = (Played - 1) / seconds;
    EXPECT_NEAR(rate, 44100.0 / Frames, 1.0);
}

TEST_F(WaveOutTest, HeaderRules) {
    std::unique_ptr<WaveOut> device;
    ASSERT_EQ(WaveOut::Open(device, SystemIndex(), WaveFormat{}, nullptr, nullptr), DeviceOk);
    // Ten seconds of 16-bit stereo, long enough that the header is still in the queue during the
    // checks that follow.
    static std::int16_t pcm[44100 * 2 * 10];
    WaveHeader header;
    // The header has no data yet, and Prepare refuses it.
    EXPECT_EQ(device->Prepare(header), DeviceInvalidParam);
    header.Data = reinterpret_cast<char*>(pcm);
    header.BufferLength = sizeof pcm;
    EXPECT_EQ(device->Write(header), DeviceUnprepared);
    ASSERT_EQ(device->Prepare(header), DeviceOk);
    ASSERT_EQ(device->Write(header), DeviceOk);
    // Masking with both bits shows that one is set and the other clear, whatever other flags the
    // header carries.
    EXPECT_EQ(header.Flags & (WaveHeaderInQueue | WaveHeaderDone), WaveHeaderInQueue);
    EXPECT_EQ(device->Write(header), DeviceStillPlaying);
    EXPECT_EQ(device->Unprepare(header), DeviceStillPlaying);

    // Closing with ten seconds still queued gives the buffer back at once.
    device.reset();
    EXPECT_EQ(header.Flags & (WaveHeaderInQueue | WaveHeaderDone), WaveHeaderDone);
}

} // namespace
