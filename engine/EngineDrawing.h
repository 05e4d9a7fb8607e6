#pragma once
#include <SDL.h>

#include <memory>

#include "FontManager.h"

class EarClipper;
class EngineWindow;
class ScreenUpdates;
class TextCache;

// The engine's drawing: the primitives and text, onto the screen unless
// another target is given, each after the erases gathered so far.
class EngineDrawing {
  public:
    EngineDrawing(EngineWindow& window, ScreenUpdates& updates);
    ~EngineDrawing();
    EngineDrawing(const EngineDrawing&) = delete;
    EngineDrawing& operator=(const EngineDrawing&) = delete;

    // From now on fonts open at once; the default font is opened unless the
    // path is empty.
    void openDefaultFont(const char* fontPath, int fontSize);

    void drawLine(double x1, double y1, double x2, double y2, Uint32 colour,
                  SDL_Surface* target = nullptr);
    void fillRectangle(int x1, int y1, int x2, int y2, Uint32 colour,
                       SDL_Surface* target = nullptr);
    void fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3,
                      Uint32 colour, SDL_Surface* target = nullptr);
    void drawPolygon(int count, const double* xs, const double* ys, Uint32 colour,
                     SDL_Surface* target = nullptr);
    void fillBetweenEdges(double xa, double xb, double ya1, double yb1, double ya2, double yb2,
                          Uint32 colour, SDL_Surface* target);
    void drawText(int x, int y, const char* text, Uint32 colour, Font* font = nullptr,
                  SDL_Surface* target = nullptr);

    Font* getDefaultFont() const { return defaultFont; }
    FontManager& getFonts() { return fonts; }

  private:
    friend class EngineProbe;

    EngineWindow& window;
    ScreenUpdates& updates;
    FontManager fonts;
    Font* defaultFont = nullptr;
    // Cuts drawPolygon's ears; its mask gathers them while it runs.
    std::unique_ptr<EarClipper> earClipper;
    // Declared after the fonts, so it goes before them.
    std::unique_ptr<TextCache> texts;
};
