#include "WindowSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

bool WindowSystem::desktop(Desktop& found) {
#if defined(SDL_VIDEO_DRIVER_X11)
    char driver[32] = "";
    // SDL must be started; any other driver has no X screen to ask about.
    if (!SDL_VideoDriverName(driver, sizeof driver) || std::strcmp(driver, "x11") != 0)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    found.screenWidth = DisplayWidth(display, screen);
    found.screenHeight = DisplayHeight(display, screen);
    found.x = 0;
    found.y = 0;
    found.width = found.screenWidth;
    found.height = found.screenHeight;
    found.managed = false;
    Atom workArea = XInternAtom(display, "_NET_WORKAREA", True);
    if (workArea != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, RootWindow(display, screen), workArea, 0, 4, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data && format == 32 && count >= 4) {
            // Format 32 properties arrive as longs.
            const long* v = reinterpret_cast<const long*>(data);
            if (v[2] > 0 && v[3] > 0) {
                found.x = static_cast<int>(v[0]);
                found.y = static_cast<int>(v[1]);
                found.width = static_cast<int>(v[2]);
                found.height = static_cast<int>(v[3]);
                found.managed = true;
            }
        }
        if (data)
            XFree(data);
    }
    XCloseDisplay(display);
    return true;
#else
    (void)found;
    return false;
#endif
}

void WindowSystem::placeWindow(int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0)
        return;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    // The managed window is the one a window manager positions.
    Window window = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
    if (info.info.x11.lock_func)
        info.info.x11.lock_func();
    XMoveWindow(info.info.x11.display, window, x, y);
    XFlush(info.info.x11.display);
    if (info.info.x11.unlock_func)
        info.info.x11.unlock_func();
#else
    (void)x;
    (void)y;
#endif
}

bool WindowSystem::waitForInput(Uint32 ms) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    // SDL reads its events from this display; events Xlib already holds
    // would not wake a wait on the socket.
    Display* display = info.info.x11.display;
    if (XQLength(display) > 0)
        return true;
    return waitForDescriptor(ConnectionNumber(display), ms);
#else
    (void)ms;
    return false;
#endif
}

bool WindowSystem::waitForDescriptor(int fd, Uint32 ms) {
    if (fd < 0)
        return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd watched{fd, POLLIN, 0};
        const int ready = poll(&watched, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready > 0)
            // A hang-up or error: the caller's own look into the queue lets
            // Xlib notice the lost connection.
            return !(watched.revents & (POLLERR | POLLHUP | POLLNVAL));
        if (ready == 0)
            return true;
        if (errno != EINTR)
            return false;
        // A signal: its handler only sets a flag the next pass reads.
    }
}
