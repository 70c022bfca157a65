#include "tests/support/JackServer.h"

#include <jack/jack.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

void Quiet(const char*) {}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits at most `timeout` for the child to exit; true when it has.
bool Reap(pid_t pid, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

JackServer::JackServer() {
    // A client the server drops writes to a closed socket; let that fail instead of killing us.
    signal(SIGPIPE, SIG_IGN);
    // jackd1 keeps a registry of at most eight servers in System V shared memory and reclaims the
    // slot of a dead server only when a server of the same name starts. Names from a small fixed
    // set therefore never fill it, however many test servers were killed. While every name is
    // held by a live server (tests of another tree), wait for one to end.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!running_) {
        for (int slot = 0; slot < 4 && !running_; ++slot)
            Start("zumar-test-" + std::to_string(slot));
        if (running_ || std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + getpid() % 100));
    }
}

void JackServer::Start(const std::string& name) {
    name_ = name;
    log_ =
        (std::filesystem::temp_directory_path() / (name_ + "-" + std::to_string(getpid()) + ".log"))
            .string();
    // jackd1 keeps its metadata under the default server name, so the server gets it too.
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);

    pid_ = fork();
    if (pid_ < 0) {
        error_ = "fork failed";
        return;
    }
    if (pid_ == 0) {
        // The server must not outlive a test that crashed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        execlp("jackd", "jackd", "--no-realtime", "-t", "10000", "-d", "dummy", "-r", "44100", "-p",
               "512", static_cast<char*>(nullptr));
        _exit(127);
    }
    running_ = WaitReady();
    if (!running_)
        Stop();
}

bool JackServer::WaitReady() {
    auto* error = jack_error_callback;
    auto* info = jack_info_callback;
    jack_set_error_function(&Quiet);
    jack_set_info_function(&Quiet);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool ready = false;
    while (!ready) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "jackd exited: " + ReadFile(log_);
            break;
        }
        // Until our server has taken the name, a live server of another process may answer
        // under it; the driver loads only after the name is ours.
        bool named = ReadFile(log_).find("loading driver") != std::string::npos;
        jack_status_t jackStatus;
        jack_client_t* client =
            named ? jack_client_open("zumar-probe", JackNoStartServer, &jackStatus) : nullptr;
        if (client) {
            jack_client_close(client);
            ready = true;
        } else if (std::chrono::steady_clock::now() > deadline) {
            error_ = "jackd did not answer within 10 s: " + ReadFile(log_);
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    jack_set_error_function(error);
    jack_set_info_function(info);
    return ready;
}

JackServer::~JackServer() {
    Stop();
}

void JackServer::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        if (!Reap(pid_, std::chrono::seconds(5))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    std::error_code ignored;
    std::filesystem::remove(log_, ignored);
}
