#pragma once

// The figures of the run under way (or just ended): the game counts them,
// the status bar and the game-over panel show them, the record keeps them.
// The fuel is the submarine's tank; the bar's gauge follows it.
struct RunModel {
    // Metres travelled.
    double distance = 0.0;
    int points = 0;
    // Seconds played.
    double playTime = 0.0;
    // The best points shown: the record read at start-up, raised by a run.
    int highscore = 0;
};
