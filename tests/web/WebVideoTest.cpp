// The page's surfaces against the real SDL 1.2: the same operations on the
// same pixels, natively, must leave the same bytes and the same rectangles.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "WebVideo.h"

namespace {

// Where each channel sits in a 32-bit pixel. A zero alpha mask means the surface has no alpha
// channel, and the blit test branches on that. The name labels failures.
struct Layout {
    const char* name;
    Uint32 r, g, b, a;
};

// The layout names read from the top byte of the pixel word down, with x for a byte that belongs
// to no channel: in xrgb, red fills bits 16 to 23 and blue the lowest eight.
const Layout kScreen = {"xrgb", 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};
const Layout kText = {"argb", 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
const Layout kPicture = {"abgr", 0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u};
const Layout kBgrx = {"xbgr", 0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0};

// Surfaces for both sides of a blit or fill come from SDL itself, so a difference afterwards stems
// from the operation and not from how the surface was made. The caller frees the result.
SDL_Surface* make(const Layout& l, int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, l.r, l.g, l.b, l.a);
}

// Every alpha value appears, with 0 and 255 often, as in pictures and text.
void scribble(SDL_Surface* s, Uint32 seed) {
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // A linear congruential step whose unsigned arithmetic wraps at 32 bits. The same seed
            // and size give the same pixels on each call, which is what makes two surfaces twins.
            seed = seed * 1103515245u + 12345u;
            // Folds the high bits onto the low ones, since the low bits of such a sequence repeat
            // after few steps.
            Uint32 v = seed ^ (seed >> 13);
            // The top byte modulo 3 picks clear, opaque or a value taken from the position: at x
            // 10 and y 3 the last choice gives 73. This byte is written even where the layout has
            // no alpha, so blits also meet noise in the unused byte.
            Uint32 alpha = (v >> 24) % 3 == 0 ? 0 : (v >> 24) % 3 == 1 ? 255 : (x * 7 + y) & 255;
            // The pitch counts bytes, so the row is found on a byte pointer before the column is
            // added in whole pixels.
            Uint32* p =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
            *p = (v & 0x00FFFFFFu) | (alpha << 24);
        }
}

// Collects visible pixels row by row and leaves out any padding at the row ends. Whole words are
// taken, so a difference in an unused top byte counts too.
std::vector<Uint32> bytesOf(SDL_Surface* s) {
    std::vector<Uint32> out;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            out.push_back(
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x]);
    return out;
}

// Index and values of the first differing pixel, for a readable failure.
std::string firstDifference(const std::vector<Uint32>& a, const std::vector<Uint32>& b, int w) {
    // Both vectors must have the same length, since the loop runs over the first and indexes the
    // second as well.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            // Turns the index back into a position: with a width of 41, index 85 is column 3 of
            // row 2.
            char text[96];
            std::snprintf(text, sizeof text, "at (%d, %d): SDL %08X, page %08X", int(i % w),
                          int(i / w), a[i], b[i]);
            return text;
        }
    return "";
}

// One blit to run on both sides. The flags decide which other fields count: alpha is read only
// with surfaceAlpha, from only with sourceRect and clipRect only with clip.
struct BlitCase {
    const char* what;
    Layout source;
    Layout target;
    bool surfaceAlpha;
    Uint8 alpha;
    bool key;
    bool sourceRect;
    SDL_Rect from;
    // Only the position steers the blit. SDL writes the size really drawn into w and h, so many
    // cases start them at 0.
    SDL_Rect at;
    bool clip;
    SDL_Rect clipRect;
};

class BlitAgainstSdl : public ::testing::TestWithParam<BlitCase> {};

