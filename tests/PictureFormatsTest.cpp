// Pictures in any pixel format SDL_image reads (palette, grey, RGB without
// alpha, 16 bits a channel, BMP content under a PNG name, 1x1) are brought
// to the 32-bit layout with alpha in the top byte at load, so drawing and
// the collision test never read past a picture's pixels. Run under the
// sanitizer build, a wrong read is a failure.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "ClassPictures.h"
#include "GameHarness.h"
#include "GameObject.h"
#include "Image.h"

namespace {

namespace fs = std::filesystem;

constexpr int kP = config::keys::play;
constexpr int kR = config::keys::restart;

// The variants tests/pictures/make_all_variants.py wrote at build time:
// FOLDER/FORMAT/NAME.png and FOLDER/sub/FORMAT.png.
fs::path variant(const std::string& folder, const std::string& name) {
    return fs::path(FATHOMDRIFT_PICTURE_VARIANTS) / folder / (name + ".png");
}

bool inGameLayout(const SDL_Surface* s) {
    return s->format->BytesPerPixel == 4 && s->format->Amask == 0xFF000000u &&
           !(s->flags & SDL_SRCCOLORKEY) && (s->flags & SDL_SRCALPHA);
}

struct Variant {
    const char* format;
    int width, height;
    bool cornerTransparent; // the submarine's top-left corner is clear in the original
};

const Variant kVariants[] = {
    {"palette", 96, 44, true}, {"grey", 96, 44, false},       {"greyalpha", 96, 44, true},
    {"rgb", 96, 44, false},    {"rgb16", 96, 44, false},      {"bmp", 96, 44, false},
    {"pixel", 1, 1, false},    {"pixelpalette", 1, 1, false},
};

} // namespace

TEST(PictureFormats, EveryFormatLoadsAsThirtyTwoBitsWithAlphaOnTop) {
    harness::initVideo();
    Image original;
    ASSERT_TRUE(original.load("../resources/sub.png"));
    SDL_Surface* solid = harness::makeSurface(200, 200, true);
    SDL_FillRect(solid, nullptr, 0xFF808080u);
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.format);
        const std::string path = variant("sub", v.format).string();
        Image picture;
        ASSERT_TRUE(picture.load(path.c_str()));
        ASSERT_TRUE(inGameLayout(picture.surface));
        EXPECT_EQ(picture.width(), v.width);
        EXPECT_EQ(picture.height(), v.height);
        // The collision test reads every pixel of the picture (step 1).
        EXPECT_TRUE(pixelsCollide(1, picture.surface, solid, 0, 0, -50, -50));
        EXPECT_TRUE(pixelsCollide(1, solid, picture.surface, -50, -50, 0, 0));
        const Uint32 corner = harness::pixel(picture.surface, 0, 0);
        EXPECT_EQ(corner >> 24, v.cornerTransparent ? 0u : 255u);
        if (v.width > 1 && std::strcmp(v.format, "rgb") == 0) {
            // Colours come through exactly where the format keeps them.
            for (int y = 0; y < v.height; y += 7)
                for (int x = 0; x < v.width; x += 5) {
                    Uint32 a = harness::pixel(picture.surface, x, y);
                    Uint32 b = harness::pixel(original.surface, x, y);
                    ASSERT_EQ(a & 0xFFFFFFu, b & 0xFFFFFFu) << x << "," << y;
                }
        }
        // Drawn through the engine's blit like any class picture.
        SDL_Surface* screen = harness::makeSurface(120, 60);
        EXPECT_EQ(picture.blitTo(screen, 0, 0, 10, 10, picture.width(), picture.height()), 0);
        SDL_FreeSurface(screen);
    }
    SDL_FreeSurface(solid);
}

