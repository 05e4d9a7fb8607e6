#pragma once
#include <cstdint>

// Collision dispatch depends on these numbers; they are fixed.
enum class ObjectKind : std::int32_t {
    Mine = 1,
    Torpedo = 2,
    Coin = 3,
    Fuel = 4,
    Submarine = 5,
    Flare = 6,
    // Any further pickup: what touching it does is its own class's.
    Pickup = 7,
};
