#include "WindowIdentity.h"

#include <SDL.h>
#include <SDL_image.h>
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

std::vector<unsigned long> WindowIdentity::iconData(const std::vector<Png>& pictures) {
    std::vector<unsigned long> data;
    for (const Png& png : pictures) {
        SDL_Surface* decoded =
            IMG_Load_RW(SDL_RWFromConstMem(png.data, static_cast<int>(png.size)), 1);
        if (!decoded)
            continue;
        SDL_Surface* argb = SDL_CreateRGBSurface(SDL_SWSURFACE, decoded->w, decoded->h, 32,
                                                 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        if (argb) {
            // Copied as they are, alpha included, not blended.
            SDL_SetAlpha(decoded, 0, SDL_ALPHA_OPAQUE);
            SDL_BlitSurface(decoded, nullptr, argb, nullptr);
            data.push_back(static_cast<unsigned long>(argb->w));
            data.push_back(static_cast<unsigned long>(argb->h));
            SDL_LockSurface(argb);
            for (int y = 0; y < argb->h; ++y) {
                const Uint32* row = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
                for (int x = 0; x < argb->w; ++x)
                    data.push_back(row[x]);
            }
            SDL_UnlockSurface(argb);
            SDL_FreeSurface(argb);
        }
        SDL_FreeSurface(decoded);
    }
    return data;
}

bool WindowIdentity::setIcon(const std::vector<Png>& pictures) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    std::vector<unsigned long> data = iconData(pictures);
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
