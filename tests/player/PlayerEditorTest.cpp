/*
 * Opens the plug-in's editor inside an X11 window on a virtual display and judges it by the pixels
 * that appear there. The test is one X client and the editor's view another, so requests must be
 * flushed and results polled for rather than expected at once. Each poll sends effEditIdle and
 * then reads the view's pixels, until the picture fits or five seconds pass. The picture taken
 * before any note is the reference for both later checks: it must change with three voices and
 * come back without them.
 */
#include "tests/player/PlayerFixture.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/XcbWindows.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Pixels of the window that are not its white background.
int InkedPixels(xcb_connection_t* connection, xcb_window_t window, int width, int height) {
    int inked = 0;
    for (std::uint32_t pixel : Pixels(connection, window, width, height))
        inked += (pixel & 0xFFFFFF) != 0xFFFFFF;
    // The mask drops the top byte, which carries no colour, and each comparison adds 0 or 1.
    return inked;
}

TEST(PlayerEditorTest, ShowsItsStatusInTheHostWindow) {
    VirtualDisplay display;
    setenv("DISPLAY", display.Name().c_str(), 1);
    xcb_connection_t* connection = xcb_connect(display.Name().c_str(), nullptr);
    // xcb_connect returns an object even when it fails, so the error has to be asked for.
    ASSERT_FALSE(xcb_connection_has_error(connection));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t host = xcb_generate_id(connection);
    const std::uint32_t background[] = {screen->white_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, host, screen->root, 0, 0, 600, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      background);
    xcb_map_window(connection, host);
    // Requests wait in this client's buffer until flushed; without this the server might not know
    // the host window when the plug-in's connection names it as a parent.
    xcb_flush(connection);

    {
        ScratchFolder folder;
        WriteWave(folder.Path() + "/loop.wav",
                  {.frequency = 441.0, .seconds = 0.5, .loopStart = 0, .loopEnd = 22049});
        PluginDriver player = PluginDriver::FromLibrary(SFZ_DLL);
        player.Load(folder.Write("i.sfz", "<region> sample=loop.wav\n"));
        EXPECT_EQ(player.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x7ffff1)), 0)
            << "a window that does not exist";
        // The editor takes its parent as a pointer whose value is the X window id.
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
        // NoteOn only queues; the notes reach the plug-in with the next rendered block.
        player.Render(1);
        EXPECT_TRUE(idleUntil([&](const auto& pixels) { return pixels != silent; }))
            << "three voices shown";
        // Controller 123 is all notes off, sent here on the first channel.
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
