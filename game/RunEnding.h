#pragma once

// How a run ended; the game-over panel's title and the sound follow it.
enum class RunEnding {
    Crashed,
    OutOfFuel,
};
