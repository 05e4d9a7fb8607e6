// The pictures in resources/ as the code relies on them: loaded through
// SDL_image they are 32-bit with alpha in the top byte, have the frame and
// tile sizes the drawing code assumes, and are exactly transparent where
// nothing is drawn, since collisions count any non-zero alpha as solid.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ClassPictures.h"

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Picture = std::unique_ptr<SDL_Surface, SurfaceFree>;

void ensureVideo() {
    static bool ready = false;
    if (!ready) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ready = true;
    }
}

Picture load(const std::string& name) {
    ensureVideo();
    return Picture(IMG_Load(("../resources/" + name).c_str()));
}

struct Rgba {
    Uint8 r, g, b, a;
};

Rgba at(SDL_Surface* s, int x, int y) {
    if (SDL_MUSTLOCK(s))
        SDL_LockSurface(s);
    Uint32 p = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    Rgba c;
    SDL_GetRGBA(p, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// Alpha straight from the top byte, the way the collision test reads it.
Uint8 topByte(SDL_Surface* s, int x, int y) {
    return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] >> 24;
}

// Light given off by one frame: brightness weighted by coverage.
double frameGlow(SDL_Surface* s, int frameW, int frame) {
    double sum = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = frame * frameW; x < (frame + 1) * frameW; ++x) {
            Rgba c = at(s, x, y);
            sum += c.a / 255.0 * (c.r + c.g + c.b);
        }
    return sum;
}

enum class Corners { AllClear, TopClear };

struct PictureRule {
    const char* file;
    // A single picture has one frame whose size lies in these ranges; a strip
    // has frames of exactly minW x minH side by side.
    int minW, maxW, minH, maxH;
    int minFrames, maxFrames;
    Corners corners;
};

const PictureRule kPictures[] = {
    {"sun.png", 80, 260, 40, 120, 1, 1, Corners::AllClear},
    {"sub.png", 80, 112, 34, 54, 1, 1, Corners::AllClear},
    {"coin.png", 20, 32, 20, 32, 1, 1, Corners::AllClear},
    {"fuel-can.png", 20, 32, 26, 40, 1, 1, Corners::AllClear},
    {"mine.png", 82, 92, 76, 84, 1, 1, Corners::AllClear},
    {"chain.png", 4, 6, 4, 20, 1, 1, Corners::AllClear},
    {"torpedo.png", 52, 76, 10, 18, 1, 1, Corners::AllClear},
    {"shark.png", 110, 150, 44, 66, 1, 1, Corners::AllClear},
    {"lights-red.png", 15, 15, 14, 14, 10, 10, Corners::AllClear},
    {"flare.png", 26, 26, 26, 26, 10, 10, Corners::AllClear},
    {"explosion.png", 128, 128, 128, 128, 39, 60, Corners::AllClear},
    {"waves.png", 202, 202, 20, 20, 1, 1, Corners::TopClear},
};

class PictureContract : public ::testing::TestWithParam<PictureRule> {};

// A new class picture comes with its rule here.
TEST(PictureContracts, EveryClassPictureHasARule) {
    for (const std::string& file : ClassPictures::files()) {
        bool found = false;
        for (const PictureRule& rule : kPictures)
            found = found || file == rule.file;
        EXPECT_TRUE(found) << file;
    }
}

// Frame width of a loaded picture: the whole width for single pictures, the
// used part for the tile.
int frameWidth(const PictureRule& rule, SDL_Surface* s) {
    return rule.maxFrames == 1 && rule.corners == Corners::AllClear ? s->w : rule.minW;
}

