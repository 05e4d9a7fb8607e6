#include "WindowLossWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <windows.h>

namespace {

bool lost = false;
std::function<void()> lastAction;
HWND watched = nullptr;
WNDPROC sdlProcedure = nullptr;

// Before SDL's own handling of its window's messages. SDL's window is an
// ANSI one: it stays one (the A calls).
LRESULT CALLBACK watchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ENDSESSION:
        // Logging off or shutting down: Windows ends the program once this
        // returns, so the record is kept now.
        if (wParam && lastAction)
            lastAction();
        break;
    case WM_DESTROY:
        // Not SDL closing it (it forgets the window first): gone under us.
        if (window == watched)
            lost = true;
        break;
    default:
        break;
    }
    return CallWindowProcA(sdlProcedure, window, message, wParam, lParam);
}

} // namespace

void WindowLossWatch::watch() {
    lost = false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || !info.window || info.window == watched)
        return;
    watched = info.window;
    sdlProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(watched, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchProcedure)));
    if (!sdlProcedure)
        watched = nullptr;
}

bool WindowLossWatch::windowLost() {
    return lost;
}

void WindowLossWatch::onConnectionLost(std::function<void()> action) {
    lastAction = std::move(action);
}
