#include "platform/core/Event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

AutoResetEvent::AutoResetEvent(std::string name)
    : name_(std::move(name)), fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

AutoResetEvent::~AutoResetEvent() {
    if (fd_ >= 0)
        close(fd_);
}

void AutoResetEvent::Set() {
    const std::uint64_t one = 1;
    // Fails only when the counter is about to overflow, and then it is signalled anyway.
    [[maybe_unused]] ssize_t written = write(fd_, &one, sizeof one);
}

void AutoResetEvent::Reset() {
    Take();
}

// Clears the signal; true when it was set. Of several waiters woken by one Set, one takes it.
bool AutoResetEvent::Take() {
    std::uint64_t count = 0;
    return read(fd_, &count, sizeof count) == sizeof count;
}

bool AutoResetEvent::Wait(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (Take())
            return true;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd wanted = {fd_, POLLIN, 0};
        if (fd_ < 0)
            poll(nullptr, 0, static_cast<int>(left)); // no event: only the timeout remains
        else if (poll(&wanted, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return false;
    }
}
