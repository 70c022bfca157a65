#pragma once

#include <string>
#include <sys/types.h>

// Runs `jackd --no-realtime -d dummy -r 44100 -p 512` under the first free name of a small set,
// and points this process's JACK clients at it (JACK_DEFAULT_SERVER), so tests running side by
// side never share a server. Construct it before any JACK client is made; the server is stopped on
// destruction.
class JackServer {
public:
    JackServer();
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // True once a client could connect; otherwise Error() says why.
    bool Running() const { return running_; }
    const std::string& Error() const { return error_; }
    const std::string& Name() const { return name_; }

private:
    void Start(const std::string& name);
    void Stop();
    bool WaitReady();
    std::string name_;
    std::string log_;
    std::string error_;
    pid_t pid_ = -1;
    bool running_ = false;
};
