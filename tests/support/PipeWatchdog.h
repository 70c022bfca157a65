#pragma once

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

// Opens the writing end of a named pipe when a reader still waits on it after a while, so that
// a program that blocks on the pipe goes on (and the test can say so).
class PipeWatchdog {
public:
    PipeWatchdog(std::string path, bool& fired)
        : Fired(fired), Path(std::move(path)), Worker([this] {
              std::unique_lock lock(Mutex);
              if (Wake.wait_for(lock, std::chrono::seconds(10), [this] { return Done; }))
                  return;
              const int fd = ::open(Path.c_str(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0) {
                  Fired = true;
                  ::close(fd);
              }
          }) {}
    ~PipeWatchdog() {
        {
            std::lock_guard lock(Mutex);
            Done = true;
        }
        Wake.notify_one();
        Worker.join();
    }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

private:
    bool& Fired; // set when the pipe had to be opened
    std::string Path;
    std::mutex Mutex;
    std::condition_variable Wake;
    bool Done = false;
    std::thread Worker;
};
