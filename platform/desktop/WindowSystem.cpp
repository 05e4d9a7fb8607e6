#include "WindowSystem.h"

#include "WindowLossWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

// SDL 1.2 as sdl12-compat (1.2.50 and later) over SDL2, not the classic 1.2.15.
bool overSdl2() {
    const SDL_version* linked = SDL_Linked_Version();
    return linked && linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
}

bool driverIs(const char* name) {
    char driver[32] = "";
    return SDL_VideoDriverName(driver, sizeof driver) && std::strcmp(driver, name) == 0;
}

bool nonEmpty(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// sdl12-compat presents every update as a whole frame through an SDL2
// renderer (OpenGL, in llvmpipe where there is no GPU), 25 to 30 times
// the classic library's cost. On X11 the window's pixels go instead
// through SDL2's own window surface, which X11 backs with shared memory,
// and only the changed rectangles reach the X server, as with the classic
// library. Only SDL2's public structures and calls are used, as SDL2's
// fixed ABI gives them.
struct Sdl2Format {
    Uint32 format;
};
struct Sdl2Surface {
    Uint32 flags;
    Sdl2Format* format;
    int w, h;
    int pitch;
    void* pixels;
};
struct Sdl2Rect {
    int x, y, w, h;
};
// SDL_PIXELFORMAT_RGB888: 0xRRGGBB in 32 bits, the game's own layout.
constexpr Uint32 sdl2Xrgb8888 = 0x16161804u;

// SDL2's window events (SDL_WINDOWEVENT) that leave the window without its
// pixels, which sdl12-compat does not always pass on (it drops those of a
// window being made): shown, exposed, resized, maximised, restored.
constexpr Uint32 sdl2WindowEvent = 0x200;
bool pixelsLost(Uint8 event) {
    return event == 1 || event == 3 || event == 5 || event == 6 || event == 8 || event == 9;
}

struct WindowSurface {
    bool wanted = false;
    bool looked = false;
    // The whole window goes at the next push.
    bool whole = true;
    const void* lastPixels = nullptr;
    void* (*window)() = nullptr;
    Sdl2Surface* (*surface)(void*) = nullptr;
    int (*update)(void*, const Sdl2Rect*, int) = nullptr;
    std::vector<Sdl2Rect> rects;

    // Called by SDL2 for each event as it is queued, on the thread that
    // pumps them (the game's).
    static int watch(void* self, void* event) {
        const Uint32 type = *static_cast<const Uint32*>(event);
        // SDL_WindowEvent: type, timestamp, windowID, then the event's kind.
        if (type == sdl2WindowEvent && pixelsLost(static_cast<const Uint8*>(event)[12]))
            static_cast<WindowSurface*>(self)->whole = true;
        return 1;
    }

    bool ready() {
        if (!looked) {
            looked = true;
            void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
            window = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow"));
            if (sdl2) {
                surface =
                    reinterpret_cast<Sdl2Surface* (*)(void*)>(dlsym(sdl2, "SDL_GetWindowSurface"));
                update = reinterpret_cast<int (*)(void*, const Sdl2Rect*, int)>(
                    dlsym(sdl2, "SDL_UpdateWindowSurfaceRects"));
                auto addWatch = reinterpret_cast<void (*)(int (*)(void*, void*), void*)>(
                    dlsym(sdl2, "SDL_AddEventWatch"));
                if (addWatch)
                    addWatch(watch, this);
                else
                    update = nullptr;
            }
        }
        return window && surface && update;
    }
};
WindowSurface windowSurface;

} // namespace

void WindowSystem::chooseVideo() {
    WindowLossWatch::beforeVideo();
    // A real window or nothing: left to choose, SDL would fall back to its
    // text-mode drivers without a display and draw into the terminal. A
    // driver the user names is taken as it is. Only SDL2 beneath has a
    // Wayland driver; with an X display too, X11 gives the work area.
    if (!nonEmpty("SDL_VIDEODRIVER")) {
        const bool wayland = overSdl2() && nonEmpty("WAYLAND_DISPLAY") && !nonEmpty("DISPLAY");
        setenv("SDL_VIDEODRIVER", wayland ? "wayland" : "x11", 1);
    }
    // The window surface needs SDL2's software renderer on X11's own
    // framebuffer; a user's choice of either leaves SDL2's way in place.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (overSdl2() && std::strcmp(driver, "x11") == 0 && !nonEmpty("SDL_RENDER_DRIVER") &&
        !nonEmpty("SDL_FRAMEBUFFER_ACCELERATION")) {
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        windowSurface.wanted = true;
    }
}

bool WindowSystem::pushRects(SDL_Surface* video, int count, const SDL_Rect* rects) {
    if (!windowSurface.wanted || !video || !driverIs("x11") || !windowSurface.ready())
        return false;
    void* window = windowSurface.window();
    Sdl2Surface* into = window ? windowSurface.surface(window) : nullptr;
    if (!into || !into->pixels || !into->format || into->format->format != sdl2Xrgb8888 ||
        into->w != video->w || into->h != video->h || video->format->BytesPerPixel != 4 ||
        video->format->Rmask != 0xFF0000u || video->format->Gmask != 0x00FF00u ||
        video->format->Bmask != 0x0000FFu)
        return false;
    windowSurface.rects.clear();
    // A new surface (a new mode) or a window that lost its pixels: all of it.
    SDL_Rect all = {0, 0, static_cast<Uint16>(video->w), static_cast<Uint16>(video->h)};
    if (windowSurface.whole || into->pixels != windowSurface.lastPixels) {
        windowSurface.whole = false;
        windowSurface.lastPixels = into->pixels;
        rects = &all;
        count = 1;
    }
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        const int x = std::max<int>(r.x, 0);
        const int y = std::max<int>(r.y, 0);
        const int w = std::min<int>(r.x + r.w, video->w) - x;
        const int h = std::min<int>(r.y + r.h, video->h) - y;
        if (w <= 0 || h <= 0)
            continue;
        for (int row = y; row < y + h; ++row)
            std::memcpy(static_cast<Uint8*>(into->pixels) + row * into->pitch + x * 4,
                        static_cast<const Uint8*>(video->pixels) + row * video->pitch + x * 4,
                        static_cast<std::size_t>(w) * 4);
        windowSurface.rects.push_back({x, y, w, h});
    }
    if (!windowSurface.rects.empty())
        windowSurface.update(window, windowSurface.rects.data(),
                             static_cast<int>(windowSurface.rects.size()));
    return true;
}

bool WindowSystem::desktop(Desktop& found) {
    // Where there is no X server (Wayland), what SDL reports for the screen:
    // the whole of it, framed by the compositor.
    if (!driverIs("x11")) {
        const SDL_VideoInfo* info = driverIs("wayland") ? SDL_GetVideoInfo() : nullptr;
        if (!info || info->current_w <= 0 || info->current_h <= 0)
            return false;
        found.screenWidth = found.width = info->current_w;
        found.screenHeight = found.height = info->current_h;
        found.x = found.y = 0;
        found.managed = true;
        return true;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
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
