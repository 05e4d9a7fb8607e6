/*
 * Reads the desktop's size and work area from the X server, then picks the window size that fits
 * there. query fills the fields windowSize reads and sets managed, which decides whether room for
 * a window frame or a plain margin is kept free. Built without X11, query returns false and leaves
 * the area unchanged.
 */
#include "ScreenArea.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

bool ScreenArea::query(ScreenArea& area) {
#if defined(SDL_VIDEO_DRIVER_X11)
    char driver[32] = "";
    // SDL must be started; any other driver has no X screen to ask about.
    if (!SDL_VideoDriverName(driver, sizeof driver) || std::strcmp(driver, "x11") != 0)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    area.screenWidth = DisplayWidth(display, screen);
    area.screenHeight = DisplayHeight(display, screen);
    area.x = 0;
    area.y = 0;
    area.width = area.screenWidth;
    area.height = area.screenHeight;
    area.managed = false;
    // True asks only for an atom that already exists, so None means nobody has named a work area
    // on this server.
    Atom workArea = XInternAtom(display, "_NET_WORKAREA", True);
    if (workArea != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units: four of them are x, y, width and height for the first
        // desktop.
        if (XGetWindowProperty(display, RootWindow(display, screen), workArea, 0, 4, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data && format == 32 && count >= 4) {
            // Format 32 properties arrive as longs.
            const long* v = reinterpret_cast<const long*>(data);
            if (v[2] > 0 && v[3] > 0) {
                area.x = static_cast<int>(v[0]);
                area.y = static_cast<int>(v[1]);
                area.width = static_cast<int>(v[2]);
                area.height = static_cast<int>(v[3]);
                area.managed = true;
            }
        }
        if (data)
            XFree(data);
    }
    XCloseDisplay(display);
    return true;
#else
    (void)area;
    return false;
#endif
}

void ScreenArea::windowSize(int fieldWidth, int fieldHeight, int& w, int& h) const {
    const int freeW = managed ? width - frameWidth : width - margin;
    const int freeH = managed ? height - frameHeight : height - margin;
    const double fit =
        std::min(static_cast<double>(freeW) / fieldWidth, static_cast<double>(freeH) / fieldHeight);
    // A 320 x 200 playfield in a managed 1920 x 1040 area has 1912 x 1000 free; fit is min(5.975,
    // 5) = 5 and the window opens at 1600 x 1000.
    if (fit >= 1) {
        const int k = static_cast<int>(std::floor(fit));
        w = fieldWidth * k;
        h = fieldHeight * k;
        return;
    }
    // Too small for the playfield: a shrunk window, never below a quarter.
    const double scale = std::max(fit, 0.25);
    w = static_cast<int>(std::floor(fieldWidth * scale));
    h = static_cast<int>(std::floor(fieldHeight * scale));
}