TEST_P(PictureContract, Is32BitWithAlphaInTopByteAndHasItsFrameSizes) {
    const PictureRule& rule = GetParam();
    Picture pic = load(rule.file);
    ASSERT_TRUE(pic) << rule.file << ": " << IMG_GetError();
    EXPECT_EQ(pic->format->BitsPerPixel, 32);
    EXPECT_EQ(pic->format->Amask, 0xFF000000u);

    if (rule.maxFrames == 1 && rule.corners == Corners::TopClear) {
        // A tile: only its top-left part is used, so it may be larger.
        EXPECT_GE(pic->w, rule.minW);
        EXPECT_GE(pic->h, rule.minH);
    } else if (rule.maxFrames == 1) {
        EXPECT_GE(pic->w, rule.minW);
        EXPECT_LE(pic->w, rule.maxW);
        EXPECT_GE(pic->h, rule.minH);
        EXPECT_LE(pic->h, rule.maxH);
    } else {
        EXPECT_EQ(pic->h, rule.minH);
        EXPECT_EQ(pic->w % rule.minW, 0) << "width is not whole frames";
        EXPECT_GE(pic->w / rule.minW, rule.minFrames);
        EXPECT_LE(pic->w / rule.minW, rule.maxFrames);
    }
}

TEST_P(PictureContract, CornersOfEveryFrameAreFullyTransparent) {
    const PictureRule& rule = GetParam();
    Picture pic = load(rule.file);
    ASSERT_TRUE(pic) << rule.file;
    SDL_Surface* s = pic.get();
    int fw = frameWidth(rule, s);
    int fh = rule.corners == Corners::TopClear ? rule.minH : s->h;
    SDL_LockSurface(s);
    for (int left = 0; left + fw <= s->w; left += fw) {
        std::vector<std::pair<int, int>> corners = {{left, 0}, {left + fw - 1, 0}};
        if (rule.corners == Corners::AllClear) {
            corners.push_back({left, fh - 1});
            corners.push_back({left + fw - 1, fh - 1});
        }
        for (auto [x, y] : corners)
            EXPECT_EQ(topByte(s, x, y), 0) << rule.file << " at (" << x << ", " << y << ")";
        if (rule.maxFrames == 1)
            break;
    }
    SDL_UnlockSurface(s);
}

