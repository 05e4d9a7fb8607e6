// The engine's font cache and text drawing.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <memory>
#include <string>

#include "BaseEngine.h"
#include "EngineProbe.h"
#include "FontManager.h"
#include "Harness.h"

namespace {

// Checks that fonts are cached by path and size, and that drawn text has the right pixels. The
// first tests drive a FontManager alone; the Text tests draw through a started engine, mostly onto
// a 200 by 80 surface of their own. Printed output serves as the log: a request that cannot open
// its font prints a failure line, and destroying the manager prints a line for each open font, so
// tests capture stdout around both. GoogleTest allows one stdout capture at a time, so each must
// be read before the next begins.
const char* const fontPath = "../resources/NotoSans-Regular.ttf";

std::string repeat(const std::string& line, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += line;
    return s;
}

class FontCache : public ::testing::Test {
  protected:
    // Runs once, before the first test of the suite. TTF_Init counts its calls, so the check keeps
    // an already initialised library from being counted twice.
    static void SetUpTestSuite() {
        harness::initVideo();
        if (!TTF_WasInit())
            TTF_Init();
    }
};

TEST_F(FontCache, SamePathAndSizeGiveTheSameFont) {
    auto fonts = std::make_unique<FontManager>();
    // With nothing pending yet, this call just makes the manager open fonts at once. Without it
    // both requests below would be put aside and print a failure line.
    fonts->openPendingFonts();
    testing::internal::CaptureStdout();
    Font* small = fonts->getFont(fontPath, 20);
    Font* large = fonts->getFont(fontPath, 28);
    // The third request matches the first in path and size, so it returns the same pointer and the
    // count stays at 2.
    EXPECT_EQ(fonts->getFont(fontPath, 20), small);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(small, large);
    EXPECT_EQ(fonts->fontCount(), 2);
    EXPECT_NE(small->handle, nullptr);
    EXPECT_EQ(small->pointSize, 20);
    EXPECT_EQ(small->path, fontPath);

    testing::internal::CaptureStdout();
    // The manager owns its fonts and frees them in request order, 20 before 28. The capture has to
    // start before this line to see the report.
    fonts.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("Free font: 20 point ") +
                                                          fontPath + "\nFree font: 28 point " +
                                                          fontPath + "\n");
}

// Sizes of one file read it once, put aside or not; each is its own face
// over the shared bytes.
TEST_F(FontCache, SizesOfOneFileShareItsBytes) {
    auto fonts = std::make_unique<FontManager>();
    testing::internal::CaptureStdout();
    // One font is asked for before the manager opens fonts and one after, so both routes to the
    // file's bytes are covered. The single failure line expected below belongs to this early
    // request.
    Font* pending = fonts->getFont(fontPath, 20);
    fonts->openPendingFonts();
    Font* later = fonts->getFont(fontPath, 40);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Font loading failed.\n");
    ASSERT_NE(pending->handle, nullptr);
    ASSERT_NE(later->handle, nullptr);
    // Checked before the comparison, because two null pointers would also be equal.
    EXPECT_NE(pending->data, nullptr);
    EXPECT_EQ(pending->data, later->data);
    int small = 0, large = 0, h = 0;
    ASSERT_EQ(TTF_SizeText(pending->handle, "FATHOMDRIFT", &small, &h), 0);
    ASSERT_EQ(TTF_SizeText(later->handle, "FATHOMDRIFT", &large, &h), 0);
    // 40 points is twice 20, so the text should be about twice as wide; asking for more than one
    // and a half times leaves room for rounding of glyph widths. If small were 100, large would
    // have to exceed 150. One face used for both sizes would fail here.
    EXPECT_GT(large, small * 3 / 2);
    testing::internal::CaptureStdout();
    fonts.reset();
    testing::internal::GetCapturedStdout();
}

TEST_F(FontCache, PathsDifferingInCaseAreDifferentFonts) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so on Windows the rest is compiled but not run.
    GTEST_SKIP() << "Windows' file names are not case-sensitive: both name one file";
#endif
    auto fonts = std::make_unique<FontManager>();
    fonts->openPendingFonts();
    testing::internal::CaptureStdout();
    Font* exact = fonts->getFont(fontPath, 20);
    // No file has this spelling where case matters, so the open fails, yet the request still gets
    // an entry of its own with a null handle.
    Font* lower = fonts->getFont("../resources/notosans-regular.ttf", 20);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Font loading failed.\n");
    EXPECT_NE(exact, lower);
    EXPECT_EQ(lower->handle, nullptr);
    testing::internal::CaptureStdout();
    fonts.reset();
    // Only the entry with an open handle is reported as freed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Free font: 20 point ") + fontPath + "\n");
}

