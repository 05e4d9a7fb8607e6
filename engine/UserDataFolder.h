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
    // Every folder above it must be one that only root or the player can
    // change (or sticky, as /tmp, where no one renames what is not theirs):
    // else another user could swap it for one of their own. The folder is
    // opened once, there, and stays open: files in it are read and written
    // through that open folder (reopen), never by its path again.
    static std::string prepare(const char* name, std::string& reason,
                               const std::vector<std::string>& keptFiles = {});

    // A new open descriptor of the prepared folder when directory names it
    // (with or without a trailing slash), else -1. The caller closes it.
    static int reopen(const std::string& directory);

  private:
    static std::string preparedPath;
    static int preparedFd;
    static std::string base(const char* variable, const char* homeDefault, std::string& reason);
    static std::string prepareIn(const std::string& base, const char* name,
                                 const std::vector<std::string>& keptFiles, std::string& reason);
};