INSTANTIATE_TEST_SUITE_P(Resources, PictureContract, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureRule>& info) {
                             std::string name;
                             for (const char* c = info.param.file; *c && *c != '.'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

TEST(WavesTile, MeetsTheSeaBelowAndWrapsWithoutASeam) {
    Picture pic = load("waves.png");
    ASSERT_TRUE(pic);
    SDL_Surface* s = pic.get();
    const int w = 202, h = 20;
    ASSERT_GE(s->w, w);
    ASSERT_GE(s->h, h);

    // The bottom row lies on the sea painted from row 120: opaque, same colour.
    for (int x = 0; x < w; ++x) {
        Rgba c = at(s, x, h - 1);
        EXPECT_EQ(c.a, 255) << "x " << x;
        EXPECT_NEAR(c.r, 0x2F, 3) << "x " << x;
        EXPECT_NEAR(c.g, 0x76, 3) << "x " << x;
        EXPECT_NEAR(c.b, 0xA2, 3) << "x " << x;
    }
    // Sky shows between the crests.
    int clearTop = 0;
    for (int x = 0; x < w; ++x)
        clearTop += at(s, x, 0).a == 0;
    EXPECT_GT(clearTop, w / 2);

    // Where the tile repeats, column 201 meets column 0: that step must be no
    // rougher than the roughest step between neighbouring columns inside.
    auto step = [&](int a, int b) {
        int diff = 0;
        for (int y = 0; y < h; ++y) {
            Rgba p = at(s, a, y), q = at(s, b, y);
            diff += std::abs(p.a - q.a) + std::abs(p.r - q.r) + std::abs(p.g - q.g) +
                    std::abs(p.b - q.b);
        }
        return diff;
    };
    int roughest = 0;
    for (int x = 0; x + 1 < w; ++x)
        roughest = std::max(roughest, step(x, x + 1));
    EXPECT_LE(step(w - 1, 0), roughest);
}

TEST(ExplosionStrip, FlashesFirstAndFadesToNothing) {
    Picture pic = load("explosion.png");
    ASSERT_TRUE(pic);
    SDL_Surface* s = pic.get();
    const int frames = s->w / 128;
    ASSERT_GE(frames, 39);

    auto solid = [&](int frame) {
        int n = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = frame * 128; x < (frame + 1) * 128; ++x)
                n += at(s, x, y).a != 0;
        return n;
    };
    EXPECT_EQ(solid(frames - 1), 0) << "last frame must be empty";
    ASSERT_GT(solid(0), 0);
    // The flash is the brightest moment, centred on the blast point (61, 59).
    EXPECT_GT(at(s, 61, 59).a, 200);
    const double flash = frameGlow(s, 128, 0) / solid(0);
    for (int f = 10; f < frames - 1; ++f)
        if (solid(f) > 0) {
            EXPECT_LT(frameGlow(s, 128, f) / solid(f), flash) << "frame " << f;
        }
}

TEST(AnimatedStrips, LightsBlinkAndFlareBurnsOut) {
    Picture lights = load("lights-red.png");
    Picture flare = load("flare.png");
    ASSERT_TRUE(lights && flare);

    // Lit at the start of each second, dark in the middle, lit again at the end.
    std::vector<double> blink;
    for (int f = 0; f < 10; ++f)
        blink.push_back(frameGlow(lights.get(), 15, f));
    double darkest = *std::min_element(blink.begin() + 3, blink.begin() + 8);
    EXPECT_GT(blink[0], 2 * darkest);
    EXPECT_GT(blink[9], 2 * darkest);

    // The steady flare is frame 0; the others burn down and never flare up.
    std::vector<double> burn;
    for (int f = 0; f < 10; ++f)
        burn.push_back(frameGlow(flare.get(), 26, f));
    for (int f = 1; f < 10; ++f)
        EXPECT_LE(burn[f], burn[f - 1] * 1.02) << "frame " << f;
    EXPECT_LT(burn[9], burn[0] / 3);
    EXPECT_GT(burn[9], 0) << "the last burning frame still shows an ember";
}

TEST(MineAndChain, LightsSitOnTheBodyAndTheChainHangsBelow) {
    Picture mine = load("mine.png");
    Picture chain = load("chain.png");
    ASSERT_TRUE(mine && chain);
    SDL_Surface* m = mine.get();

    // The mine picture is drawn at (18, 18) from the mine's origin; each 15 x 14
    // light must cover some of the body, or it would float in the water.
    const int lights[7][2] = {{54, 12}, {24, 23}, {96, 52}, {85, 80}, {23, 80}, {12, 52}, {83, 23}};
    for (auto& l : lights) {
        int covered = 0;
        for (int y = l[1] - 18; y < l[1] - 18 + 14; ++y)
            for (int x = l[0] - 18; x < l[0] - 18 + 15; ++x)
                if (x >= 0 && y >= 0 && x < m->w && y < m->h)
                    covered += at(m, x, y).a != 0;
        EXPECT_GT(covered, 0) << "light at (" << l[0] << ", " << l[1] << ")";
    }
    // The chain hangs from origin x + 59, y + 97: the body is solid just above
    // that point, so the chain does not start in open water.
    int chainX = 59 - 18, chainTopRow = 97 - 18 - 1;
    ASSERT_LT(chainTopRow, m->h);
    int attached = 0;
    for (int x = chainX; x < chainX + chain->w && x < m->w; ++x)
        attached += at(m, x, chainTopRow).a != 0;
    EXPECT_GT(attached, 0);

    // Tiled downward, each link touches the next: both edge rows are solid.
    for (int row : {0, chain->h - 1}) {
        int solid = 0;
        for (int x = 0; x < chain->w; ++x)
            solid += at(chain.get(), x, row).a != 0;
        EXPECT_GT(solid, 0) << "row " << row;
    }
}

} // namespace
