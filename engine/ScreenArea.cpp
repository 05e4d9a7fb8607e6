#include "ScreenArea.h"

#include <algorithm>
#include <cmath>

#include "Presenter.h"
#include "WindowSystem.h"

bool ScreenArea::query(ScreenArea& area) {
    WindowSystem::Desktop desktop;
    if (!WindowSystem::desktop(desktop))
        return false;
    // A work area is announced by any client; the part of it off the screen
    // is no room for a window.
    area.x = std::clamp(desktop.x, 0, std::max(desktop.screenWidth - 1, 0));
    area.y = std::clamp(desktop.y, 0, std::max(desktop.screenHeight - 1, 0));
    area.width = std::min(desktop.width, desktop.screenWidth - area.x);
    area.height = std::min(desktop.height, desktop.screenHeight - area.y);
    area.managed = desktop.managed;
    area.screenWidth = desktop.screenWidth;
    area.screenHeight = desktop.screenHeight;
    return true;
}

void ScreenArea::windowSize(int fieldWidth, int fieldHeight, int& w, int& h) const {
    const int freeW = managed ? width - frameWidth : width - margin;
    const int freeH = managed ? height - frameHeight : height - margin;
    // Never larger than a window SDL can make, however large the desktop.
    const double fit =
        std::min({static_cast<double>(freeW) / fieldWidth, static_cast<double>(freeH) / fieldHeight,
                  static_cast<double>(Presenter::maxSide) / fieldWidth,
                  static_cast<double>(Presenter::maxSide) / fieldHeight});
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
