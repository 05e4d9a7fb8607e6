// What the Windows build sets before SDL starts: Windows' own video driver,
// never a text-mode one, and a driver the user names stays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "WindowSystem.h"

namespace {
std::string driver() {
    const char* value = std::getenv("SDL_VIDEODRIVER");
    return value ? value : "";
}
} // namespace

TEST(WindowsVideo, TheDriverIsWindowsOwnUnlessTheUserNamedOne) {
    const std::string saved = driver();
    const struct {
        const char* set;
        const char* chosen;
    } cases[] = {{"", "windib"}, {"directx", "directx"}, {"dummy", "dummy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        _putenv_s("SDL_VIDEODRIVER", c.set);
        WindowSystem::chooseVideo();
        EXPECT_EQ(driver(), c.chosen);
    }
    _putenv_s("SDL_VIDEODRIVER", saved.c_str());
}

TEST(WindowsVideo, NoPlatformWayOfPushingRectanglesBesideSdls) {
    SDL_Rect rect{0, 0, 10, 10};
    EXPECT_FALSE(WindowSystem::pushRects(nullptr, 1, &rect));
}
