// The page's window is the canvas the page lays out: there is no desktop to
// ask and no window to move.
#include "WindowSystem.h"

bool WindowSystem::desktop(Desktop&) {
    return false;
}

void WindowSystem::placeWindow(int, int) {}
