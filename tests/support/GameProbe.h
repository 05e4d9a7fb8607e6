#pragma once
// What the tests set up and check inside the game: its collaborators,
// besides the engine's own bookkeeping.
#include "EngineProbe.h"
#include "MyProjectMain.h"

class GameProbe : public EngineProbe {
  public:
    explicit GameProbe(MyProjectMain& g)
        : EngineProbe(g), scene(g.scene), clock(g.clock), records(g.records), rules(g.rules),
          flow(g.flow), sound(g.sound), controls(g.controls), inputMap(g.inputMap), pad(g.pad) {}

    Scene& scene;
    GameClock& clock;
    RecordKeeper& records;
    RunRules& rules;
    GameFlow& flow;
    GameSound& sound;
    Controls& controls;
    InputMap& inputMap;
    PadDevice& pad;
};

// Chosen for a MyProjectMain; a game passed as BaseEngine& gets the engine's probe alone.
inline GameProbe inside(MyProjectMain& game) {
    return GameProbe(game);
}