// Fonts asked for before TrueType is ready are put aside (and reported),
// then opened quietly; the array grows by ten at a time and keeps its order.
TEST_F(FontCache, PendingFontsOpenLaterAndTheArrayGrowsByTen) {
    auto fonts = std::make_unique<FontManager>();
    EXPECT_EQ(fonts->fontCapacity(), 20);
    testing::internal::CaptureStdout();
    Font* first = fonts->getFont(fontPath, 8);
    // Sizes 9 to 27 add 19 fonts to the first, which makes 20 and exactly fills the starting
    // capacity. The next request, size 28, is the 21st and forces the growth to 30.
    for (int size = 9; size < 8 + 20; ++size)
        fonts->getFont(fontPath, size);
    EXPECT_EQ(fonts->fontCapacity(), 20);
    fonts->getFont(fontPath, 28);
    EXPECT_EQ(fonts->fontCount(), 21);
    EXPECT_EQ(fonts->fontCapacity(), 30);
    // Sizes 29 to 37 are nine more, filling the 30 places; size 38 is then the 31st and grows the
    // array to 40.
    for (int size = 29; size < 8 + 30; ++size)
        fonts->getFont(fontPath, size);
    EXPECT_EQ(fonts->fontCapacity(), 30);
    fonts->getFont(fontPath, 38);
    EXPECT_EQ(fonts->fontCount(), 31);
    EXPECT_EQ(fonts->fontCapacity(), 40);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), repeat("Font loading failed.\n", 31));

    // The pointer handed out before two growths is still the one found, so callers may keep a
    // Font* while the array grows.
    EXPECT_EQ(fonts->getFont(fontPath, 8), first);
    // Entry i holds size 8 + i, from 8 at index 0 to 38 at index 30.
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(fonts->fontEntry(i)->pointSize, 8 + i);
        EXPECT_EQ(fonts->fontEntry(i)->handle, nullptr);
    }

    testing::internal::CaptureStdout();
    fonts->openPendingFonts();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (int i = 0; i < 31; ++i)
        EXPECT_NE(fonts->fontEntry(i)->handle, nullptr) << i;

    std::string expected;
    for (int size = 8; size < 39; ++size)
        expected += "Free font: " + std::to_string(size) + " point " + fontPath + "\n";
    testing::internal::CaptureStdout();
    fonts.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST_F(FontCache, AMissingFontIsReportedOnceAndNeverFreed) {
    auto fonts = std::make_unique<FontManager>();
    fonts->openPendingFonts();
    testing::internal::CaptureStdout();
    Font* missing = fonts->getFont("../resources/NoSuchFont.ttf", 20);
    // The failed font stays in the cache with a null handle. The second request finds that entry
    // instead of trying the file again, which is why one failure line is expected and the count is
    // 1.
    EXPECT_EQ(fonts->getFont("../resources/NoSuchFont.ttf", 20), missing);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Font loading failed.\n");
    EXPECT_EQ(missing->handle, nullptr);
    EXPECT_EQ(fonts->fontCount(), 1);

    testing::internal::CaptureStdout();
    fonts.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// ---- Text drawing through a started engine ----

class Text : public ::testing::Test {
  protected:
    // The capture begins before the engine exists and lasts until TearDown, so tests of this
    // fixture must not start one themselves. A failed ASSERT here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        harness::initVideo();
        harness::useControlledClock();
        harness::drainEvents();
        testing::internal::CaptureStdout();
        engine = std::make_unique<BaseEngine>(10);
        // Asked for before start: put aside, then opened by start.
        early = engine->getFonts().getFont(fontPath, 30);
        ASSERT_EQ(early->handle, nullptr);
        ASSERT_EQ(engine->start("Text test", 200, 80, fontPath, 20), 0);
        target = harness::makeSurface(200, 80);
        SDL_FillRect(target, nullptr, 0);
    }
    // The engine is destroyed before the capture is read, so the lines about freed fonts are
    // swallowed too.
    void TearDown() override {
        SDL_FreeSurface(target);
        engine->shutDown();
        engine.reset();
        testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<BaseEngine> engine;
    // Owned by the engine's font manager; tests must not free it.
    Font* early = nullptr;
    // Null until SetUp makes it, and SDL_FreeSurface accepts null, so TearDown can free it even
    // when SetUp stopped early.
    SDL_Surface* target = nullptr;
};

TEST_F(Text, FontsAskedForBeforeStartAreOpenedByStart) {
    EXPECT_NE(early->handle, nullptr);
    ASSERT_NE(engine->getDefaultFont(), nullptr);
    EXPECT_NE(engine->getDefaultFont()->handle, nullptr);
    EXPECT_EQ(engine->getDefaultFont()->pointSize, 20);
    // The default font lives in the same cache, so asking for its path and size returns it rather
    // than a second copy.
    EXPECT_EQ(engine->getFonts().getFont(fontPath, 20), engine->getDefaultFont());
}

TEST_F(Text, ColourChannelsComeFromTheColourValue) {
    CLASSIC_SDL_ONLY("its blend rounding of a text's edge pixels");
    const Uint32 colours[] = {0x3990C6, 0x102030, 0xFFFFFF, 0xC60039};
    for (Uint32 colour : colours) {
        SDL_FillRect(target, nullptr, 0);
        engine->drawText(2, 2, "HIH", colour, early, target);
        // The stems of H and I are solid: there the text shows its colour.
        EXPECT_GT(harness::countPixels(target, colour), 20) << std::hex << colour;
        // Blending over black can only darken the colour, so no channel may exceed its own. For
        // 0x3990C6 a half-covered edge pixel is about 0x1C4863. With red and blue swapped, a solid
        // pixel would carry 0xC6 in red, above the limit of 0x39.
        for (int y = 0; y < target->h; ++y)
            for (int x = 0; x < target->w; ++x) {
                Uint32 p = harness::pixel(target, x, y);
                ASSERT_LE(p & 0xFF, colour & 0xFF);
                ASSERT_LE((p >> 8) & 0xFF, (colour >> 8) & 0xFF);
                ASSERT_LE((p >> 16) & 0xFF, (colour >> 16) & 0xFF);
            }
    }
}

TEST_F(Text, TextSitsAtItsTopLeftCorner) {
    // A null font stands for the default one, here 20 points.
    engine->drawText(100, 40, "H", 0xFFFFFF, nullptr, target);
    // Both start beyond the 200 by 80 surface, so if nothing is drawn the upper limits below fail.
    int minX = 1000, minY = 1000;
    for (int y = 0; y < target->h; ++y)
        for (int x = 0; x < target->w; ++x)
            if (harness::pixel(target, x, y) != 0) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
            }
    EXPECT_GE(minX, 100);
    // The ranges allow for the gap left of the letter and the space above a capital within the
    // line.
    EXPECT_LT(minX, 110);
    EXPECT_GE(minY, 40);
    EXPECT_LT(minY, 60);
}

