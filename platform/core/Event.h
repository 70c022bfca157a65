#pragma once

#include <string>

// An auto-reset event: Set wakes one waiter (or the next one to wait) and returns to unsignalled.
// Any thread may call any member. Set takes no lock and never blocks, so a real-time callback may
// call it.
class AutoResetEvent {
public:
    explicit AutoResetEvent(std::string name = {});
    ~AutoResetEvent();
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    const std::string& Name() const { return name_; }
    void Set();
    void Reset();
    // Waits until signalled or until the timeout ends; true when it was signalled.
    bool Wait(int timeoutMs);

private:
    bool Take();
    std::string name_;
    int fd_; // an eventfd: its counter is non-zero while signalled
};
