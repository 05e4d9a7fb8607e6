#include "WindowIdentity.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <windows.h>

#include <tuple>

namespace {
// The icon resource's name (fathomdrift.rc): SDL looks for an icon named
// after the program's window class.
const wchar_t* const iconName = L"FATHOMDRIFT";
} // namespace

// Windows has no application id beside the window class.
void WindowIdentity::nameClass(const char* className, const char*) {
    // SDL names its window class after the program and gives the class the
    // executable's icon of that name.
    SDL_RegisterApp(const_cast<char*>(className), CS_BYTEALIGNCLIENT, GetModuleHandleW(nullptr));
}

bool WindowIdentity::setIcon(const std::vector<Png>& pictures) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || !info.window || pictures.empty())
        return false;
    // The executable's icon, drawn from the same pictures at build time, in
    // the sizes the title bar and the task bar ask for at this DPI.
    HINSTANCE self = GetModuleHandleW(nullptr);
    bool set = false;
    for (const auto& [kind, width, height] : {std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON},
                                              std::tuple{ICON_BIG, SM_CXICON, SM_CYICON}}) {
        HANDLE icon = LoadImageW(self, iconName, IMAGE_ICON, GetSystemMetrics(width),
                                 GetSystemMetrics(height), LR_DEFAULTCOLOR);
        if (!icon)
            continue;
        SendMessageW(info.window, WM_SETICON, static_cast<WPARAM>(kind),
                     reinterpret_cast<LPARAM>(icon));
        set = true;
    }
    return set;
}
