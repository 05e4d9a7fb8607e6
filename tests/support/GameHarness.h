#pragma once
// Starts the real game headless: dummy video driver, controlled clock,
// seeded generator, a private highscore log, a recording sound player, and
// the additions off (Classic).
#include <memory>
#include <string>

#include "AdditionSettings.h"
#include "GameProbe.h"
#include "Harness.h"
#include "MyProjectMain.h"
#include "Random.h"
#include "RecordingSoundPlayer.h"

struct GameSession {
    MyProjectMain game;
    int startResult = -1;
    // What the game asked to hear; valid until the session ends.
    RecordingSoundPlayer* sounds = nullptr;

    explicit GameSession(unsigned seed = 1, const std::string& highscorePath = "") {
        harness::initVideo();
        harness::useControlledClock();
        harness::setTicks(1000);
        harness::drainEvents();
        Random::seed(seed);
        game.setHighscorePath(highscorePath.empty() ? harness::tempPath("highscore.log")
                                                    : highscorePath);
        auto recorder = std::make_unique<RecordingSoundPlayer>();
        sounds = recorder.get();
        game.setSoundPlayer(std::move(recorder));
        // Classic, as the replay and the screens were made; a test of the
        // additions chooses them after the start.
        game.useAdditions(AdditionSettings::classicOnly());
        startResult = game.start("Fathomdrift", 1100, 750, "../resources/NotoSans-Regular.ttf", 20);
    }
    ~GameSession() { game.shutDown(); }
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // One pass of the main loop, ms later on the clock than the previous one.
    bool pass(int ms = 16) {
        harness::advance(ms);
        return game.runPass();
    }
    // Several passes of ms each.
    void passes(int count, int ms = 16) {
        for (int i = 0; i < count; ++i)
            pass(ms);
    }
    // Press and release a key, each in its own pass.
    void tap(int sym, int ms = 16) {
        harness::pushKeyDown(sym);
        pass(ms);
        harness::pushKeyUp(sym);
        pass(ms);
    }
    void hold(int sym) { harness::pushKeyDown(sym); }
    void release(int sym) { harness::pushKeyUp(sym); }
};