// Runs each case twice on twin surfaces, once through SDL and once through WebVideo, then compares
// the return value, the rectangle written back and every target pixel. Source settings and
// clipping have to be in place before the blit.
TEST_P(BlitAgainstSdl, SameBytesAndRectangles) {
    // sdl12-compat over SDL2 is 1.2.50 and later.
    if (SDL_Linked_Version()->patch >= 50)
        GTEST_SKIP() << "needs the classic SDL 1.2.15 (this is sdl12-compat): compares the page's "
                        "blits with its own bytes";
    const BlitCase& c = GetParam();
    // The source is smaller than the target, so a whole copy can fit: placed at (2, 3), it ends
    // before column 39 and row 26 of the 41 by 29 target.
    const int sw = 37, sh = 23, tw = 41, th = 29;
    SDL_Surface* srcSdl = make(c.source, sw, sh);
    SDL_Surface* srcWeb = make(c.source, sw, sh);
    SDL_Surface* dstSdl = make(c.target, tw, th);
    SDL_Surface* dstWeb = make(c.target, tw, th);
    ASSERT_TRUE(srcSdl && srcWeb && dstSdl && dstWeb);
    // Twins share a seed, while sources and targets use different ones, so a pixel wrongly drawn
    // or wrongly left alone is likely to show.
    scribble(srcSdl, 7);
    scribble(srcWeb, 7);
    scribble(dstSdl, 99);
    scribble(dstWeb, 99);
    // Pictures and text come with alpha blending on; the flags are set as
    // the game sets them.
    if (c.surfaceAlpha) {
        SDL_SetAlpha(srcSdl, SDL_SRCALPHA, c.alpha);
        WebVideo::setAlpha(srcWeb, SDL_SRCALPHA, c.alpha);
    } else if (!c.source.a) {
        // Switches blending off for sources without an alpha channel. Sources that have one take
        // neither branch and keep the blending they were created with.
        SDL_SetAlpha(srcSdl, 0, 255);
        WebVideo::setAlpha(srcWeb, 0, 255);
    }
    if (c.key) {
        // Read from one twin but valid for both, because they hold the same pixels at this point.
        Uint32 key = reinterpret_cast<Uint32*>(srcSdl->pixels)[3];
        // Some more pixels of that colour, so the key has work to do.
        for (int i = 0; i < sw * sh; i += 5) {
            // Plain indexing across rows works because a row of 37 four-byte pixels is 148 bytes
            // and needs no padding. The whole word is copied, top byte included, so these pixels
            // equal the key in every bit.
            reinterpret_cast<Uint32*>(srcSdl->pixels)[i] = key;
            reinterpret_cast<Uint32*>(srcWeb->pixels)[i] = key;
        }
        SDL_SetColorKey(srcSdl, SDL_SRCCOLORKEY, key);
        WebVideo::setColorKey(srcWeb, SDL_SRCCOLORKEY, key);
    }
    if (c.clip) {
        SDL_Rect a = c.clipRect, b = c.clipRect;
        // SDL cuts the clip rectangle down to the surface: {-5, 20, 100, 100} on the 41 by 29
        // target becomes {0, 20, 41, 9}. The stored rectangles are compared as well as the return
        // values.
        EXPECT_EQ(SDL_SetClipRect(dstSdl, &a), WebVideo::setClipRect(dstWeb, &b));
        EXPECT_EQ(dstSdl->clip_rect.x, dstWeb->clip_rect.x);
        EXPECT_EQ(dstSdl->clip_rect.w, dstWeb->clip_rect.w);
        EXPECT_EQ(dstSdl->clip_rect.y, dstWeb->clip_rect.y);
        EXPECT_EQ(dstSdl->clip_rect.h, dstWeb->clip_rect.h);
    }
    // Each side needs its own copies, because a blit writes the clipped result into the target
    // rectangle; a shared one would hand the first result to the second blit.
    SDL_Rect fromSdl = c.from, fromWeb = c.from, atSdl = c.at, atWeb = c.at;
    int rSdl = SDL_BlitSurface(srcSdl, c.sourceRect ? &fromSdl : nullptr, dstSdl, &atSdl);
    int rWeb = WebVideo::blit(srcWeb, c.sourceRect ? &fromWeb : nullptr, dstWeb, &atWeb);
    EXPECT_EQ(rSdl, rWeb);
    // With the source placed at (-10, -7), 27 by 16 pixels remain at (0, 0). When nothing is left
    // to draw, as at x 50, SDL reports a width and height of 0.
    EXPECT_EQ(atSdl.x, atWeb.x);
    EXPECT_EQ(atSdl.y, atWeb.y);
    EXPECT_EQ(atSdl.w, atWeb.w);
    EXPECT_EQ(atSdl.h, atWeb.h);
    std::vector<Uint32> a = bytesOf(dstSdl), b = bytesOf(dstWeb);
    // Comparing to a bool keeps a failure down to one pixel instead of a dump of 1189 values; the
    // message is built only when the check fails.
    EXPECT_TRUE(a == b) << c.what << ": " << firstDifference(a, b, tw);
    SDL_FreeSurface(srcSdl);
    SDL_FreeSurface(srcWeb);
    SDL_FreeSurface(dstSdl);
    SDL_FreeSurface(dstWeb);
}

