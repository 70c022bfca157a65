#include "bench/instrument/GeneratedInstrument.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The whole program as the user starts it: `zumar instrument.sfz`, from launch until its window
// is up with the instrument and the event loop first waits for the user. The editor is the
// Release build of this tree, run with auditioning off, offscreen unless QT_QPA_PLATFORM names
// the platform (xcb under xvfb-run: the window as the user's display shows it);
// ZUMAR_QUIT_WHEN_IDLE, an environment variable only this benchmark sets, makes it quit at
// that moment.

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Settings, templates and runtime folders of the benchmark's own, with auditioning off so
// that no settings dialog opens and no audio device is needed.
class Home {
public:
    Home() : Root(fs::temp_directory_path() / ("zumar-launch-" + std::to_string(getpid()))) {
        fs::remove_all(Root);
        for (const char* folder : {"config/Tessaline", "data", "runtime"})
            fs::create_directories(Root / folder);
        fs::permissions(Root / "runtime", fs::perms::owner_all);
        std::ofstream(Root / "config/Tessaline/Zumar.conf") << "audition=No\nclosed=Yes\n";
    }
    ~Home() {
        std::error_code error;
        fs::remove_all(Root, error);
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    std::vector<std::string> Environment() const {
        const auto ours = [](const std::string& entry) {
            for (const char* name : {"XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=",
                                     "ZUMAR_QUIT_WHEN_IDLE="})
                if (entry.rfind(name, 0) == 0)
                    return true;
            return false;
        };
        std::vector<std::string> env;
        for (char** v = environ; *v != nullptr; ++v)
            if (!ours(*v))
                env.emplace_back(*v);
        if (std::getenv("QT_QPA_PLATFORM") == nullptr)
            env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("XDG_CONFIG_HOME=" + (Root / "config").string());
        env.push_back("XDG_DATA_HOME=" + (Root / "data").string());
        env.push_back("XDG_RUNTIME_DIR=" + (Root / "runtime").string());
        env.push_back("ZUMAR_QUIT_WHEN_IDLE=1");
        return env;
    }

private:
    fs::path Root;
};

// Runs the editor on a file and waits for it to end; false when it did not end well.
bool RunEditor(const std::string& file, const std::vector<std::string>& env) {
    std::vector<char*> envp;
    for (const std::string& entry : env)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    std::string program = ZUMAR_EDITOR;
    char* argv[] = {program.data(), const_cast<char*>(file.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The audio libraries talk on stderr when they find no device.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void LaunchToIdle(benchmark::State& state) {
    const GeneratedInstrument instrument = GenerateInstrument(static_cast<int>(state.range(0)));
    const InstrumentFolder folder(instrument, "launch");
    const Home home;
    const std::vector<std::string> env = home.Environment();
    for (auto _ : state)
        if (!RunEditor(folder.File(), env)) {
            state.SkipWithError("the editor did not end well");
            break;
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(LaunchToIdle)
    ->ArgName("regions")
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
