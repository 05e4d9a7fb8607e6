#pragma once
#include <array>
#include <string>

#include "DisplayableObject.h"
#include "GameConfig.h"
#include "IObserver.h"
#include "RunModel.h"

class IFuelGauge;

// The band across the top: run values, highscore, time and the fuel gauge.
// It shows the run's figures, which the game keeps in its run model.
class StatusBar : public DisplayableObject, public IObserver {
  public:
    // Without a run model the bar shows a run of nothing.
    explicit StatusBar(BaseEngine* engine, const RunModel* run = nullptr);
    ~StatusBar() override;
    void draw() override;
    void getUpdateRect(SDL_Rect* out) const override;
    // It changed when a text or the gauge would differ from its last draw.
    bool reportChanges(ChangedRegion& region) override;
    void onNotify(IObservable* subject) override;

    // Attaches the bar to the submarine it is handed (none: the bar keeps
    // its fuel); notifications then read that submarine's fuel.
    void observeSubmarine(IFuelGauge* submarine);
    void paintBackground();

    // The four texts as the bar shows them now (distance, points,
    // highscore, time), for a page that shows them larger.
    std::array<std::string, 4> texts() const;

    // "mm:ss" of a time in seconds (minutes floored, not wrapped into hours).
    static std::string formatTime(double seconds);

    // What the gauge shows: the submarine's fuel as last told.
    double shownFuel() const { return fuel; }
    void showFuel(double level) { fuel = level; }
    const RunModel* shownRun() const { return run; }
    const IFuelGauge* watchedGauge() const { return gauge; }
    // A small crossed speaker when the sound is off (an addition: the game
    // leaves it off in Classic).
    void markSoundOff(bool off) { soundOffMark = off; }
    bool marksSoundOff() const { return soundOffMark; }

  private:
    // What a draw shows: the four texts and the gauge's fill.
    struct Look {
        std::string texts[4];
        bool gaugeFilled = false;
        int gaugeRight = 0;
        Uint32 gaugeColour = 0;
        bool soundOff = false;
        bool operator==(const Look&) const = default;
    };
    Look lookNow() const;
    Look drawnLook;
    bool drawnKnown = false;
    // What this pass shows, found before its draw.
    Look shownNow;
    bool nowKnown = false;

    IFuelGauge* gauge = nullptr;
    const RunModel* run;
    int backgroundAlpha = config::panel::statusBarAlpha;
    int barHeight = config::panel::statusBarHeight;
    double fuel = config::submarine::fullTank;
    bool soundOffMark = false;
};
