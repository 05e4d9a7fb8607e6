// What the game sets before SDL starts: the video driver from the session's
// displays (never a text-mode one), SDL2's software window surface under
// sdl12-compat on X11, and the window's class and application id; a choice
// the user made in the environment always stays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "Harness.h"
#include "WindowIdentity.h"
#include "WindowSystem.h"

namespace {

using Vars = std::map<std::string, std::string>;

const char* const watched[] = {"SDL_VIDEODRIVER",
                               "DISPLAY",
                               "WAYLAND_DISPLAY",
                               "SDL_RENDER_DRIVER",
                               "SDL_FRAMEBUFFER_ACCELERATION",
                               "SDL_VIDEO_X11_WMCLASS",
                               "SDL_VIDEO_WAYLAND_WMCLASS",
                               "SDL_APP_ID"};

// Sets exactly the given variables of those above (the rest unset) for the
// test's span, and puts the process's own back afterwards.
class Environment {
  public:
    explicit Environment(const std::map<std::string, std::string>& set) {
        for (const char* name : watched) {
            if (const char* value = std::getenv(name))
                saved[name] = value;
            unsetenv(name);
        }
        for (const auto& [name, value] : set)
            setenv(name.c_str(), value.c_str(), 1);
    }
    ~Environment() {
        for (const char* name : watched)
            unsetenv(name);
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    static std::string get(const char* name) {
        const char* value = std::getenv(name);
        return value ? value : "(unset)";
    }

  private:
    std::map<std::string, std::string> saved;
};

} // namespace

TEST(VideoChoice, TheDriverFollowsTheSessionAndNeverFallsToText) {
    // Only sdl12-compat has a wayland driver beneath it.
    const std::string wayland = harness::classicSdl() ? "x11" : "wayland";
    struct Case {
        const char* what;
        std::map<std::string, std::string> set;
        std::string driver;
    } cases[] = {
        {"an X display", {{"DISPLAY", ":5"}}, "x11"},
        {"Wayland only", {{"WAYLAND_DISPLAY", "wayland-0"}}, wayland},
        {"Wayland with Xwayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "x11"},
        {"an empty Wayland name", {{"WAYLAND_DISPLAY", ""}}, "x11"},
        {"no display at all", {}, "x11"},
        {"the user's driver", {{"SDL_VIDEODRIVER", "aalib"}, {"WAYLAND_DISPLAY", "w"}}, "aalib"},
        {"an empty driver", {{"SDL_VIDEODRIVER", ""}, {"WAYLAND_DISPLAY", "w"}}, wayland},
    };
    for (const Case& c : cases) {
        Environment environment(c.set);
        WindowSystem::chooseVideo();
        EXPECT_EQ(Environment::get("SDL_VIDEODRIVER"), c.driver) << c.what;
    }
}

TEST(VideoChoice, SdlTwoDrawsItsWindowSurfaceInSoftwareOnX11Only) {
    const bool compat = !harness::classicSdl();
    {
        Environment environment(Vars{{"DISPLAY", ":5"}});
        WindowSystem::chooseVideo();
        EXPECT_EQ(Environment::get("SDL_RENDER_DRIVER"), compat ? "software" : "(unset)");
        EXPECT_EQ(Environment::get("SDL_FRAMEBUFFER_ACCELERATION"), compat ? "0" : "(unset)");
    }
    {
        // Wayland has no framebuffer of its own: SDL2's renderer stays.
        Environment environment(Vars{{"WAYLAND_DISPLAY", "wayland-0"}});
        WindowSystem::chooseVideo();
        EXPECT_EQ(Environment::get("SDL_RENDER_DRIVER"), "(unset)");
        EXPECT_EQ(Environment::get("SDL_FRAMEBUFFER_ACCELERATION"), "(unset)");
    }
    {
        // A renderer the user chose is kept, and the other setting left alone.
        Environment environment(Vars{{"DISPLAY", ":5"}, {"SDL_RENDER_DRIVER", "opengl"}});
        WindowSystem::chooseVideo();
        EXPECT_EQ(Environment::get("SDL_RENDER_DRIVER"), "opengl");
        EXPECT_EQ(Environment::get("SDL_FRAMEBUFFER_ACCELERATION"), "(unset)");
    }
}

TEST(VideoChoice, TheClassAndApplicationIdAreSetUnlessTheUserSetThem) {
    {
        Environment environment(Vars{});
        WindowIdentity::nameClass("Fathomdrift", "org.fathomdrift.Fathomdrift");
        EXPECT_EQ(Environment::get("SDL_VIDEO_X11_WMCLASS"), "Fathomdrift");
        EXPECT_EQ(Environment::get("SDL_VIDEO_WAYLAND_WMCLASS"), "org.fathomdrift.Fathomdrift");
        EXPECT_EQ(Environment::get("SDL_APP_ID"), "org.fathomdrift.Fathomdrift");
    }
    {
        Environment environment(Vars{{"SDL_VIDEO_X11_WMCLASS", "Mine"}, {"SDL_APP_ID", "my.id"}});
        WindowIdentity::nameClass("Fathomdrift", "org.fathomdrift.Fathomdrift");
        EXPECT_EQ(Environment::get("SDL_VIDEO_X11_WMCLASS"), "Mine");
        EXPECT_EQ(Environment::get("SDL_VIDEO_WAYLAND_WMCLASS"), "org.fathomdrift.Fathomdrift");
        EXPECT_EQ(Environment::get("SDL_APP_ID"), "my.id");
    }
}
