// Drives a top-level window found by the start of its name, for tests of the real program on a
// private X server: waits for it, clicks into it, types keys into it through the XTEST
// extension (as a keyboard and a mouse would), or asks it to close the way a window manager
// does (WM_DELETE_WINDOW).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Searches depth first and returns 0 if nothing fits. The descent is needed because a window
// manager may put a program's window inside a frame of its own, so it need not be a direct child
// of the root. A window that is not viewable is passed over, yet its children are still searched.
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
            // strncmp stops at the end of the name, so a name shorter than the prefix does not
            // match.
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

void Settle(Display* display) {
    // XSync waits until the server has handled the requests, but says nothing of the program that
    // receives the events; the pause gives it time to react.
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// Moves the pointer to (x, y) of the window and clicks the left button there.
void Click(Display* display, Window window, int x, int y) {
    // Fake motion takes coordinates of the root window. For a window at (100, 50) the point (10,
    // 20) becomes (110, 70).
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    // The program gets to see the pointer arrive before the button goes down.
    Settle(display);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    Settle(display);
}

// One key with modifiers, written as "ctrl+z", "shift+Insert", "Return" or "7": the last part
// is a key symbol name, the ones before it "ctrl", "shift" or "alt".
bool Press(Display* display, const std::string& spec) {
    // The whole text is checked before the first event is sent, so a false result leaves no
    // modifier pressed.
    std::vector<KeyCode> held;
    size_t start = 0;
    // For "ctrl+shift+z" the loop takes "ctrl" and "shift" and leaves start at 11, the "z". A plus
    // sign cannot stand for itself; as a key it is named "plus".
    for (size_t plus; (plus = spec.find('+', start)) != std::string::npos; start = plus + 1) {
        const std::string modifier = spec.substr(start, plus - start);
        const char* symbol = modifier == "ctrl"    ? "Control_L"
                             : modifier == "shift" ? "Shift_L"
                             : modifier == "alt"   ? "Alt_L"
                                                   : nullptr;
        if (!symbol)
            return false;
        held.push_back(XKeysymToKeycode(display, XStringToKeysym(symbol)));
    }
    const KeySym key = XStringToKeysym(spec.substr(start).c_str());
    // A key code names the key and not its shifted state: "A" and "a" give the same code, so a
    // capital has to be written "shift+a".
    const KeyCode code = key == NoSymbol ? 0 : XKeysymToKeycode(display, key);
    if (code == 0)
        return false;
    for (KeyCode modifier : held)
        XTestFakeKeyEvent(display, modifier, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    // Modifiers are let go in the reverse order, after the key itself.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    Settle(display);
    return true;
}

} // namespace

// Exit codes: 0 when done, 1 when no window showed up in time, 2 for wrong arguments, an unknown
// key or no display.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s wait|close NAME-PREFIX [SECONDS]\n"
                     "       %s click NAME-PREFIX X Y\n"
                     "       %s keys NAME-PREFIX KEY...\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::string prefix = argv[2];
    // Just these two commands have seconds in argv[3]; for the others it is a coordinate or a key,
    // and the wait is 30 seconds.
    const bool timed = command == "wait" || command == "close";
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(timed && argc > 3 ? std::atoi(argv[3]) : 30);
    Window window = 0;
    while (!(window = Find(display, DefaultRootWindow(display), prefix))) {
        // The time is checked after a failed search, so even 0 seconds gives one look.
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "no window named %s...\n", prefix.c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    int result = 0;
    if (command == "close") {
        // The message follows the ICCCM: type WM_PROTOCOLS, format 32, the wanted protocol's atom
        // in the first long and a time in the second. With no event mask it goes to the client
        // that created the window, which is free to ask the user or stay open; nothing here waits
        // for it to go.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    } else if (command == "click" && argc == 5) {
        Click(display, window, std::atoi(argv[3]), std::atoi(argv[4]));
    } else if (command == "keys") {
        // Stops at the first key that cannot be typed; the keys before it have already been sent.
        for (int i = 3; i < argc && result == 0; ++i)
            if (!Press(display, argv[i])) {
                std::fprintf(stderr, "unknown key %s\n", argv[i]);
                result = 2;
            }
    } else if (command != "wait") {
        // A click without exactly X and Y ends here too.
        std::fprintf(stderr, "unknown command %s\n", command.c_str());
        result = 2;
    }
    XCloseDisplay(display);
    return result;
}
