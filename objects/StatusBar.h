#pragma once
#include <string>

#include "DisplayableObject.h"
#include "GameConfig.h"
#include "IObserver.h"

class IGameContext;

// The band across the top: run values, highscore, time and the fuel gauge.
// It also holds the run's values for the game and the game-over panel.
class StatusBar : public DisplayableObject, public IObserver {
  public:
    explicit StatusBar(BaseEngine* engine);
    ~StatusBar() override;
    void draw() override;
    void getUpdateRect(SDL_Rect* out) const override;
    void onNotify(IObservable* subject) override;

    void observeSubmarine();
    void paintBackground();

    // "mm:ss" of a time in seconds (minutes floored, not wrapped into hours).
    static std::string formatTime(double seconds);

    IGameContext* game;
    double distance = 0.0;
    int points = 0;
    double playTime = 0.0;
    int highscore = 0;
    int backgroundAlpha = config::panel::statusBarAlpha;
    int barHeight = config::panel::statusBarHeight;
    double fuel = config::submarine::fullTank;
};
