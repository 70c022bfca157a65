#pragma once

#include <atomic>
#include <chrono>
#include <thread>

// A thread object in the manner of the class library's: made suspended, started once by Resume
// (a derived class that is not made suspended calls it at the end of its constructor), its body is
// the virtual Execute, and Terminate only raises a flag that Execute polls. A derived class must
// see the body end (WaitFor) or give it up (Abandon) before its own members go away.
// Construction, Resume, Terminate, WaitFor, Abandon and destruction belong to the owning thread.
class Thread {
public:
    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the body once; later calls do nothing.
    void Resume();
    void Terminate() { terminated_.store(true, std::memory_order_release); }
    bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
    bool Started() const { return started_; }
    // True once the body has returned (or when it was never started).
    bool Finished() const { return !started_ || finished_.load(std::memory_order_acquire); }
    // Waits at most the timeout for the body to return and joins it; true when it has.
    bool WaitFor(std::chrono::milliseconds timeout);
    // Gives the body up for good when it would not end: the thread is detached.
    void Abandon();

protected:
    virtual void Execute() = 0;

private:
    void Run();
    std::thread thread_;
    bool started_ = false;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
};
