/*
 * Opens joystick 0 and follows its coming and going by polling: lookAgain acts only while no pad
 * is open, watch only while one is. Both take the current ticks and rely on being called
 * repeatedly.
 */
#include "PadDevice.h"

#include <cstring>
#include <filesystem>

#include "InputEvent.h"

PadDevice::~PadDevice() {
    close();
}

#ifdef __EMSCRIPTEN__

bool PadDevice::open() {
    return false;
}
void PadDevice::lookAgain(Uint32) {}
void PadDevice::watch(Uint32) {}
void PadDevice::close() {}
int PadDevice::deviceNodes() {
    return -1;
}

#else

bool PadDevice::open() {
    close();
    if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    if (SDL_NumJoysticks() < 1)
        return false;
    pad = SDL_JoystickOpen(0);
    if (!pad)
        return false;
    const char* found = SDL_JoystickName(0);
    padName = found ? found : "";
    nodesAtOpen = deviceNodes();
    SDL_JoystickEventState(SDL_ENABLE);
    return true;
}

void PadDevice::lookAgain(Uint32 now) {
    // looked lets the first call through at once; after that the unsigned difference stays right
    // when the tick count wraps.
    if (pad || (looked && now - lastLook < lookInterval))
        return;
    looked = true;
    lastLook = now;
    ++lookCount;
    if (SDL_WasInit(SDL_INIT_JOYSTICK))
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    open();
}

void PadDevice::watch(Uint32 now) {
    if (!pad || now - lastWatch < watchInterval)
        return;
    lastWatch = now;
    const int nodes = deviceNodes();
    // A count of -1 means the nodes cannot be told, so the pad is kept. With 2 at opening, 1 now
    // means a loss.
    if (nodes < 0 || nodesAtOpen < 0 || nodes >= nodesAtOpen)
        return;
    close();
    InputEvent::pushUser(InputEvent::userPadLost, 0, 0);
}

void PadDevice::close() {
    // The handle is closed only while the subsystem runs; without a pad this just resets the
    // fields.
    if (pad && SDL_WasInit(SDL_INIT_JOYSTICK))
        SDL_JoystickClose(pad);
    pad = nullptr;
    padName.clear();
    nodesAtOpen = -1;
}

int PadDevice::deviceNodes() {
    std::error_code error;
    std::filesystem::directory_iterator it("/dev/input", error);
    if (error)
        return -1;
    int count = 0;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("js", 0) == 0)
            ++count;
    }
    return count;
}

#endif
