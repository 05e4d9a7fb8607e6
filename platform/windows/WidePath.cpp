/*
 * Converts between UTF-8 and UTF-16 with two calls each way: one without a buffer to learn the
 * length, one to fill a string of that length. errorText passes Windows' own messages through the
 * same conversion.
 */
#include "WidePath.h"

#include <windows.h>

std::wstring WidePath::wide(const std::string& utf8) {
    if (utf8.empty())
        return std::wstring();
    // An explicit size keeps the terminating null out of the count and the result.
    const int size = static_cast<int>(utf8.size());
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, result.data(), length);
    return result;
}

std::string WidePath::utf8(const std::wstring& wide) {
    if (wide.empty())
        return std::string();
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, result.data(), length, nullptr, nullptr);
    return result;
}

std::string WidePath::errorText(unsigned long code) {
    // FormatMessageW allocates this buffer itself, so it is copied into text before LocalFree
    // releases it.
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length ? utf8(std::wstring(buffer, length)) : std::string();
    if (buffer)
        LocalFree(buffer);
    // System messages usually end in a full stop and a line break, which would spoil a one-line
    // message.
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "error " + std::to_string(code);
    return text;
}
