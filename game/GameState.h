#pragma once

// The states; what each does is its row in StateTable.
enum class GameState : int {
    Menu = 0,
    Playing = 1,
    GameOver = 2,
    Paused = 3,
    Help = 4,
    Keys = 5,     // the keys panel
    Records = 6,  // the records panel
    Settings = 7, // the settings panel
};
// The last state's number plus one.
inline constexpr int gameStateCount = static_cast<int>(GameState::Settings) + 1;
