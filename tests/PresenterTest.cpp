// The playfield shown in windows of other sizes: every window pixel against
// a plain scaler written here, the bars, partial updates without seams, the
// window rectangle a changed pixel reaches, pointers mapped back, and the
// window size chosen for a screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <tuple>

#include "Presenter.h"
#include "ScreenArea.h"

namespace {

// The playfield's size in its own pixels. Both scalers and the expected rectangles below are
// worked out from it.
constexpr int W = 1100;
constexpr int H = 750;

// SDL surfaces must go back through SDL_FreeSurface and not delete, so the unique_ptr needs its
// own deleter.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The alpha mask is 0, so the top byte of a pixel carries no colour. Comparisons further down mask
// it off with 0xFFFFFF.
Surface make(int w, int h) {
    return Surface(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0));
}

// Returns a reference, so the same call reads and writes a pixel. The pitch counts bytes, so the
// row is found on a byte pointer before the cast to 32-bit pixels. Nothing is clipped: x and y
// must lie on the surface.
Uint32& at(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

// Noise, with smooth stretches, so both filters see edges and gradients.
void paint(SDL_Surface* s, unsigned seed) {
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 gen(seed);
    // The picture is cut into blocks of 7 x 5 pixels. Where x / 7 + y / 5 is a multiple of 3 the
    // block holds a gradient, red growing with x and green with y; the others hold noise. Pixel
    // (0, 0) is gradient, (7, 0) gives 1 and is noise.
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            at(s, x, y) = (x / 7 + y / 5) % 3 ? static_cast<Uint32>(gen()) & 0xFFFFFF
                                              : ((x * 255 / W) << 16) | ((y * 255 / H) << 8);
}

// One axis of the plain scaler: the source pixel a window pixel starts at,
// and the next one's weight out of 256.
struct Tap {
    int first;
    int weight;
};
// Maps the centre of window pixel d back to the source. From 1100 to 880 pixels, d = 1 gives 1.5 *
// 1.25 - 0.5 = 1.375: first is 1 and the weight of pixel 2 is 0.375 * 256 = 96.
Tap tapOf(int d, int source, int scaled) {
    double sx = (d + 0.5) * source / scaled - 0.5;
    // When enlarging, the first window centres fall left of the first source centre: at 1584
    // pixels, d = 0 gives about -0.15. Clamping repeats the edge pixel there.
    if (sx < 0)
        sx = 0;
    int i = static_cast<int>(std::floor(sx));
    int f = static_cast<int>(std::lround((sx - i) * 256));
    // The last source pixel has no right neighbour, so it stands alone with weight 0.
    if (i >= source - 1)
        return {source - 1, 0};
    return {i, f};
}

int channel(Uint32 p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

// The reference: nearest neighbour at whole scales, else bilinear on each
// channel (rows first, each step rounded down).
Uint32 reference(SDL_Surface* field, int aw, int ah, int dx, int dy) {
    // Nearest neighbour applies only if both axes have the same whole factor. At 2200 x 1500 the
    // factor is 2, and window pixel (5, 3) shows playfield pixel (2, 1).
    if (aw % W == 0 && ah % H == 0 && aw / W == ah / H) {
        const int k = aw / W;
        return at(field, dx / k, dy / k) & 0xFFFFFF;
    }
    const Tap tx = tapOf(dx, W, aw), ty = tapOf(dy, H, ah);
    // At the last column or row the neighbour would lie outside the field. Its weight is 0 there,
    // so the clamp only keeps the read in bounds.
    const int x2 = std::min(tx.first + 1, W - 1), y2 = std::min(ty.first + 1, H - 1);
    Uint32 out = 0;
    for (int shift : {0, 8, 16}) {
        // The shift rounds down: 10 and 20 with weight 96 give 3520 >> 8 = 13. Rounding happens
        // after each step, so blending columns first could give another result.
        auto lerp = [](int a, int b, int f) { return (a * (256 - f) + b * f) >> 8; };
        const int top = lerp(channel(at(field, tx.first, ty.first), shift),
                             channel(at(field, x2, ty.first), shift), tx.weight);
        const int bottom = lerp(channel(at(field, tx.first, y2), shift),
                                channel(at(field, x2, y2), shift), tx.weight);
        out |= static_cast<Uint32>(lerp(top, bottom, ty.weight)) << shift;
    }
    return out;
}

// The number of window pixels that differ from the reference (or from the
// bar colour outside the playfield's area); stops counting at 20.
int wrongPixels(const Presenter& presenter, SDL_Surface* field, SDL_Surface* window) {
    const SDL_Rect a = presenter.area();
    int wrong = 0;
    for (int y = 0; y < window->h && wrong < 20; ++y)
        for (int x = 0; x < window->w; ++x) {
            const bool inside = x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
            // Inside the area, coordinates are made relative to its corner, because the reference
            // knows nothing of the bars.
            const Uint32 want =
                inside ? reference(field, a.w, a.h, x - a.x, y - a.y) : Presenter::barColour;
            // The count goes up only on a mismatch. The break leaves one row, and the outer loop's
            // condition then ends the scan, so the result is at most 20.
            if ((at(window, x, y) & 0xFFFFFF) != want && ++wrong >= 20)
                break;
        }
    return wrong;
}

// Window sizes: the scales 0.8, 1, 1.44, 2, 2.88, 3 and 4, and two
// letterboxed ones.
class PresenterScale : public ::testing::TestWithParam<std::tuple<int, int>> {
  protected:
    void SetUp() override {
        std::tie(ww, wh) = GetParam();
        field = make(W, H);
        window = make(ww, wh);
        paint(field.get(), 7);
        // A known fill makes pixels that were never drawn stand out from the picture and the bars.
        SDL_FillRect(window.get(), nullptr, 0x123456);
        presenter.attach(field.get(), window.get());
    }
    int ww = 0, wh = 0;
    Surface field, window;
    // Declared after the surfaces, so it is destroyed before the ones it is attached to.
    Presenter presenter{W, H};
};

TEST_P(PresenterScale, WholeWindowMatchesThePlainScaler) {
    presenter.presentWhole();
    EXPECT_EQ(wrongPixels(presenter, field.get(), window.get()), 0);
}

TEST_P(PresenterScale, ChangedRectanglesLeaveNoSeams) {
    // The window starts out correct everywhere, so later mismatches can come only from the partial
    // update.
    presenter.presentWhole();
    // Rectangles at the edges and corners, thin ones, and one overlapping
    // another; repainted, then presented alone.
    const SDL_Rect changed[] = {{0, 0, 13, 9},     {W - 5, H - 3, 5, 3}, {300, 200, 1, 40},
                                {301, 220, 57, 1}, {500, 0, 200, 750},   {0, 400, 1100, 2},
                                {640, 333, 3, 3}};
    std::mt19937 gen(11);
    for (const SDL_Rect& r : changed)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                at(field.get(), x, y) = static_cast<Uint32>(gen()) & 0xFFFFFF;
    // All rectangles go in one call after all painting is done, so overlapping ones already hold
    // their final pixels.
    presenter.present(static_cast<int>(std::size(changed)), changed);
    EXPECT_EQ(wrongPixels(presenter, field.get(), window.get()), 0);
}

// A changed pixel redraws the window pixels that read it, no fewer (else a
// seam) and no more.
TEST_P(PresenterScale, OnePixelUpdatesExactlyTheWindowPixelsThatReadIt) {
    const SDL_Rect a = presenter.area();
    const bool whole = a.w % W == 0 && a.h % H == 0 && a.w / W == a.h / H;
    for (auto [px, py] : {std::pair{0, 0}, {W - 1, H - 1}, {549, 374}, {1, 748}, {733, 2}}) {
        SCOPED_TRACE(::testing::Message() << "pixel " << px << "," << py);
        // Tells whether window position d, relative to the area, uses source pixel p on one axis.
        // A neighbour counts even if its weight is 0. At scale 0.8, pixel 1 is read by positions 0
        // and 1.
        auto reads = [&](int d, int p, int source, int scaled) {
            if (whole)
                return d / (scaled / source) == p;
            const Tap t = tapOf(d, source, scaled);
            return t.first == p || (t.first + 1 == p && t.first + 1 < source);
        };
        // The ranges start inverted, so the first position found sets both ends.
        int x1 = a.w, x2 = -1, y1 = a.h, y2 = -1;
        for (int d = 0; d < a.w; ++d)
            if (reads(d, px, W, a.w))
                x1 = std::min(x1, d), x2 = std::max(x2, d);
        for (int d = 0; d < a.h; ++d)
            if (reads(d, py, H, a.h))
                y1 = std::min(y1, d), y2 = std::max(y2, d);
        const SDL_Rect got =
            presenter.windowRectOf({static_cast<Sint16>(px), static_cast<Sint16>(py), 1, 1});
        // The ranges were measured from the area's corner, while the rectangle is in window
        // coordinates, hence the added offset.
        EXPECT_EQ(got.x, a.x + x1);
        EXPECT_EQ(got.y, a.y + y1);
        EXPECT_EQ(got.w, x2 - x1 + 1);
        EXPECT_EQ(got.h, y2 - y1 + 1);
        if (whole) {
            EXPECT_EQ(got.w, a.w / W);
            EXPECT_EQ(got.h, a.h / H);
        }
        // Presenting it touches nothing outside that rectangle.
        SDL_FillRect(window.get(), nullptr, 0x123456);
        // Flipping all 24 colour bits guarantees that the field pixel really changes.
        at(field.get(), px, py) ^= 0xFFFFFF;
        const SDL_Rect one = {static_cast<Sint16>(px), static_cast<Sint16>(py), 1, 1};
        presenter.present(1, &one);
        for (int y = 0; y < wh; ++y)
            for (int x = 0; x < ww; ++x)
                if (x < got.x || x >= got.x + got.w || y < got.y || y >= got.y + got.h) {
                    // Compared without a mask, since an untouched pixel still holds the exact fill
                    // value.
                    ASSERT_EQ(at(window.get(), x, y), 0x123456u) << x << "," << y;
                }
        // The fill wiped the earlier picture, so every pixel inside must have been drawn anew by
        // this one call.
        for (int y = got.y; y < got.y + got.h; ++y)
            for (int x = got.x; x < got.x + got.w; ++x)
                ASSERT_EQ(at(window.get(), x, y) & 0xFFFFFF,
                          reference(field.get(), a.w, a.h, x - a.x, y - a.y))
                    << x << "," << y;
    }
}

TEST_P(PresenterScale, PointerPositionsMapBackToThePlayfield) {
    const SDL_Rect a = presenter.area();
    struct Case {
        int x, y, wantX, wantY;
    } cases[] = {
        {a.x, a.y, 0, 0},
        {a.x + a.w - 1, a.y + a.h - 1, W - 1, H - 1},
        {a.x + a.w / 2, a.y + a.h / 2, W / 2, H / 2},
        {0, 0, 0, 0}, // on a bar: the nearest edge
        {ww - 1, wh - 1, W - 1, H - 1},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        // The arguments are overwritten with the result, so copies go in and the case keeps its
        // window position for the message.
        presenter.toPlayfield(x, y);
        // One pixel of tolerance covers rounding: at scale 0.8, window column 879 is 1098.75 in
        // the playfield.
        EXPECT_NEAR(x, c.wantX, 1) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.wantY, 1) << c.x << "," << c.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PresenterScale,
                         ::testing::Values(std::tuple{880, 600}, std::tuple{1100, 750},
                                           std::tuple{1584, 1080}, std::tuple{2200, 1500},
                                           std::tuple{1920, 1080}, std::tuple{1000, 1000},
                                           std::tuple{3840, 2160}, std::tuple{3300, 2250},
                                           std::tuple{4400, 3000}),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) + "x" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The smaller of the two axis ratios decides. For 1920 x 1080 that is 1080 / 750 = 1.44, giving
// 1584 columns and bars of (1920 - 1584) / 2 = 168. For 1000 x 1000 the height is 681.8, rounded
// to 682, with 159 rows above.
TEST(PresenterLayout, AreaIsCentredAtTheFittingScale) {
    struct Case {
        int ww, wh;
        SDL_Rect area;
    } cases[] = {
        {1100, 750, {0, 0, 1100, 750}},     {2200, 1500, {0, 0, 2200, 1500}},
        {1920, 1080, {168, 0, 1584, 1080}}, {880, 600, {0, 0, 880, 600}},
        {1000, 1000, {0, 159, 1000, 682}},  {3840, 2160, {336, 0, 3168, 2160}},
    };
    Surface field = make(W, H);
    for (const Case& c : cases) {
        Surface window = make(c.ww, c.wh);
        Presenter presenter(W, H);
        presenter.attach(field.get(), window.get());
        const SDL_Rect a = presenter.area();
        // SDL_Rect has no comparison operator, so the four fields are compared as tuples.
        EXPECT_EQ(std::tuple(a.x, a.y, a.w, a.h),
                  std::tuple(c.area.x, c.area.y, c.area.w, c.area.h))
            << c.ww << "x" << c.wh;
    }
}

TEST(ScreenAreaFit, WindowOpensAtTheLargestScaleThatFits) {
    struct Case {
        int w, h;
        bool managed;
        int wantW, wantH;
    } cases[] = {
        {1280, 1024, false, 1100, 750},
        {1920, 1080, false, 1100, 750},
        {3840, 2160, false, 2200, 1500},
        {1024, 600, false, 833, 568},
        // A laptop with a panel: 741 rows of work area, a title bar.
        {1366, 741, true, 1028, 701},
        {1920, 1050, true, 1100, 750},
        {3840, 2130, true, 2200, 1500},
        {2200, 1500, false, 1100, 750},
        {2208, 1540, true, 2200, 1500},
        // A desktop larger than any window SDL can make: the largest scale
        // within its bound (14 x 1100 = 15400 wide).
        {20000, 15000, true, 15400, 10500},
        {32767, 32767, false, 15400, 10500},
    };
    for (const Case& c : cases) {
        ScreenArea area;
        area.width = c.w;
        area.height = c.h;
        area.managed = c.managed;
        int w = 0, h = 0;
        area.windowSize(W, H, w, h);
        EXPECT_EQ(std::tuple(w, h), std::tuple(c.wantW, c.wantH)) << c.w << "x" << c.h;
        EXPECT_LE(w, c.w);
        EXPECT_LE(h, c.h);
        EXPECT_LE(w, Presenter::maxSide);
        EXPECT_LE(h, Presenter::maxSide);
    }
}

} // namespace
