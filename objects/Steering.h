#pragma once

// Where the player steers, each axis from -1 to 1 (negative left or up): a
// held key or d-pad gives the full 1, a stick its own strength.
struct Steering {
    double x = 0.0;
    double y = 0.0;
};
