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
    // The best points on record: read at start-up, taken over from the
    // shown highscore when a run begins or the game returns to the menu;
    // a run's record is saved when its shown highscore beats it. The one
    // best score: the record keeper keeps none of its own.
    int best = 0;
    // Coins (points picked up) in this run.
    int coins = 0;
};
