#pragma once

#include <unistd.h>

#include <utility>

// Owns a file descriptor: closes it when it goes or is replaced, unless it was released first.
// -1 holds nothing.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : Fd(fd) {}
    ~UniqueFd() { Close(); }
    UniqueFd(UniqueFd&& other) noexcept : Fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Close();
            Fd = other.Release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const noexcept { return Fd; }
    explicit operator bool() const noexcept { return Fd >= 0; }
    // Gives the descriptor up without closing it.
    int Release() noexcept { return std::exchange(Fd, -1); }
    // Closes the descriptor now; false when close failed (errno tells why). True when none was
    // held.
    bool Close() noexcept {
        const int fd = Release();
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int Fd = -1;
};
