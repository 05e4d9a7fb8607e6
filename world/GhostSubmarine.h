#pragma once
#include <SDL.h>

#include <string>

#include "DisplayableObject.h"

struct RunModel;

// The ghost of a daily dive's best run: a see-through submarine where that
// run's submarine was drawn at the same play time, from the run's track. It
// is only drawn: no collision, no score, no random number.
class GhostSubmarine : public DisplayableObject {
  public:
    // run: the run whose play time the ghost keeps pace with.
    GhostSubmarine(BaseEngine* engine, const RunModel& run);
    ~GhostSubmarine() override;
    GhostSubmarine(const GhostSubmarine&) = delete;
    GhostSubmarine& operator=(const GhostSubmarine&) = delete;

    // The track to follow (RunFile's places, one every stepMs); empty: none.
    void follow(std::string track, int stepMs);
    bool hasTrack() const { return !places.empty(); }

    void draw() override;
    void update(int elapsed) override;

  private:
    // The submarine's picture at a third of its opacity, made once.
    SDL_Surface* picture();

    const RunModel& run;
    std::string places;
    int stepMs = 100;
    double drawX = 0.0, drawY = 0.0;
    SDL_Surface* faint = nullptr;
};
