#pragma once
// The few POSIX calls the shared suites make for their own set-up, on
// Windows (force-included into the cross-built tests only).
#ifdef _WIN32
#include <cstdlib>
#include <direct.h>
#include <process.h>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name))
        return 0;
    return _putenv_s(name, value);
}
inline char* get_current_dir_name() {
    return _getcwd(nullptr, 0);
}
// std::system's result is the exit code itself on Windows.
#ifndef WIFEXITED
#define WIFEXITED(status) ((void)(status), 1)
#define WEXITSTATUS(status) (status)
#endif
// An empty value removes the variable on Windows.
inline int unsetenv(const char* name) {
    return _putenv_s(name, "");
}
#endif
