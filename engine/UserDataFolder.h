#pragma once
#include <string>

// The per-user folder for files a program keeps (its record, its settings):
// $XDG_DATA_HOME/<name>/, by default ~/.local/share/<name>/.
class UserDataFolder {
  public:
    // The folder's path with a trailing slash, made on the way (0700) when
    // missing. Empty when there is no usable one; then reason says why.
    static std::string prepare(const char* name, std::string& reason);
};