// Texts are kept rendered for the next pass; a text drawn from the cache,
// after others, after more than the cache holds, or in another colour or
// font, is what SDL_ttf renders for it then and there.
TEST_F(Text, ARenderedTextKeptForLaterDrawsTheSamePixels) {
    Font* big = engine->getFonts().getFont(fontPath, 30);
    ASSERT_NE(big->handle, nullptr);
    // The reference: SDL_ttf renders the text without the engine, onto a fresh black surface of
    // the target's size and at the same place, so equal checksums mean equal pixels.
    auto direct = [&](const char* text, Uint32 colour, Font* font) {
        SDL_Surface* s = harness::makeSurface(200, 80);
        SDL_FillRect(s, nullptr, 0);
        // Each cast keeps the low byte: 0x3990C6 shifted right by 8 is 0x3990, which leaves 0x90
        // for green.
        SDL_Color c{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                    static_cast<Uint8>(colour), 0};
        SDL_Surface* t = TTF_RenderText_Blended(font->handle, text, c);
        SDL_Rect at{3, 4, 0, 0};
        SDL_BlitSurface(t, nullptr, s, &at);
        SDL_FreeSurface(t);
        const unsigned long long sum = harness::checksum(s);
        SDL_FreeSurface(s);
        return sum;
    };
    auto drawn = [&](const char* text, Uint32 colour, Font* font) {
        SDL_FillRect(target, nullptr, 0);
        engine->drawText(3, 4, text, colour, font, target);
        return harness::checksum(target);
    };
    // The second row repeats the first, so it can come from the cache. Later rows change the
    // colour and the words, and the last returns to the first text.
    const struct {
        const char* text;
        Uint32 colour;
        Font* font;
    } draws[] = {{"Points: 7", 0xEEEEEE, early}, {"Points: 7", 0xEEEEEE, early},
                 {"Points: 7", 0x3990C6, early}, {"Points: 7", 0xEEEEEE, big},
                 {"Points: 8", 0xEEEEEE, early}, {"Points: 7", 0xEEEEEE, early}};
    for (const auto& d : draws)
        EXPECT_EQ(drawn(d.text, d.colour, d.font), direct(d.text, d.colour, d.font))
            << d.text << " " << std::hex << d.colour;
    // More texts than the cache keeps, then the first again.
    for (int i = 0; i < 40; ++i) {
        const std::string text = "Distance: " + std::to_string(i) + "m";
        EXPECT_EQ(drawn(text.c_str(), 0xEEEEEE, early), direct(text.c_str(), 0xEEEEEE, early));
    }
    EXPECT_EQ(drawn("Distance: 0m", 0xEEEEEE, early), direct("Distance: 0m", 0xEEEEEE, early));
}

