#pragma once
#include <string>

// The per-user folder for files a program keeps (its record, its settings),
// after the XDG base directory rules: $XDG_DATA_HOME/<name>/, by default
// ~/.local/share/<name>/. A relative or empty XDG_DATA_HOME is ignored and
// the default used, as the rules ask.
class UserDataFolder {
  public:
    // The data folder's path with a trailing slash, made on the way (0700)
    // when missing. Empty when there is no usable one; then reason says why.
    static std::string prepare(const char* name, std::string& reason);

  private:
    static std::string base(const char* variable, const char* homeDefault, std::string& reason);
    static std::string prepareIn(const std::string& base, const char* name, std::string& reason);
};
