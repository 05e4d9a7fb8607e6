// The panels' translucent blit must give SDL's own bytes, top bytes
// included, wherever the panel lands and whatever lies below it.
#include <gtest/gtest.h>

#include <string>

#include "FastBlit.h"
#include "Harness.h"

namespace {

using harness::copyPixels;
using harness::differences;

// With no alpha mask the top byte of a pixel belongs to no channel, so a blit can change it
// without any visible sign. The caller frees the surface.
SDL_Surface* plainSurface(int w, int h) {
    return SDL_CreateRGBSurface(0, w, h, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0);
}

struct Case {
    const char* name;
    int alpha;
    SDL_Rect piece; // w 0: the whole panel
    int x, y;
};

TEST(PanelBlend, EveryPlaceAndAlphaGivesSdlsBytes) {
    CLASSIC_SDL_ONLY("the panel blend's fast path gives its bytes, and SDL2's differ");
    harness::initVideo();
    // With the 71 x 43 panel and the clip set below, "past the left and top" loses 19 columns and
    // 14 rows, while "piece beyond the panel" shrinks from 200 x 200 to the 21 x 23 pixels left
    // after (50, 20).
    const Case cases[] = {
        {"inside", 140, {0, 0, 0, 0}, 40, 30},
        {"odd width, odd place", 140, {3, 1, 13, 9}, 7, 5},
        {"past the left and top", 140, {0, 0, 0, 0}, -17, -11},
        {"past the right and bottom", 140, {0, 0, 0, 0}, 150, 100},
        {"wholly off", 140, {0, 0, 0, 0}, 400, 0},
        {"piece beyond the panel", 140, {50, 20, 200, 200}, 10, 10},
        {"alpha 1", 1, {0, 0, 0, 0}, 5, 5},
        {"alpha 189", 189, {0, 0, 0, 0}, 5, 5},
        {"alpha 254", 254, {0, 0, 0, 0}, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* panel = plainSurface(71, 43);
        SDL_Surface* ours = plainSurface(200, 120);
        SDL_Surface* theirs = plainSurface(200, 120);
        ASSERT_TRUE(panel && ours && theirs);
        harness::scribblePixels(panel, 7u + c.alpha);
        ASSERT_EQ(SDL_SetAlpha(panel, SDL_SRCALPHA, static_cast<Uint8>(c.alpha)), 0);
        // Without this check a blit handed on to SDL would pass every comparison below, as SDL
        // would be compared with itself.
        EXPECT_TRUE(fastBlitOwnPath(panel, ours));
        // A clip rectangle the blit must keep to as well.
        SDL_Rect clip{2, 3, 190, 110};
        SDL_SetClipRect(ours, &clip);
        SDL_SetClipRect(theirs, &clip);
        // The sum is unsigned, so a negative place wraps back to a small seed: 99 with x -17 gives
        // 82.
        harness::scribblePixels(ours, 99u + c.x);
        // Both targets must start from the same bytes, since the blend mixes in what lies below.
        copyPixels(ours, theirs);
        SDL_Rect piece = c.piece;
        SDL_Rect* pieceArg = piece.w ? &piece : nullptr;
        SDL_Rect at{static_cast<Sint16>(c.x), static_cast<Sint16>(c.y), 0, 0};
        const int ourResult = fastBlit(panel, pieceArg, ours, &at);
        const SDL_Rect ourAt = at;
        SDL_Rect theirPiece = c.piece;
        // A blit writes the clipped rectangle back into its destination argument, so SDL needs the
        // starting place again. From (-17, -11) it becomes (2, 3) with size 52 x 29.
        at = SDL_Rect{static_cast<Sint16>(c.x), static_cast<Sint16>(c.y), 0, 0};
        const int theirResult =
            SDL_BlitSurface(panel, piece.w ? &theirPiece : nullptr, theirs, &at);
        EXPECT_EQ(ourResult, theirResult);
        EXPECT_EQ(ourAt.x, at.x);
        EXPECT_EQ(ourAt.y, at.y);
        EXPECT_EQ(ourAt.w, at.w);
        EXPECT_EQ(ourAt.h, at.h);
        EXPECT_EQ(differences(ours, theirs), 0);
        SDL_FreeSurface(panel);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(theirs);
    }
}

// Texts as SDL_ttf renders them (0xAARRGGBB, any alpha): every alpha value,
// at places where the four-pixel blocks fall differently.
TEST(TextBlend, EveryAlphaValueBlendsAsSdlBlendsIt) {
    CLASSIC_SDL_ONLY("the text blend's fast path gives its bytes, and SDL2's differ");
    harness::initVideo();
    SDL_Surface* text =
        SDL_CreateRGBSurface(0, 259, 6, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    ASSERT_TRUE(text);
    harness::scribblePixels(text, 5);
    SDL_Surface* probe = plainSurface(4, 4);
    EXPECT_TRUE(fastBlitOwnPath(text, probe));
    SDL_FreeSurface(probe);
    for (int y = 0; y < text->h; ++y)
        for (int x = 0; x < text->w; ++x) {
            // A row of 259 pixels holds all 256 values. The step of 37 is one more than a multiple
            // of four, so each value moves on one column within a block of four from row to row.
            const Uint32 alpha = static_cast<Uint32>((x + 37 * y) % 256);
            harness::setPixel(text, x, y, (harness::pixel(text, x, y) & 0xFFFFFFu) | (alpha << 24));
        }
    // The text starts at x 1 to 7 and y 0 to 6, which covers every offset within four pixels. At
    // the last two places its bottom rows fall off the 10-row target.
    for (int place = -3; place <= 3; ++place) {
        SCOPED_TRACE(place);
        SDL_Surface* ours = plainSurface(270, 10);
        SDL_Surface* theirs = plainSurface(270, 10);
        ASSERT_TRUE(ours && theirs);
        harness::scribblePixels(ours, 11u + place);
        copyPixels(ours, theirs);
        SDL_Rect at{static_cast<Sint16>(place + 4), static_cast<Sint16>(place + 3), 0, 0};
        fastBlit(text, nullptr, ours, &at);
        at = SDL_Rect{static_cast<Sint16>(place + 4), static_cast<Sint16>(place + 3), 0, 0};
        SDL_BlitSurface(text, nullptr, theirs, &at);
        EXPECT_EQ(differences(ours, theirs), 0);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(theirs);
    }
    SDL_FreeSurface(text);
}

// 0, 128 and 255 take SDL's own routes; a panel with a colour key too.
TEST(PanelBlend, OtherPanelsAreLeftToSdl) {
    harness::initVideo();
    SDL_Surface* panel = plainSurface(8, 8);
    SDL_Surface* target = plainSurface(8, 8);
    ASSERT_TRUE(panel && target);
    for (int alpha : {0, 128, 255}) {
        SDL_SetAlpha(panel, SDL_SRCALPHA, static_cast<Uint8>(alpha));
        EXPECT_FALSE(fastBlitOwnPath(panel, target)) << alpha;
    }
    // The loop leaves alpha at 255, which is refused by itself. Back at 140, which the first test
    // shows taking the fast path, only the colour key can cause the refusal.
    SDL_SetAlpha(panel, SDL_SRCALPHA, 140);
    SDL_SetColorKey(panel, SDL_SRCCOLORKEY, 0);
    EXPECT_FALSE(fastBlitOwnPath(panel, target));
    SDL_FreeSurface(panel);
    SDL_FreeSurface(target);
}

} // namespace
