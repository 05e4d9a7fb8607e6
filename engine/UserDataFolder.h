#pragma once
#include <string>
#include <vector>

// The per-user folder for files a program keeps (its record, its settings),
// after the XDG base directory rules: $XDG_DATA_HOME/<name>/, by default
// ~/.local/share/<name>/. A relative or empty XDG_DATA_HOME is ignored and
// the default used, as the rules ask. On Windows: %APPDATA%\<Name>\, the
// name capitalised (UserDataFolderWindows.cpp).
class UserDataFolder {
  public:
    // The data folder's path with a trailing slash, made on the way (0700)
    // when missing. Empty when there is no usable one; then reason says why.
    // A folder that belongs to another user or that others may write, or
    // one of keptFiles in it that is a link out of it, is not usable. A
    // folder that cannot be written is returned, with reason saying so:
    // what it keeps can still be read.
    static std::string prepare(const char* name, std::string& reason,
                               const std::vector<std::string>& keptFiles = {});

  private:
    static std::string base(const char* variable, const char* homeDefault, std::string& reason);
    static std::string prepareIn(const std::string& base, const char* name,
                                 const std::vector<std::string>& keptFiles, std::string& reason);
};
