#pragma once
#include <vector>

#include "IconPixels.h"

// How the window presents itself to docks and task bars: its WM_CLASS, which
// a desktop entry's StartupWMClass names so the window is grouped with its
// launcher, and its icon (_NET_WM_ICON), so it is not shown with a generic one.
class WindowIdentity {
  public:
    using Png = IconPixels::Png;

    // Before SDL starts: the class X windows get, and the application id
    // of Wayland's windows and of SDL3's (which reads it when it loads, for
    // X11 too), unless the user chose them (SDL_VIDEO_X11_WMCLASS,
    // SDL_VIDEO_WAYLAND_WMCLASS, SDL_APP_ID).
    static void nameClass(const char* className, const char* applicationId);
    // Once the window is open: every picture that decodes becomes one size
    // of the window's icon. False where there is no X window (the dummy
    // driver) or no picture decodes.
    static bool setIcon(const std::vector<Png>& pictures);
};
