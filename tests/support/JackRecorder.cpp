/*
 * Connects two input ports to matching outputs and copies their audio into buffers from JACK's
 * process callback. The constructor does the setup in order and stops at the first failure with a
 * text in error_; readers follow the progress through the atomic frame count.
 */
#include "tests/support/JackRecorder.h"

#include <jack/jack.h>

#include <algorithm>
#include <cstring>

JackRecorder::JackRecorder(const std::string& pattern, double seconds) {
    client_ = jack_client_open("zumar-recorder", JackNoStartServer, nullptr);
    if (!client_) {
        error_ = "no JACK server";
        return;
    }
    std::size_t capacity = std::size_t(seconds * jack_get_sample_rate(client_));
    for (int c = 0; c < 2; ++c) {
        // Sized before activation, so the callback never has to allocate.
        samples_[c].assign(capacity, 0.0f);
        ports_[c] = jack_port_register(client_, c == 0 ? "in_1" : "in_2", JACK_DEFAULT_AUDIO_TYPE,
                                       JackPortIsInput, 0);
    }
    jack_set_process_callback(client_, &JackRecorder::Process, this);
    // JACK connects only the ports of active clients, so this must come before jack_connect.
    if (!ports_[0] || !ports_[1] || jack_activate(client_) != 0) {
        error_ = "could not register and activate the recorder";
        return;
    }
    const char** sources =
        jack_get_ports(client_, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    int found = 0;
    for (; sources && sources[found] && found < 2; ++found)
        jack_connect(client_, sources[found], jack_port_name(ports_[found]));
    if (sources)
        jack_free(sources);
    if (found < 2)
        error_ = "fewer than two output ports match " + pattern;
}

JackRecorder::~JackRecorder() {
    // Ends the callbacks while the buffers still exist.
    if (client_)
        jack_client_close(client_);
}

int JackRecorder::Process(unsigned frames, void* self) {
    auto* r = static_cast<JackRecorder*>(self);
    std::size_t at = r->frames_.load(std::memory_order_relaxed);
    // Drops to 0 once the buffers are full.
    std::size_t n = std::min<std::size_t>(frames, r->samples_[0].size() - at);
    for (int c = 0; c < 2; ++c) {
        auto* in = static_cast<const float*>(jack_port_get_buffer(r->ports_[c], frames));
        std::memcpy(r->samples_[c].data() + at, in, n * sizeof(float));
    }
    // Published after the copy, so a reader that acquires this count sees the samples below it.
    r->frames_.store(at + n, std::memory_order_release);
    return 0;
}
