#pragma once

// What the player asks for, whatever the key, button or touch behind it.
// The first eleven numbers are shared with the page's touch controls.
enum class Action : int {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    Play = 4, // play, pause and resume
    Flare = 5,
    Help = 6,
    Menu = 7,
    Restart = 8,
    Sound = 9,
    Quit = 10,
    Keys = 11,       // the keys panel
    Fullscreen = 12, // fullscreen and back to the window
};

inline constexpr int actionCount = 13;
