/*
 * Points stderr, and stdout if it leads nowhere, at a log file, and later reads back this run's
 * lines for a message box. keepIn stores the path and the offset where the run's output begins,
 * and showFailure reads from there. A stored path also marks the redirection as done, so a second
 * keepIn changes nothing.
 */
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

// A standard stream that was never open (a program without console) cannot
// be reopened: as SDL's own entry module does on Windows, a stream freshly
// opened on the file takes its place.
bool reopen(std::FILE* stream, const std::wstring& path, const wchar_t* mode) {
    if (_wfreopen(path.c_str(), mode, stream))
        return true;
    std::FILE* fresh = _wfopen(path.c_str(), mode);
    if (!fresh)
        return false;
    *stream = *fresh;
    return true;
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
    const bool found = GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &info);
    // A file of exactly maxSize bytes is still appended to. A nonzero high half means 4 GiB or
    // more.
    const bool large =
        found && (info.nFileSizeHigh || info.nFileSizeLow > static_cast<DWORD>(maxSize));
    const wchar_t* mode = large ? L"w" : L"a";
    if (!reopen(stderr, wide, mode))
        return false;
    // Unbuffered, so each message is in the file even if the program ends abruptly.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    // Always appends: a second L"w" would empty the file stderr has just opened.
    if (!attached(STD_OUTPUT_HANDLE) && reopen(stdout, wide, L"a"))
        std::setvbuf(stdout, nullptr, _IOLBF, 1024);
    // Appending to a 500-byte log gives 500, so older runs are skipped; a new or emptied log
    // starts at 0.
    startOffset = found && !large ? static_cast<long>(info.nFileSizeLow) : 0;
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
            // Shows at most the first 4095 bytes of the run; the file keeps the rest.
            const size_t got = std::fread(buffer, 1, sizeof buffer - 1, log);
            shown.assign(buffer, got);
            std::fclose(log);
        }
    }
    if (shown.empty())
        shown = text;
    if (shown.empty())
        shown = "Fathomdrift could not start.";
    if (!logPath.empty()) {
        std::string where = WidePath::utf8(logPath);
        for (char& c : where)
            if (c == '/')
                c = '\\';
        shown += "\n(kept in " + where + ")";
    }
    MessageBoxW(nullptr, WidePath::wide(shown).c_str(), L"Fathomdrift",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
