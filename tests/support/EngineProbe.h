#pragma once
// What the tests check inside the engine: its loop's bookkeeping, which the
// game reaches only through the engine's operations.
#include "BaseEngine.h"

class EngineProbe {
  public:
    explicit EngineProbe(BaseEngine& e)
        : exitCode(e.exitCode), keyStates(e.keyStates), width(e.width), height(e.height),
          screen(e.screen), background(e.background), currentTime(e.currentTime),
          redrawNeeded(e.redrawNeeded), wholeRedrawNeeded(e.wholeRedrawNeeded),
          updateRectCapacity(e.updateRectCapacity), updateRects(e.updateRects),
          updateRectCount(e.updateRectCount), nextStepTime(e.nextStepTime),
          mouseDownX(e.mouseDownX), mouseDownY(e.mouseDownY), mouseUpX(e.mouseUpX),
          mouseUpY(e.mouseUpY), mouseX(e.mouseX), mouseY(e.mouseY),
          objectListChanged(e.objectListChanged), objects(e.objects), defaultFont(e.defaultFont),
          screenLocked(e.screenLocked) {}

    int& exitCode;
    std::unique_ptr<int[]>& keyStates;
    int& width;
    int& height;
    SDL_Surface*& screen;
    SDL_Surface*& background;
    int& currentTime;
    bool& redrawNeeded;
    bool& wholeRedrawNeeded;
    int& updateRectCapacity;
    std::vector<SDL_Rect>& updateRects;
    int& updateRectCount;
    int& nextStepTime;
    int& mouseDownX;
    int& mouseDownY;
    int& mouseUpX;
    int& mouseUpY;
    int& mouseX;
    int& mouseY;
    bool& objectListChanged;
    // Filled by tests that run the engine's walks over objects of their own.
    std::vector<DisplayableObject*>& objects;
    Font*& defaultFont;
    bool& screenLocked;
};

inline EngineProbe inside(BaseEngine& engine) {
    return EngineProbe(engine);
}
