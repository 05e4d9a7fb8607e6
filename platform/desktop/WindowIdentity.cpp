#include "WindowIdentity.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cstdlib>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

void WindowIdentity::nameClass(const char* className, const char* applicationId) {
    // SDL 1.2 and SDL2 name the window's class after these when they open
    // one; SDL3 (beneath sdl2-compat) takes SDL_APP_ID for both.
    setenv("SDL_VIDEO_X11_WMCLASS", className, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", applicationId, 0);
    setenv("SDL_APP_ID", applicationId, 0);
}

bool WindowIdentity::setIcon(const std::vector<Png>& pictures) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    std::vector<unsigned long> data = IconPixels::of(pictures);
    if (data.empty())
        return false;
    Display* display = info.info.x11.display;
    // The managed window is the one docks look at.
    Window window = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
    if (info.info.x11.lock_func)
        info.info.x11.lock_func();
    Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    // Format 32 properties travel as longs, whatever their size.
    XChangeProperty(display, window, icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
    XFlush(display);
    if (info.info.x11.unlock_func)
        info.info.x11.unlock_func();
    return true;
#else
    (void)pictures;
    return false;
#endif
}
