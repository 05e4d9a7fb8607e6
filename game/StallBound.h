#pragma once
#include <SDL.h>

// The longest gap between two passes that is still played; a longer one is
// a stall and pauses a run. Tests that drive the real game on a starved
// machine raise it, or turn it off, through FATHOMDRIFT_STALL_MS:
//   unset, empty or not a number  the real bound (config::run::longestPlayedGap)
//   a positive number of ms       that bound
//   0                             no stall pause at all
class StallBound {
  public:
    static constexpr const char* variable = "FATHOMDRIFT_STALL_MS";
    // The bound for a value of the variable (null when unset); 0 when off.
    static Uint32 parse(const char* value);
    // Read once, at the first call.
    static Uint32 fromEnvironment();
    static bool isStall(Uint32 gap, Uint32 bound) { return bound != 0 && gap > bound; }
};
