#pragma once
// What the tests check inside the engine: its loop's bookkeeping, which the
// game reaches only through the engine's operations.
#include "BaseEngine.h"
#include "DisplayableObject.h"

class EngineProbe {
  public:
    explicit EngineProbe(BaseEngine& e)
        : exitCode(e.loop.exitCode), keyStates(e.input.keyStates), width(e.window.width),
          height(e.window.height), screen(e.window.screen), background(e.window.background),
          currentTime(e.loop.currentTime), redrawNeeded(e.updates.redrawNeeded),
          wholeRedrawNeeded(e.updates.wholeRedrawNeeded),
          updateRectCapacity(e.updates.updateRectCapacity), updateRects(e.updates.updateRects),
          updateRectCount(e.updates.updateRectCount), nextStepTime(e.loop.nextStepTime),
          mouseDownX(e.input.mouseDownX), mouseDownY(e.input.mouseDownY),
          mouseUpX(e.input.mouseUpX), mouseUpY(e.input.mouseUpY), mouseX(e.input.mouseX),
          mouseY(e.input.mouseY), objectListChanged(e.objects.changed), objects(e.objects.objects),
          defaultFont(e.drawing.defaultFont), screenLocked(e.window.screenLocked), list(e.objects),
          retired(e.objects.retired) {}

    // Lists an object the engine then owns, as an engine that makes its own.
    void adopt(DisplayableObject* object) {
        list.adopt(std::unique_ptr<DisplayableObject>(object));
    }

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
    // The list itself, for replacing it as the game's rebuild does.
    ObjectList& list;
    // What owners gave up, kept until the list is next replaced without it.
    std::vector<std::unique_ptr<DisplayableObject>>& retired;
};

inline EngineProbe inside(BaseEngine& engine) {
    return EngineProbe(engine);
}
