#include "MessageLog.h"

#include <windows.h>

#include <cstdio>

#include "WidePath.h"

namespace {

std::wstring logPath;
long startOffset = 0;

bool attached(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

bool MessageLog::streamsAttached() {
    return attached(STD_ERROR_HANDLE);
}

bool MessageLog::keepIn(const std::string& path) {
    if (streamsAttached() || path.empty() || !logPath.empty())
        return false;
    const std::wstring wide = WidePath::wide(path);
    if (wide.empty())
        return false;
    WIN32_FILE_ATTRIBUTE_DATA info;
    const bool large = GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &info) &&
                       (info.nFileSizeHigh || info.nFileSizeLow > static_cast<DWORD>(maxSize));
    if (!_wfreopen(wide.c_str(), large ? L"w" : L"a", stderr))
        return false;
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (!attached(STD_OUTPUT_HANDLE) && _wfreopen(wide.c_str(), L"a", stdout))
        std::setvbuf(stdout, nullptr, _IOLBF, 1024);
    std::fseek(stderr, 0, SEEK_END);
    startOffset = std::ftell(stderr);
    logPath = wide;
    return true;
}

void MessageLog::showFailure(const std::string& text) {
    if (streamsAttached() && logPath.empty())
        return;
    std::string shown;
    if (!logPath.empty()) {
        std::fflush(stdout);
        std::fflush(stderr);
        if (std::FILE* log = _wfopen(logPath.c_str(), L"rb")) {
            std::fseek(log, startOffset, SEEK_SET);
            char buffer[4096];
            const size_t got = std::fread(buffer, 1, sizeof buffer - 1, log);
            shown.assign(buffer, got);
            std::fclose(log);
        }
    }
    if (shown.empty())
        shown = text;
    if (shown.empty())
        shown = "Fathomdrift could not start.";
    if (!logPath.empty())
        shown += "\n(kept in " + WidePath::utf8(logPath) + ")";
    MessageBoxW(nullptr, WidePath::wide(shown).c_str(), L"Fathomdrift",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
