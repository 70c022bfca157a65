#pragma once

#include <atomic>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

// A JACK client that records what the first two audio output ports whose names match `pattern`
// play, from the moment it is connected, for at most `seconds`.
class JackRecorder {
public:
    JackRecorder(const std::string& pattern, double seconds);
    ~JackRecorder();
    JackRecorder(const JackRecorder&) = delete;
    JackRecorder& operator=(const JackRecorder&) = delete;

    // Empty when recording; otherwise why it could not start.
    const std::string& Error() const { return error_; }
    // Frames recorded so far. Any thread.
    std::size_t Frames() const { return frames_.load(std::memory_order_acquire); }
    // The samples of a channel; the first Frames() are valid.
    const std::vector<float>& Channel(int channel) const { return samples_[channel]; }

private:
    static int Process(unsigned frames, void* self);
    jack_client_t* client_ = nullptr;
    jack_port_t* ports_[2] = {};
    std::vector<float> samples_[2];
    std::atomic<std::size_t> frames_{0};
    std::string error_;
};
