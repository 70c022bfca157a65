#pragma once

// The player's editor: a plain status view drawn inside the host's X11 window. GUI thread only.
// Without an X display, or with a window it cannot use, it stays closed and does nothing.

#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

class StatusView {
public:
    static constexpr int Width = 480;
    static constexpr int Height = 110;

    StatusView() = default;
    ~StatusView() { Close(); }
    StatusView(const StatusView&) = delete;
    StatusView& operator=(const StatusView&) = delete;

    // Opens the view as a child of the X11 window; false when that cannot be done.
    bool Open(std::uintptr_t parentWindow);
    void Close();
    bool IsOpen() const { return connection_ != nullptr; }
    // Handles pending window events and redraws when the lines have changed or were exposed.
    void Idle(const std::vector<std::string>& lines);

private:
    void Draw();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t window_ = 0;
    std::uint32_t context_ = 0;
    std::uint32_t font_ = 0;
    std::vector<std::string> lines_;
    bool dirty_ = true;
};
