#include "WindowSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// SDL's window, where its driver is one of Windows' own.
HWND sdlWindow() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0)
        return nullptr;
    return info.window;
}

bool windowsDriver() {
    char driver[32] = "";
    return SDL_VideoDriverName(driver, sizeof driver) &&
           (std::strcmp(driver, "windib") == 0 || std::strcmp(driver, "directx") == 0);
}

} // namespace

void WindowSystem::chooseVideo() {
    // Windows' own driver, never a text-mode one; a driver the user names
    // is taken as it is.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || !*driver)
        _putenv_s("SDL_VIDEODRIVER", "windib");
}

bool WindowSystem::pushRects(SDL_Surface*, int, const SDL_Rect*) {
    return false; // SDL_UpdateRects is the way here
}

bool WindowSystem::desktop(Desktop& found) {
    if (!windowsDriver())
        return false;
    // Real pixels: the program declares itself DPI-aware in its manifest,
    // so these are not scaled to 96 dots per inch.
    found.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    found.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    found.x = 0;
    found.y = 0;
    found.width = found.screenWidth;
    found.height = found.screenHeight;
    found.managed = true;
    // The desktop less the task bar and docked tool bars.
    RECT area;
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) && area.right > area.left &&
        area.bottom > area.top) {
        found.x = area.left;
        found.y = area.top;
        found.width = area.right - area.left;
        found.height = area.bottom - area.top;
    }
    return found.screenWidth > 0 && found.screenHeight > 0;
}

void WindowSystem::placeWindow(int x, int y) {
    HWND window = sdlWindow();
    if (!window)
        return;
    SetWindowPos(window, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
}

bool WindowSystem::waitForInput(Uint32 ms) {
    if (!windowsDriver() || !sdlWindow())
        return false;
    // SDL reads this thread's message queue; MWMO_INPUTAVAILABLE also wakes
    // for messages already queued but not yet read.
    MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return true;
}

bool WindowSystem::waitForDescriptor(int fd, Uint32 ms) {
    // Windows waits on handles, not descriptors: the caller sleeps instead.
    (void)fd;
    (void)ms;
    return false;
}