// Fills the rectangle fields that a case's flags leave unread.
const SDL_Rect kNone = {0, 0, 0, 0};

// The values follow the field order of BlitCase, so a new field in the middle shifts the meaning
// of every case. Each entry becomes a test of its own, named after its label.
INSTANTIATE_TEST_SUITE_P(
    GameBlits, BlitAgainstSdl,
    ::testing::Values(
        // The background copied onto the screen, whole and in pieces.
        BlitCase{
            "copy", kScreen, kScreen, false, 255, false, false, kNone, {2, 3, 0, 0}, false, kNone},
        BlitCase{"copy part",
                 kScreen,
                 kScreen,
                 false,
                 255,
                 false,
                 true,
                 {5, 4, 20, 10},
                 {7, 1, 20, 10},
                 false,
                 kNone},
        // Text and terrain: per-pixel alpha in the screen's colour order.
        BlitCase{
            "text", kText, kScreen, false, 255, false, false, kNone, {3, 2, 0, 0}, false, kNone},
        // Pictures: per-pixel alpha with red and blue swapped.
        BlitCase{"picture",
                 kPicture,
                 kScreen,
                 false,
                 255,
                 false,
                 true,
                 {0, 0, 30, 20},
                 {4, 5, 30, 20},
                 false,
                 kNone},
        // The panels and the status bar band: one alpha for the whole surface.
        BlitCase{"panel 140",
                 kScreen,
                 kScreen,
                 true,
                 140,
                 false,
                 false,
                 kNone,
                 {1, 1, 0, 0},
                 false,
                 kNone},
        BlitCase{"band 128",
                 kScreen,
                 kScreen,
                 true,
                 128,
                 false,
                 false,
                 kNone,
                 {0, 0, 0, 0},
                 false,
                 kNone},
        BlitCase{"surface alpha 255",
                 kScreen,
                 kScreen,
                 true,
                 255,
                 false,
                 false,
                 kNone,
                 {0, 0, 0, 0},
                 false,
                 kNone},
        BlitCase{"surface alpha, other order",
                 kBgrx,
                 kScreen,
                 true,
                 77,
                 false,
                 false,
                 kNone,
                 {0, 0, 0, 0},
                 false,
                 kNone},
        // Colour keys, alone and with surface alpha.
        BlitCase{
            "key", kScreen, kScreen, false, 255, true, false, kNone, {0, 0, 0, 0}, false, kNone},
        BlitCase{"key, other order",
                 kBgrx,
                 kScreen,
                 false,
                 255,
                 true,
                 false,
                 kNone,
                 {0, 0, 0, 0},
                 false,
                 kNone},
        BlitCase{"key and alpha",
                 kScreen,
                 kScreen,
                 true,
                 90,
                 true,
                 false,
                 kNone,
                 {0, 0, 0, 0},
                 false,
                 kNone},
        // Copies between layouts, onto a surface with alpha too.
        BlitCase{"copy, other order",
                 kBgrx,
                 kScreen,
                 false,
                 255,
                 false,
                 false,
                 kNone,
                 {0, 0, 0, 0},
                 false,
                 kNone},
        BlitCase{"copy onto alpha",
                 kScreen,
                 kText,
                 false,
                 255,
                 false,
                 false,
                 kNone,
                 {0, 0, 0, 0},
                 false,
                 kNone},
        BlitCase{"picture onto alpha",
                 kPicture,
                 kText,
                 false,
                 255,
                 false,
                 false,
                 kNone,
                 {0, 0, 0, 0},
                 false,
                 kNone},
        BlitCase{"text onto picture",
                 kText,
                 kPicture,
                 false,
                 255,
                 false,
                 false,
                 kNone,
                 {0, 0, 0, 0},
                 false,
                 kNone},
        // Clipping: off every edge, by the source rectangle and by the clip rectangle.
        BlitCase{"off the top left",
                 kText,
                 kScreen,
                 false,
                 255,
                 false,
                 false,
                 kNone,
                 {-10, -7, 0, 0},
                 false,
                 kNone},
        BlitCase{"off the bottom right",
                 kPicture,
                 kScreen,
                 false,
                 255,
                 false,
                 false,
                 kNone,
                 {30, 20, 0, 0},
                 false,
                 kNone},
        BlitCase{"negative source",
                 kText,
                 kScreen,
                 false,
                 255,
                 false,
                 true,
                 {-4, -6, 20, 20},
                 {5, 5, 20, 20},
                 false,
                 kNone},
        BlitCase{"source past its end",
                 kText,
                 kScreen,
                 false,
                 255,
                 false,
                 true,
                 {30, 15, 20, 20},
                 {0, 0, 20, 20},
                 false,
                 kNone},
        BlitCase{"clip rectangle",
                 kText,
                 kScreen,
                 false,
                 255,
                 false,
                 false,
                 kNone,
                 {0, 0, 0, 0},
                 true,
                 {6, 4, 15, 9}},
        BlitCase{"clip rectangle off the surface",
                 kPicture,
                 kScreen,
                 false,
                 255,
                 false,
                 false,
                 kNone,
                 {-3, -3, 0, 0},
                 true,
                 {-5, 20, 100, 100}},
        BlitCase{"nothing left",
                 kText,
                 kScreen,
                 false,
                 255,
                 false,
                 false,
                 kNone,
                 {50, 0, 0, 0},
                 false,
                 kNone}),
    [](const ::testing::TestParamInfo<BlitCase>& info) {
        // Test names may hold only letters, digits and underscores, so "key, other order" becomes
        // key__other_order. Names must also be unique: labels that differ only in punctuation
        // would collide.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Compares three things in turn: fills with and without clipping, the format and colour mapping of
// newly created surfaces, and the layout chosen when no masks are given.
TEST(WebVideo, FillsClipsAndMapsAsSdl) {
    struct Fill {
        // Passes a null rectangle, which fills the whole clip area; rect is then not used for the
        // fill.
        bool whole;
        SDL_Rect rect;
        bool clip;
        SDL_Rect clipRect;
    };
    // The rectangles lie inside, across and beyond the edges. On the 41 by 29 surface, {-5, -5,
    // 12, 9} leaves 7 by 4 pixels at the origin and {50, 50, 4, 4} leaves none; in the last case
    // the clip leaves 6 by 3 at (4, 1).
    const Fill fills[] = {{true, {0, 0, 0, 0}, false, {0, 0, 0, 0}},
                          {false, {3, 4, 10, 5}, false, {0, 0, 0, 0}},
                          {false, {-5, -5, 12, 9}, false, {0, 0, 0, 0}},
                          {false, {30, 20, 40, 40}, false, {0, 0, 0, 0}},
                          {false, {50, 50, 4, 4}, false, {0, 0, 0, 0}},
                          {true, {0, 0, 0, 0}, true, {2, 2, 5, 5}},
                          {false, {0, 0, 10, 10}, true, {4, 1, 20, 3}}};
    for (const Layout& l : {kScreen, kText}) {
        for (const Fill& f : fills) {
            SDL_Surface* a = make(l, 41, 29);
            SDL_Surface* b = make(l, 41, 29);
            scribble(a, 3);
            scribble(b, 3);
            if (f.clip) {
                SDL_SetClipRect(a, &f.clipRect);
                WebVideo::setClipRect(b, &f.clipRect);
            }
            // SDL writes the clipped rectangle back, so each side gets a fresh copy and the table
            // stays unchanged for the next layout.
            SDL_Rect ra = f.rect, rb = f.rect;
            // Four different bytes in the colour make a swapped or dropped byte visible, the top
            // one included.
            EXPECT_EQ(SDL_FillRect(a, f.whole ? nullptr : &ra, 0x12345678u),
                      WebVideo::fillRect(b, f.whole ? nullptr : &rb, 0x12345678u));
            EXPECT_EQ(ra.x, rb.x);
            EXPECT_EQ(ra.y, rb.y);
            EXPECT_EQ(ra.w, rb.w);
            EXPECT_EQ(ra.h, rb.h);
            std::vector<Uint32> pa = bytesOf(a), pb = bytesOf(b);
            EXPECT_TRUE(pa == pb) << l.name << " fill at " << f.rect.x << "," << f.rect.y << ": "
                                  << firstDifference(pa, pb, 41);
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
        }
    }
    for (const Layout& l : {kScreen, kText, kPicture, kBgrx}) {
        SDL_Surface* a = make(l, 4, 4);
        // Unlike in the fills, the page's side creates this surface itself, so its pitch, flags
        // and format are under test. It also goes back through the page's own free function.
        SDL_Surface* b = WebVideo::createSurface(0, 4, 4, 32, l.r, l.g, l.b, l.a);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->pitch, b->pitch);
        // Only the blending flag has to agree; other flag bits may differ.
        EXPECT_EQ(a->flags & SDL_SRCALPHA, b->flags & SDL_SRCALPHA) << l.name;
        const SDL_PixelFormat* fa = a->format;
        const SDL_PixelFormat* fb = b->format;
        EXPECT_EQ(fa->Rshift, fb->Rshift);
        EXPECT_EQ(fa->Bshift, fb->Bshift);
        EXPECT_EQ(fa->Ashift, fb->Ashift);
        EXPECT_EQ(fa->Aloss, fb->Aloss);
        EXPECT_EQ(fa->alpha, fb->alpha);
        // Each value serves twice: split into four bytes as channel inputs for mapping, then whole
        // as a pixel to take apart.
        for (Uint32 v : {0x00000000u, 0xFFFFFFFFu, 0x80402010u, 0x3990C6u, 0x7F00FF01u}) {
            Uint8 c = static_cast<Uint8>(v), d = static_cast<Uint8>(v >> 8),
                  e = static_cast<Uint8>(v >> 16), g = static_cast<Uint8>(v >> 24);
            // For 0x80402010 the inputs are red 0x10, green 0x20 and blue 0x40. In the argb layout
            // SDL maps them to 0xFF102040, opaque by default, and with the alpha 0x80 given to
            // 0x80102040.
            EXPECT_EQ(SDL_MapRGB(fa, c, d, e), WebVideo::mapRGB(fb, c, d, e)) << l.name;
            EXPECT_EQ(SDL_MapRGBA(fa, c, d, e, g), WebVideo::mapRGBA(fb, c, d, e, g)) << l.name;
            Uint8 r1, g1, b1, a1, r2, g2, b2, a2;
            // For a layout without alpha SDL reports 255, whatever the unused byte holds.
            SDL_GetRGBA(v, fa, &r1, &g1, &b1, &a1);
            WebVideo::getRGBA(v, fb, &r2, &g2, &b2, &a2);
            EXPECT_EQ(r1, r2);
            EXPECT_EQ(g1, g2);
            EXPECT_EQ(b1, b2);
            EXPECT_EQ(a1, a2) << l.name;
        }
        SDL_FreeSurface(a);
        WebVideo::freeSurface(b);
    }
    // A surface made with no masks takes SDL's default layout.
    SDL_Surface* a = SDL_CreateRGBSurface(0, 3, 3, 32, 0, 0, 0, 0);
    SDL_Surface* b = WebVideo::createSurface(0, 3, 3, 32, 0, 0, 0, 0);
    // Compared with what SDL picks at run time, so the test spells out no default layout.
    EXPECT_EQ(a->format->Rmask, b->format->Rmask);
    EXPECT_EQ(a->format->Bmask, b->format->Bmask);
    EXPECT_EQ(a->format->Amask, b->format->Amask);
    SDL_FreeSurface(a);
    WebVideo::freeSurface(b);
}

} // namespace
