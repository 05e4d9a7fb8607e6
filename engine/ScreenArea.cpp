#include "ScreenArea.h"

#include <algorithm>
#include <cmath>

#include "WindowSystem.h"

bool ScreenArea::query(ScreenArea& area) {
    WindowSystem::Desktop desktop;
    if (!WindowSystem::desktop(desktop))
        return false;
    area.x = desktop.x;
    area.y = desktop.y;
    area.width = desktop.width;
    area.height = desktop.height;
    area.managed = desktop.managed;
    area.screenWidth = desktop.screenWidth;
    area.screenHeight = desktop.screenHeight;
    return true;
}

void ScreenArea::windowSize(int fieldWidth, int fieldHeight, int& w, int& h) const {
    const int freeW = managed ? width - frameWidth : width - margin;
    const int freeH = managed ? height - frameHeight : height - margin;
    const double fit =
        std::min(static_cast<double>(freeW) / fieldWidth, static_cast<double>(freeH) / fieldHeight);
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
