// The page's canvas cannot be taken away from the game, nor a connection
// lost under it: there is nothing to watch.
#include "WindowLossWatch.h"

void WindowLossWatch::beforeVideo() {}

void WindowLossWatch::watch() {}

bool WindowLossWatch::windowLost() {
    return false;
}

void WindowLossWatch::onConnectionLost(std::function<void()>) {}
