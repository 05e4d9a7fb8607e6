#include "WindowIdentity.h"

#include <SDL.h>
#include <SDL_image.h>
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

std::vector<unsigned long> WindowIdentity::iconData(const std::vector<Png>& pictures) {
    std::vector<unsigned long> data;
    for (const Png& png : pictures) {
        SDL_Surface* decoded =
            IMG_Load_RW(SDL_RWFromConstMem(png.data, static_cast<int>(png.size)), 1);
        if (!decoded)
            continue;
        SDL_Surface* argb = SDL_CreateRGBSurface(SDL_SWSURFACE, decoded->w, decoded->h, 32,
                                                 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        if (argb) {
            SDL_SetAlpha(decoded, 0, SDL_ALPHA_OPAQUE);
            SDL_BlitSurface(decoded, nullptr, argb, nullptr);
            data.push_back(static_cast<unsigned long>(argb->w));
            data.push_back(static_cast<unsigned long>(argb->h));
            SDL_LockSurface(argb);
            for (int y = 0; y < argb->h; ++y) {
                const Uint32* row = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
                for (int x = 0; x < argb->w; ++x)
                    data.push_back(row[x]);
            }
            SDL_UnlockSurface(argb);
            SDL_FreeSurface(argb);
        }
        SDL_FreeSurface(decoded);
    }
    return data;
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