TEST(PictureFormats, APictureAlreadyInTheLayoutIsLeftAsItIs) {
    harness::initVideo();
    SDL_Surface* raw = IMG_Load("../resources/explosion.png");
    ASSERT_NE(raw, nullptr);
    Image picture;
    ASSERT_TRUE(picture.load("../resources/explosion.png"));
    const SDL_PixelFormat* a = raw->format;
    const SDL_PixelFormat* b = picture.surface->format;
    EXPECT_EQ(a->Rmask, b->Rmask);
    EXPECT_EQ(a->Gmask, b->Gmask);
    EXPECT_EQ(a->Bmask, b->Bmask);
    EXPECT_EQ(a->Amask, b->Amask);
    EXPECT_EQ(raw->flags, picture.surface->flags);
    ASSERT_EQ(raw->pitch, picture.surface->pitch);
    EXPECT_EQ(
        std::memcmp(raw->pixels, picture.surface->pixels, static_cast<size_t>(raw->pitch) * raw->h),
        0);
    SDL_FreeSurface(raw);
    // Nothing is copied: the very surface comes back.
    SDL_Surface* again = IMG_Load("../resources/coin.png");
    EXPECT_EQ(ImageSurface::toPictureLayout(again), again);
    SDL_FreeSurface(again);
}

TEST(PictureFormats, APictureThatCannotBeConvertedIsRefused) {
    CLASSIC_SDL_ONLY("its refusal to convert that picture");
    harness::initVideo();
    EXPECT_EQ(ImageSurface::toPictureLayout(nullptr), nullptr);
    // Pixels packed below a byte: freed and refused (the leak check sees a
    // surface that was not freed).
    SDL_Surface* packed = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 2, 1, 0, 0, 0, 0);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(ImageSurface::toPictureLayout(packed), nullptr);
}

// The whole game on class pictures of one format: it starts, a run is
// played into the sea floor (the submarine's collision checks), restarted
// and played on. One child process per format, since class pictures load
// once per process; a sanitizer report ends the child with a failure.
TEST(PictureFormats, TheGamePlaysOnPicturesOfEveryFormat) {
    std::vector<std::string> pictures = ClassPictures::files();
    pictures.push_back("sun.png");
    for (const char* format : {"palette", "grey", "rgb", "bmp", "pixel", "pixelpalette"}) {
        SCOPED_TRACE(format);
        fs::path base = fs::absolute(harness::tempPath(std::string("game-") + format));
        fs::create_directories(base / "resources");
        fs::create_directories(base / "run");
        fs::create_symlink(fs::absolute("../resources/NotoSans-Regular.ttf"),
                           base / "resources/NotoSans-Regular.ttf");
        // The 5120-pixel explosion strip stays as it is for the whole-size
        // formats (the generator leaves it out: converting it in Python
        // takes long, and its drawing is the same blit).
        const bool onePixel = std::strncmp(format, "pixel", 5) == 0;
        for (const std::string& name : pictures) {
            fs::path target = base / "resources" / name;
            const std::string stem = fs::path(name).stem().string();
            fs::path made = variant(format, stem);
            if (!onePixel && stem == "explosion")
                made = fs::absolute(std::string("../resources/") + name);
            ASSERT_TRUE(fs::exists(made)) << made;
            fs::create_symlink(made, target);
        }
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int code = 0;
            {
                fs::path here = fs::current_path();
                fs::current_path(base / "run");
                GameSession s(5, (base / "highscore.log").string());
                if (s.startResult != 0 || s.game.hasSetupFailed()) {
                    code = 10;
                } else {
                    s.tap(kP);
                    code = inside(s.game).flow.state() == GameState::Playing ? 0 : 11;
                    s.hold(SDLK_DOWN);
                    for (int i = 0; i < 1500 && inside(s.game).flow.state() == GameState::Playing;
                         ++i)
                        s.pass(16);
                    s.release(SDLK_DOWN);
                    if (!onePixel && inside(s.game).flow.state() != GameState::GameOver)
                        code = 12;
                    s.tap(kR);
                    s.passes(600, 16);
                }
                fs::current_path(here);
            }
            std::exit(code);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the game died on " << format << " pictures";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
