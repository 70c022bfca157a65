/*
 * Runs a virtual body once on its own std::thread, whose end WaitFor learns by polling an atomic
 * flag before it joins.
 */
#include "platform/core/Thread.h"

Thread::~Thread() {
    // Destroying a std::thread that is still joinable would end the process.
    if (thread_.joinable())
        thread_.detach();
}

void Thread::Resume() {
    if (started_)
        return;
    started_ = true;
    thread_ = std::thread([this] { Run(); });
}

void Thread::Run() {
    Execute();
    // Pairs with the acquire in Finished, which thereby also sees what the body wrote.
    finished_.store(true, std::memory_order_release);
}

bool Thread::WaitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!Finished()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (thread_.joinable())
        thread_.join();
    return true;
}

void Thread::Abandon() {
    if (thread_.joinable())
        thread_.detach();
}