TEST_F(Text, DefaultsAreTheDefaultFontAndTheScreen) {
    CLASSIC_SDL_ONLY("its blend rounding of a text's edge pixels");
    engine->drawText(5, 5, "Fathom", 0xFFFFFF, engine->getDefaultFont(), target);
    // The checksums cover whole surfaces, so the screen must start as black as the target.
    SDL_FillRect(engine->getScreen(), nullptr, 0);
    engine->drawText(5, 5, "Fathom", 0xFFFFFF);
    // Guards the comparison below, which two blank surfaces would also pass.
    EXPECT_GT(harness::countPixels(target, 0xFFFFFF), 0);
    EXPECT_EQ(harness::checksum(engine->getScreen()), harness::checksum(target));
}

TEST_F(Text, NothingIsDrawnWithoutAnOpenFontOrText) {
    Font* missing = engine->getFonts().getFont("../resources/NoSuchFont.ttf", 20);
    // A font that failed to open draws nothing; the default font does not step in for it.
    engine->drawText(5, 5, "Fathom", 0xFFFFFF, missing, target);
    engine->drawText(5, 5, "", 0xFFFFFF, nullptr, target);
    // Leaves a null font argument with nothing to fall back on. Only the engine's pointer is
    // cleared; the manager still owns the font.
    inside(*engine).defaultFont = nullptr;
    engine->drawText(5, 5, "Fathom", 0xFFFFFF, nullptr, target);
    EXPECT_EQ(harness::countPixels(target, 0), 200 * 80);
}

// While render holds the screen locked, text drawing releases it around the
// blit (a locked surface refuses blits) and takes it again, whatever the
// target is.
TEST_F(Text, ALockedScreenIsReleasedAroundTheTextBlit) {
    CLASSIC_SDL_ONLY("its lock counts of a software screen");
    SDL_Surface* lockable = harness::makeSurface(200, 80);
    // This flag makes SDL_MUSTLOCK true for a surface in plain memory.
    lockable->flags |= SDL_ASYNCBLIT;
    SDL_FillRect(lockable, nullptr, 0);
    SDL_Surface* realScreen = engine->getScreen();
    inside(*engine).screen = lockable;
    ASSERT_EQ(SDL_LockSurface(lockable), 0);
    inside(*engine).screenLocked = true;

    engine->drawText(5, 5, "Fathom", 0xFFFFFF);
    // Exactly one lock must remain: 0 would mean it was not taken again, 2 that it was taken
    // without being released.
    EXPECT_EQ(lockable->locked, 1);
    EXPECT_GT(harness::countPixels(lockable, 0xFFFFFF), 0);

    engine->drawText(5, 5, "Fathom", 0xFFFFFF, nullptr, target);
    EXPECT_EQ(lockable->locked, 1);
    EXPECT_GT(harness::countPixels(target, 0xFFFFFF), 0);

    SDL_UnlockSurface(lockable);
    inside(*engine).screenLocked = false;
    inside(*engine).screen = realScreen;
    SDL_FreeSurface(lockable);
}

TEST(TextTeardown, TheEngineFreesItsFontsInRequestOrder) {
    harness::initVideo();
    harness::drainEvents();
    testing::internal::CaptureStdout();
    {
        BaseEngine engine(10);
        ASSERT_EQ(engine.start("Teardown test", 50, 50, fontPath, 20), 0);
        engine.getFonts().getFont(fontPath, 12);
        // Gives the one failure line, printed before any font is freed, and no line at teardown.
        // The default font comes first there because start asked for it first.
        engine.getFonts().getFont("../resources/NoSuchFont.ttf", 14);
        engine.shutDown();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Font loading failed.\nFree font: 20 point ") + fontPath +
                  "\nFree font: 12 point " + fontPath + "\n");
}

TEST(TextTeardown, AnEmptyFontPathOpensNoDefaultFont) {
    harness::initVideo();
    harness::drainEvents();
    testing::internal::CaptureStdout();
    {
        BaseEngine engine(10);
        ASSERT_EQ(engine.start("No font", 50, 50, "", 20), 0);
        EXPECT_EQ(engine.getDefaultFont(), nullptr);
        EXPECT_EQ(engine.getFonts().fontCount(), 0);
        SDL_FillRect(engine.getScreen(), nullptr, 0);
        // With no default font to fall back on, all 2500 pixels must stay black.
        engine.drawText(0, 0, "Fathom", 0xFFFFFF);
        EXPECT_EQ(harness::countPixels(engine.getScreen(), 0), 50 * 50);
        engine.shutDown();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
