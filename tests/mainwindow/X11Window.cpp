// Finds a top-level window by the start of its name and waits for it, or asks it to close the
// way a window manager does (WM_DELETE_WINDOW), for tests of the real program on a private X
// server.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Searches depth first, testing a window before its descendants, because a window manager may
// place a program's window inside a frame of its own rather than directly under the root. Returns
// 0 when nothing matches or the tree cannot be read.
Window Find(Display* display, Window parent, const std::string& prefix) {
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            XWindowAttributes attributes;
            // IsViewable requires the window and its ancestors to be mapped, so a window that
            // exists but is not shown yet is passed over.
            if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0 &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = Find(display, children[i], prefix);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

// Exit status 0 means the window was found, 1 that time ran out and 2 that an argument or the
// display was missing.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s wait|close NAME-PREFIX [SECONDS]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const std::string prefix = argv[2];
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(argc > 3 ? std::atoi(argv[3]) : 30);
    Window window = 0;
    while (!(window = Find(display, DefaultRootWindow(display), prefix))) {
        // Checked after a failed search, so a limit of 0 seconds still gets one look.
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "no window named %s...\n", prefix.c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (std::strcmp(argv[1], "close") == 0) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With no event mask the message goes to the client that created the window. Nothing waits
        // for its answer, so status 0 says that the request was sent, not that the window closed.
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }
    XCloseDisplay(display);
    return 0;
}
