#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

// An auto-reset event: Set wakes one waiter (or the next one to wait) and returns to unsignalled.
// Any thread may call any member.
class AutoResetEvent {
public:
    explicit AutoResetEvent(std::string name = {}) : name_(std::move(name)) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    const std::string& Name() const { return name_; }
    void Set();
    void Reset();
    // Waits until signalled or until the timeout ends; true when it was signalled.
    bool Wait(int timeoutMs);

private:
    std::string name_;
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool set_ = false;
};
