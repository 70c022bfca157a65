/*
 * Shows a few lines of text in a child window over its own X connection, without a thread or event
 * loop. Open creates the window, font and graphics context; after that, events are read and text
 * is drawn only when Idle is called. A non-null connection_ is what marks the view as open.
 */
#include "player/StatusView.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// True when the request went through.
bool Checked(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
    // Waits for the server's answer, a full round trip. A null error means success, and freeing
    // null is harmless.
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
}

} // namespace

bool StatusView::Open(std::uintptr_t parentWindow) {
    Close();
    if (parentWindow == 0 || parentWindow > UINT32_MAX || !std::getenv("DISPLAY"))
        return false;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even on failure, and it must still be disconnected to free it.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_screen_t* screen = screens.data;
    const auto parent = static_cast<xcb_window_t>(parentWindow);
    const xcb_window_t window = xcb_generate_id(connection);
    // XCB reads the values in the order of the mask bits, lowest first: background pixel, then
    // event mask.
    const std::uint32_t windowValues[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE};
    if (!Checked(connection, xcb_create_window_checked(
                                 connection, XCB_COPY_FROM_PARENT, window, parent, 0, 0, Width,
                                 Height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                 XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, windowValues))) {
        xcb_disconnect(connection);
        return false;
    }
    // Stored only once the window exists, so Close never meets a half-opened view.
    connection_ = connection;
    window_ = window;
    font_ = xcb_generate_id(connection);
    static const char FontName[] = "fixed";
    if (!Checked(connection,
                 xcb_open_font_checked(connection, font_, sizeof FontName - 1, FontName)))
        font_ = 0;
    context_ = xcb_generate_id(connection);
    // The font stands last, so leaving XCB_GC_FONT out of the mask when the font failed to open
    // leaves the other values in place.
    std::uint32_t contextValues[] = {screen->black_pixel, screen->white_pixel, font_};
    xcb_create_gc(connection, context_, window,
                  XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | (font_ ? XCB_GC_FONT : 0), contextValues);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    dirty_ = true;
    return true;
}

void StatusView::Close() {
    if (!connection_)
        return;
    xcb_free_gc(connection_, context_);
    if (font_)
        xcb_close_font(connection_, font_);
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
    xcb_disconnect(connection_);
    connection_ = nullptr;
}

void StatusView::Idle(const std::vector<std::string>& lines) {
    if (!connection_)
        return;
    // A broken connection can carry no more requests, so it is dropped without freeing the
    // window's resources one by one.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit only marks events sent by another client and is masked off.
        if ((event->response_type & 0x7F) == XCB_EXPOSE)
            dirty_ = true;
        std::free(event);
    }
    if (lines != lines_) {
        lines_ = lines;
        dirty_ = true;
    }
    if (dirty_)
        Draw();
}

void StatusView::Draw() {
    dirty_ = false;
    xcb_clear_area(connection_, 0, window_, 0, 0, Width, Height);
    int y = 20;
    for (const std::string& line : lines_) {
        // The request holds its length in one byte. Without the limit, 300 characters would wrap
        // to 44.
        const auto length = static_cast<std::uint8_t>(std::min<std::size_t>(line.size(), 255));
        xcb_image_text_8(connection_, length, window_, context_, 10, static_cast<std::int16_t>(y),
                         line.c_str());
        y += 18;
    }
    xcb_flush(connection_);
}
