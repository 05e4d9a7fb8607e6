#pragma once

// What a crashed run hit first; the game-over panel names it.
enum class CrashCause {
    None,
    SeaFloor,
    Mine,
    Torpedo,
};
