#pragma once
#include <string>

// How a key is named to the player: panels and --help spell the keys they
// mention through this, from the bindings in GameConfig, so changing a
// binding changes what is shown with it.
class KeyLabel {
  public:
    // "P" for the p key (letters in capitals), "Escape", "UP" and the like
    // for the arrows; the key code in digits for anything else.
    static std::string of(int key);
};
