#pragma once
#include <SDL.h>

#include <string>

// The first game pad on the desktop, through SDL 1.2's joystick. SDL 1.2
// has no hot-plug: a pad plugged in later is found only by starting the
// joystick subsystem again (lookAgain), and a pad pulled out sends nothing,
// so watch notices its device node going and pushes a pad-lost input. The
// page has no SDL joystick; its pads arrive as injected inputs instead.
class PadDevice {
  public:
    PadDevice() = default;
    PadDevice(const PadDevice&) = delete;
    PadDevice& operator=(const PadDevice&) = delete;
    ~PadDevice();

    // Starts the subsystem and opens the first pad, if there is one.
    bool open();
    // Without a pad, at most once per interval: starts the subsystem again
    // and opens the first pad it finds.
    void lookAgain(Uint32 now);
    // With a pad, at most once per interval: closes it and pushes a
    // pad-lost input when its device has gone.
    void watch(Uint32 now);
    void close();
    bool isOpen() const { return pad != nullptr; }
    const std::string& name() const { return padName; }
    // How often the subsystem was started again (tests check the pacing).
    int looks() const { return lookCount; }

    static constexpr Uint32 lookInterval = 2000;
    static constexpr Uint32 watchInterval = 500;

  private:
    // How many joystick nodes the system shows (Linux: /dev/input/js*); -1
    // where that cannot be told.
    static int deviceNodes();

    SDL_Joystick* pad = nullptr;
    std::string padName;
    // The page's build has no SDL joystick and never reads these.
    [[maybe_unused]] int nodesAtOpen = -1;
    [[maybe_unused]] Uint32 lastLook = 0;
    [[maybe_unused]] Uint32 lastWatch = 0;
    [[maybe_unused]] bool looked = false;
    int lookCount = 0;
};
