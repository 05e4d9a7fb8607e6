#pragma once
#include <string>

// Windows keeps names in UTF-16; the game keeps every path in UTF-8. The
// wide calls take these, so a record folder under a user name outside the
// ANSI code page works.
class WidePath {
  public:
    // Empty for text that is not UTF-8.
    static std::wstring wide(const std::string& utf8);
    static std::string utf8(const std::wstring& wide);
    // The text of a Win32 error code (GetLastError), on one line.
    static std::string errorText(unsigned long code);
};
