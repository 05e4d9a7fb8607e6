#pragma once

// Numbers by which the game hands out its scene objects.
enum class SceneSlot : int {
    FarTerrain = 0,
    NearTerrain = 2,
    Submarine = 3,
    Waves = 4,
    StatusBar = 5,
};
