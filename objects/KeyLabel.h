#pragma once
#include <string>

// How a key is named to the player and in the settings file: panels and
// --help spell the keys they mention through this, from the bindings, so
// changing a binding changes what is shown with it.
class KeyLabel {
  public:
    // "P" for the p key (letters in capitals), "Escape", "UP" and the like
    // for the arrows; the key's name for other named keys ("Return"), its
    // code in digits for anything else.
    static std::string of(int key);
    // A label from of, with the function keys' digits spelled as on the
    // keyboard ("F11"), for the lists of actions where their codes would
    // mean nothing to a player.
    static std::string spelled(const std::string& label);
    // SDL 1.2's name of a key ("f", "up", "left shift", "f1"), kept in the
    // settings file; empty for keys without one.
    static std::string name(int key);
    // The key of such a name, or -1.
    static int parse(const std::string& name);
};
