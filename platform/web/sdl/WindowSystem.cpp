// The page's window is the canvas the page lays out: there is no desktop to
// ask and no window to move, and the browser calls each pass, so nothing
// waits for input.
#include "WindowSystem.h"

void WindowSystem::chooseVideo() {}

bool WindowSystem::desktop(Desktop&) {
    return false;
}

void WindowSystem::placeWindow(int, int) {}

bool WindowSystem::pushRects(SDL_Surface*, int, const SDL_Rect*) {
    return false;
}

bool WindowSystem::waitForInput(Uint32) {
    return false;
}

bool WindowSystem::waitForDescriptor(int, Uint32) {
    return false;
}
