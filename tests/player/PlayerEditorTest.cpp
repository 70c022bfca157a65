#include "tests/player/PlayerFixture.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A private X server (Xvfb) for the length of a test.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   "640x480x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd ready = {fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            throw std::runtime_error("Xvfb did not start");
        name_ = ":" + number;
    }
    ~VirtualDisplay() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

std::vector<xcb_window_t> Children(xcb_connection_t* connection, xcb_window_t window) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
    if (!tree)
        return {};
    xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

std::vector<std::uint32_t> Pixels(xcb_connection_t* connection, xcb_window_t window, int width,
                                  int height) {
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          static_cast<std::uint16_t>(width),
                                          static_cast<std::uint16_t>(height), ~0u),
                            nullptr),
        &std::free);
    if (!image)
        return {};
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    return {pixels, pixels + xcb_get_image_data_length(image.get()) / 4};
}

// Pixels of the window that are not its white background.
int InkedPixels(xcb_connection_t* connection, xcb_window_t window, int width, int height) {
    int inked = 0;
    for (std::uint32_t pixel : Pixels(connection, window, width, height))
        inked += (pixel & 0xFFFFFF) != 0xFFFFFF;
    return inked;
}

TEST(PlayerEditorTest, ShowsItsStatusInTheHostWindow) {
    VirtualDisplay display;
    setenv("DISPLAY", display.Name().c_str(), 1);
    xcb_connection_t* connection = xcb_connect(display.Name().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t host = xcb_generate_id(connection);
    const std::uint32_t background[] = {screen->white_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, host, screen->root, 0, 0, 600, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      background);
    xcb_map_window(connection, host);
    xcb_flush(connection);

    {
        ScratchFolder folder;
        WriteWave(folder.Path() + "/loop.wav",
                  {.frequency = 441.0, .seconds = 0.5, .loopStart = 0, .loopEnd = 22049});
        PluginDriver player = PluginDriver::FromLibrary(SFZ_DLL);
        player.Load(folder.Write("i.sfz", "<region> sample=loop.wav\n"));
        EXPECT_EQ(player.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x7ffff1)), 0)
            << "a window that does not exist";
        void* window = reinterpret_cast<void*>(static_cast<std::uintptr_t>(host));
        ASSERT_EQ(player.Dispatch(effEditOpen, 0, 0, window), 1);
        const std::vector<xcb_window_t> views = Children(connection, host);
        ASSERT_EQ(views.size(), 1u);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int inked = 0;
        while (inked == 0 && std::chrono::steady_clock::now() < deadline) {
            player.Dispatch(effEditIdle, 0, 0, window);
            inked = InkedPixels(connection, views[0], 480, 110);
        }
        EXPECT_GT(inked, 100) << "status text drawn";

        // The voice count follows the notes while they play.
        const std::vector<std::uint32_t> silent = Pixels(connection, views[0], 480, 110);
        auto idleUntil = [&](auto done) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < until) {
                player.Dispatch(effEditIdle, 0, 0, window);
                if (done(Pixels(connection, views[0], 480, 110)))
                    return true;
            }
            return false;
        };
        for (int key : {60, 64, 67})
            player.NoteOn(key, 100);
        player.Render(1);
        EXPECT_TRUE(idleUntil([&](const auto& pixels) { return pixels != silent; }))
            << "three voices shown";
        player.Send(0xB0, 123, 0);
        player.Render(2);
        EXPECT_TRUE(idleUntil([&](const auto& pixels) { return pixels == silent; }))
            << "none again";
        player.Dispatch(effEditClose);
        // The view's own connection is another client: wait for the server to handle it.
        while (!Children(connection, host).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(Children(connection, host).empty());
    }
    xcb_disconnect(connection);
    unsetenv("DISPLAY");
}

} // namespace
