/*
 * Checks an auto-reset event with zero timeouts, a timed wait and two competing threads: a
 * successful wait uses the signal up, and repeated signals count as one.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(AutoResetEvent, ASignalIsTakenByOneWait) {
    AutoResetEvent event("Zumar_event");
    EXPECT_EQ(event.Name(), "Zumar_event");
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    event.Set(); // signals do not add up
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST(AutoResetEvent, WaitEndsAtItsTimeout) {
    AutoResetEvent event;
    const auto start = Clock::now();
    EXPECT_FALSE(event.Wait(30));
    EXPECT_GE(Clock::now() - start, 30ms);
}

TEST(AutoResetEvent, SetFromAnotherThreadWakesOneOfTwoWaiters) {
    AutoResetEvent event;
    std::atomic<int> woken{0};
    std::atomic<int> waiting{0};
    auto waiter = [&] {
        waiting++;
        woken += event.Wait(500) ? 1 : 0;
    };
    std::thread a(waiter), b(waiter);
    // A thread counted here may not have entered Wait yet. The signal then stays set until a wait
    // takes it, so one thread wakes either way.
    while (waiting.load() < 2)
        std::this_thread::yield();
    std::thread setter([&] { event.Set(); });
    setter.join();
    a.join();
    b.join();
    EXPECT_EQ(woken.load(), 1);
}

} // namespace
