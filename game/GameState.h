#pragma once

enum class GameState : int {
    Menu = 0,
    Playing = 1,
    GameOver = 2,
    Paused = 3,
    Help = 4,
    Keys = 5, // the keys panel
};
