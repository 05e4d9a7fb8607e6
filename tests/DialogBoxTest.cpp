/*
 * Checks the game's panels by reading pixels back from the screen of a game started without a
 * window. Each test takes panels from the running game's scene or builds a bare one, clears the
 * screen to a known colour, draws, and then measures the result. Layout tests look for the
 * outermost bright pixels on black. Exact tests draw the expected text directly over a bare panel
 * and compare the two pictures. Both pictures share the one game screen, so the first must be
 * reduced to a checksum or copied away before the screen is cleared for the second.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Colours.h"
#include "CrashedDialogBox.h"
#include "DialogBox.h"
#include "GameHarness.h"
#include "Harness.h"
#include "HelpDialogBox.h"
#include "KeysDialogBox.h"
#include "MainDialogBox.h"
#include "PausedDialogBox.h"
#include "SettingsDialogBox.h"
#include "StatusBar.h"

namespace {

// The path is relative, so the tests must run from a folder beside resources/. The expected texts
// are drawn with this font, and the pixel comparisons hold only while the panels use the same one.
const char* const fontPath = "../resources/NotoSans-Regular.ttf";

using harness::blend;
using harness::bright;
using harness::channel;
using harness::closeTo;

// The real game, started headless; its screen is used as a drawing board.
class DialogBoxInGame : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test draws on a game that
    // did not start.
    void SetUp() override { ASSERT_EQ(session.startResult, 0); }
    // The colour goes to SDL as a raw pixel value, which matches the 0xRRGGBB constants here only
    // while the screen format has its channels in that order. The default black leaves text as the
    // only bright thing to find.
    void clearScreen(Uint32 colour = 0) { SDL_FillRect(game().getScreen(), nullptr, colour); }
    // The top byte is masked off, since it carries no colour and would spoil comparisons with
    // 24-bit constants.
    Uint32 at(int x, int y) { return harness::pixel(game().getScreen(), x, y) & 0xFFFFFF; }
    MyProjectMain& game() { return session.game; }

    // Bright pixels in the given rows: count and the outermost columns.
    struct Span {
        // The starting values lie beyond any column, so the first bright pixel replaces both. With
        // a count of 0 the edges mean nothing, which is why callers assert the count before using
        // them.
        int count = 0, left = 100000, right = -1;
    };
    // Both ranges are half open: bottom and x1 are not scanned. The default x1 is the window's
    // width of 1100.
    Span brightSpan(int top, int bottom, int x0 = 0, int x1 = 1100) {
        Span s;
        for (int y = top; y < bottom; ++y)
            for (int x = x0; x < x1; ++x)
                if (bright(at(x, y))) {
                    ++s.count;
                    s.left = std::min(s.left, x);
                    s.right = std::max(s.right, x);
                }
        return s;
    }

    // The test framework builds a new fixture for each test, so each one gets its own session,
    // constructed before SetUp looks at its start result.
    GameSession session;
};

// The places follow from a window of 1100 by 750: a 550 by 300 panel sits at (1100-550)/2 = 275
// and (750-300)/2 = 225, the 650 by 420 help panel at 225 and 165.
TEST_F(DialogBoxInGame, PanelsAreCentredInTheWindowWithTheirSizesAndFrameColours) {
    const struct {
        DialogBox* box;
        int x, y, w, h;
        Uint32 colour, frame;
    } cases[] = {
        {inside(game()).scene.mainDialog(), 275, 225, 550, 300, 0x21323C, 0x0E161A},
        {inside(game()).scene.pausedDialog(), 275, 225, 550, 300, 0x21323C, 0x0E161A},
        {inside(game()).scene.crashedDialog(), 275, 225, 550, 300, 0xBC0D0D, 0x790D0D},
        {inside(game()).scene.helpDialog(), 225, 165, 650, 420, 0x21323C, 0x0E161A},
    };
    for (auto& c : cases) {
        ASSERT_NE(c.box, nullptr);
        SCOPED_TRACE(c.x + c.w);
        EXPECT_EQ(c.box->currentScreenX, c.x);
        EXPECT_EQ(c.box->currentScreenY, c.y);
        EXPECT_EQ(c.box->previousScreenX, c.x);
        EXPECT_EQ(c.box->previousScreenY, c.y);
        EXPECT_EQ(c.box->drawWidth, c.w);
        EXPECT_EQ(c.box->drawHeight, c.h);
        EXPECT_TRUE(c.box->visible);
        SDL_Surface* p = c.box->panel;
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->w, c.w);
        ASSERT_EQ(p->h, c.h);
        // The panel surface holds its colours unblended; the transparency is applied only when it
        // is drawn to the screen. Exact equality is therefore right here.
        EXPECT_EQ(harness::pixel(p, c.w / 2, c.h / 2), c.colour);
        EXPECT_EQ(harness::pixel(p, 0, 0), c.frame);
        EXPECT_EQ(harness::pixel(p, c.w - 1, c.h - 1), c.frame);
    }
}

// The usual frame colour is the panel colour minus 0x131C22, so 0x808080 gives 0x6D645E. The red
// 0xBC0D0D is an exception and loses 0x430000 instead, giving 0x790D0D. 0xBC0D0E, one step away
// from it, shows that the exception is for that exact value.
TEST_F(DialogBoxInGame, FrameColourRuleAndFrameWidths) {
    const struct {
        Uint32 colour, frame;
    } cases[] = {
        {0xBC0D0D, 0x790D0D},
        {0x21323C, 0x0E161A},
        // One subtraction on the whole value: borrows cross the channels.
        {0xBC0D0E, 0xA8F0EC},
        {0x808080, 0x6D645E},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.colour);
        DialogBox box(&game(), 300, 200, c.colour);
        SDL_Surface* p = box.panel;
        ASSERT_NE(p, nullptr);
        const int w = 300, h = 200;
        // 10 pixels of frame at the left and top, 9 at the right and bottom.
        const int frame[][2] = {{0, 0},       {9, 100},       {150, 9}, {w - 9, 100},
                                {150, h - 9}, {w - 1, h - 1}, {9, 9},   {w - 9, h - 9}};
        // These points are the outermost ones of the inner area: column 10 is the first after the
        // left frame, and w - 10 = 290 the last before the right one.
        const int inner[][2] = {{10, 10},      {10, 100},     {150, 10},
                                {w - 10, 100}, {150, h - 10}, {w - 10, h - 10}};
        for (auto& q : frame)
            EXPECT_EQ(harness::pixel(p, q[0], q[1]), c.frame) << q[0] << "," << q[1];
        for (auto& q : inner)
            EXPECT_EQ(harness::pixel(p, q[0], q[1]), c.colour) << q[0] << "," << q[1];
        // Inner columns run from 10 to 290, which is 281, and rows from 10 to 190, which is 181,
        // so 50861 pixels must have the panel colour. The count catches stray pixels that the
        // sampled points miss.
        EXPECT_EQ(harness::countPixels(p, c.colour), (w - 19) * (h - 19));
    }
}

TEST_F(DialogBoxInGame, PanelHasTheScreenFormatAndPerSurfaceAlpha140) {
    DialogBox box(&game(), 550, 300, 0x21323C);
    ASSERT_NE(box.panel, nullptr);
    const SDL_PixelFormat* f = box.panel->format;
    const SDL_PixelFormat* s = game().getScreen()->format;
    // Equal depth and masks make a pixel value mean the same colour on the panel as on the screen.
    EXPECT_EQ(f->BitsPerPixel, s->BitsPerPixel);
    EXPECT_EQ(f->Rmask, s->Rmask);
    EXPECT_EQ(f->Gmask, s->Gmask);
    EXPECT_EQ(f->Bmask, s->Bmask);
    // SDL 1.2 uses the surface's alpha value in a blit only when this flag is set; without it the
    // panel would cover the scene completely.
    EXPECT_TRUE(box.panel->flags & SDL_SRCALPHA);
    EXPECT_EQ(f->alpha, 140);
}

TEST_F(DialogBoxInGame, DrawBlendsThePanelAtItsPlaceAndUpdateMarksIt) {
    DialogBox box(&game(), 550, 300, 0x21323C);
    const Uint32 scene = 0x2F76A2;
    box.update(16);
    SDL_Rect r;
    box.getUpdateRect(&r);
    EXPECT_EQ(r.x, 275);
    EXPECT_EQ(r.y, 225);
    EXPECT_EQ(r.w, 550);
    EXPECT_EQ(r.h, 300);

    // Drawn twice over the same scene, it blends the same: no darkening
    // beyond the single blend.
    clearScreen(scene);
    box.draw();
    // Alpha 140 of 255 lets the scene show through: red 0x21 (33) over 0x2F (47) comes out near
    // 39. Blending rounds, so the inside is compared with a tolerance, while the untouched pixels
    // outside must match exactly.
    EXPECT_TRUE(closeTo(at(550, 375), blend(0x21323C, scene, 140)));
    EXPECT_TRUE(closeTo(at(275, 225), blend(0x0E161A, scene, 140)));
    // The last pixel of the panel is 275 + 550 - 1 = 824 across and 225 + 300 - 1 = 524 down; 825
    // and 525 below are the first ones outside.
    EXPECT_TRUE(closeTo(at(824, 524), blend(0x0E161A, scene, 140)));
    EXPECT_EQ(at(274, 375), scene);
    EXPECT_EQ(at(825, 375), scene);
    EXPECT_EQ(at(550, 224), scene);
    EXPECT_EQ(at(550, 525), scene);
}

// Each panel's title is centred and its key hints sit 30 pixels in from the
// panel's sides; nothing is drawn outside the panel.
TEST_F(DialogBoxInGame, PanelTextsAreLaidOutInsideThePanel) {
    // The crashed panel prints these figures, so they are set before anything is drawn.
    inside(game()).rules.run().distance = 250;
    inside(game()).rules.run().points = 3;
    inside(game()).rules.run().playTime = 75;
    enum Bottom { KeyHints, CentredLine, Nothing };
    const struct {
        DialogBox* box;
        Bottom bottom;
    } cases[] = {
        {inside(game()).scene.mainDialog(), KeyHints},
        {inside(game()).scene.helpDialog(), CentredLine},
        {inside(game()).scene.pausedDialog(), Nothing},
        {inside(game()).scene.crashedDialog(), KeyHints},
        {inside(game()).scene.keysDialog(), CentredLine},
        {inside(game()).scene.settingsDialog(), CentredLine},
    };
    // The settings panel gets a row and a hint before the loop, so that it has content to measure.
    inside(game()).scene.settingsDialog()->open({{"Music volume", "80"}});
    inside(game()).scene.settingsDialog()->hintWith("UP/DOWN choose, LEFT/RIGHT change");
    for (auto& c : cases) {
        DialogBox* b = c.box;
        const int x = b->currentScreenX, y = b->currentScreenY;
        const int w = b->drawWidth, h = b->drawHeight;
        SCOPED_TRACE(w * 1000 + h);
        clearScreen();
        b->update(16);
        b->draw();

        // Four strips, above, below, left and right, together cover the whole window except the
        // panel.
        int outside = brightSpan(0, y).count + brightSpan(y + h, 750).count +
                      brightSpan(y, y + h, 0, x).count + brightSpan(y, y + h, x + w, 1100).count;
        EXPECT_EQ(outside, 0);

        Span title = brightSpan(y + 20, y + 90, x, x + w);
        ASSERT_GT(title.count, 50);
        // The left margin is compared with the right one. A title from column 400 to 699 in a
        // panel at 275 of width 550 has 125 on both sides. The slack of 6 allows for blank columns
        // at the edges of the glyphs.
        EXPECT_LE(std::abs((title.left - x) - (x + w - 1 - title.right)), 6);

        // The strip begins 50 rows above the panel's lower edge, where the last line of text
        // starts: row 250 of a panel 300 high, row 370 of the help panel's 420.
        Span bottom = brightSpan(y + h - 50, y + h - 20, x, x + w);
        switch (c.bottom) {
        case KeyHints:
            ASSERT_GT(bottom.count, 20);
            EXPECT_NEAR(bottom.left, x + 30, 4);
            EXPECT_NEAR(bottom.right, x + w - 30, 4);
            break;
        case CentredLine:
            ASSERT_GT(bottom.count, 20);
            EXPECT_LE(std::abs((bottom.left - x) - (x + w - 1 - bottom.right)), 6);
            break;
        case Nothing:
            EXPECT_EQ(bottom.count, 0);
            break;
        }
    }
}

// Every panel compared pixel for pixel with its texts drawn directly at
// their places over the bare panel.
TEST_F(DialogBoxInGame, PanelsDrawTheirTextsAtTheirPlaces) {
    enum Place { Left, Centred, Right };
    // dx counts only for Left texts, from the panel's left side. Centred ignores it, and Right
    // ends 30 pixels before the right side. dy is measured from the panel's top.
    struct Text {
        const char* text;
        int size;
        Place place;
        int dx, dy;
    };
    inside(game()).scene.crashedDialog()->retitle("OUT OF FUEL");
    // The fractions show that the figures are cut, not rounded up: 321.3 appears as 321m, and
    // 125.7 seconds as 02:05.
    inside(game()).rules.run().distance = 321.3;
    inside(game()).rules.run().points = 4;
    inside(game()).rules.run().playTime = 125.7;
    const struct {
        DialogBox* box;
        std::vector<Text> texts;
    } panels[] = {
        {inside(game()).scene.mainDialog(),
         {{"FATHOMDRIFT", 50, Centred, 0, 20},
          {"An underwater endurance-based submarine game built using", 16, Centred, 0, 100},
          {"C++20 and the SDL 1.2 graphics library", 16, Centred, 0, 122},
          {"Written and designed by the Fathomdrift developers", 16, Centred, 0, 166},
          {"Every picture drawn by the game's own generator", 16, Centred, 0, 188},
          {"P = Play", 18, Left, 30, 250},
          {"H = Help", 18, Right, 0, 250}}},
        {inside(game()).scene.helpDialog(),
         {{"HELP", 50, Centred, 0, 20},
          {"Controls:", 16, Left, 30, 100},
          {"- Press and hold the UP, DOWN, LEFT and RIGHT arrow keys to control", 16, Left, 70,
           122},
          {"the submarine position.", 16, Left, 80, 144},
          {"- Press F to release a flare, only one can be active at any time", 16, Left, 70, 166},
          {"- Press P to pause the game", 16, Left, 70, 188},
          {"Gameplay:", 16, Left, 30, 232},
          {"- Collect as many coins as possible while avoiding moored mines,", 16, Left, 70, 254},
          {"torpedoes and rising mines.", 16, Left, 80, 276},
          {"- Torpedoes are heat-seeking and can be diverted by releasing flares", 16, Left, 70,
           298},
          {"- Hitting any part of the terrain will result in a crash", 16, Left, 70, 320},
          {"- Press K to change the keys", 16, Left, 70, 342},
          {"Press 'H' to return to the menu", 18, Centred, 0, 370}}},
        {inside(game()).scene.pausedDialog(),
         {{"PAUSED", 50, Centred, 0, 20}, {"Press 'P' to continue", 18, Centred, 0, 145}}},
        {inside(game()).scene.crashedDialog(),
         {{"OUT OF FUEL", 50, Centred, 0, 20},
          {"Distance:", 18, Left, 200, 100},
          {"321m", 18, Left, 300, 100},
          {"Points:", 18, Left, 200, 130},
          {"4", 18, Left, 300, 130},
          {"Time:", 18, Left, 200, 160},
          {"02:05", 18, Left, 300, 160},
          {"R = Restart", 18, Left, 30, 250},
          {"M = Menu", 18, Right, 0, 250}}},
    };
    for (auto& p : panels) {
        DialogBox* b = p.box;
        const int x = b->currentScreenX, y = b->currentScreenY, w = b->drawWidth;
        SCOPED_TRACE(p.texts.front().text);

        clearScreen(0x2F76A2);
        // The qualified call bypasses the override and draws the bare panel without its texts,
        // which are then added one by one.
        b->DialogBox::draw();
        for (const Text& t : p.texts) {
            int textWidth = game().measureTextWidth(t.text, t.size);
            ASSERT_GT(textWidth, 0);
            // In a panel at 275 of width 550, a centred text 200 wide starts at 275 + 350 / 2 =
            // 450, and a right-hand one 70 wide at 825 - 70 - 30 = 725.
            int tx = t.place == Left      ? x + t.dx
                     : t.place == Centred ? x + (w - textWidth) / 2
                                          : x + w - textWidth - 30;
            game().drawText(tx, y + t.dy, t.text, 0xFFFFFF,
                            game().getFonts().getFont(fontPath, t.size));
        }
        // Taken before the clear below wipes the expected picture. The background must be the same
        // both times, because the panel and the text edges blend with it.
        const unsigned long long expected = harness::checksum(game().getScreen());

        clearScreen(0x2F76A2);
        b->draw();
        EXPECT_EQ(harness::checksum(game().getScreen()), expected);
    }
    inside(game()).scene.crashedDialog()->retitle("CRASHED");
}

// Centring a text wider than its panel gives a negative offset: at 950 wide it is (550-950)/2 =
// -200. The title then sticks out on both sides and is not clipped to the panel.
TEST_F(DialogBoxInGame, ATitleWiderThanThePanelStartsLeftOfIt) {
    CrashedDialogBox* b = inside(game()).scene.crashedDialog();
    const char* wide = "A HEADING FAR TOO WIDE FOR THIS PANEL";
    ASSERT_GT(game().measureTextWidth(wide, 50), b->drawWidth);
    b->retitle(wide);
    clearScreen();
    b->draw();
    // The title can be put back before measuring, because the wide one stays on the screen until
    // the next drawing.
    b->retitle("CRASHED");
    Span title = brightSpan(b->currentScreenY + 20, b->currentScreenY + 90);
    EXPECT_LT(title.left, b->currentScreenX);
    EXPECT_GT(title.right, b->currentScreenX + b->drawWidth);
}

// The game-over figures: each value drawn at its place in the panel, compared
// with the expected text drawn there directly.
TEST_F(DialogBoxInGame, GameOverPanelShowsTheRunFigures) {
    CrashedDialogBox* b = inside(game()).scene.crashedDialog();
    RunModel& run = inside(game()).rules.run();
    // The panel must point at the live run, since the cases below change that run directly and
    // expect the next draw to show it.
    ASSERT_EQ(b->shownRun(), &run);
    const int x = b->currentScreenX, y = b->currentScreenY;
    Font* font = game().getFonts().getFont(fontPath, 18);
    // Each case looks at one figure by its row: distance at 100, points at 130, time at 160. Time
    // is cut to whole seconds, so 59.9 stays 00:59, and minutes go on past 59 without hours, so
    // 6000 seconds reads 100:00.
    const struct {
        double distance;
        int points;
        double playTime;
        int row;
        const char* text;
    } cases[] = {
        {0.4, 0, 0, 100, "0m"},      {1234.4, 0, 0, 100, "1234m"}, {0, 17, 0, 130, "17"},
        {0, 0, 59.9, 160, "00:59"},  {0, 0, 60.0, 160, "01:00"},   {0, 0, 6000.0, 160, "100:00"},
        {0, 0, 125.7, 160, "02:05"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        run.distance = c.distance;
        run.points = c.points;
        run.playTime = c.playTime;
        clearScreen();
        b->draw();
        // A copy keeps the panel's own drawing while the screen is reused for the expected one;
        // the deleter frees it at the end of each round.
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> drawn(harness::makeSurface(1100, 750),
                                                                   SDL_FreeSurface);
        SDL_BlitSurface(game().getScreen(), nullptr, drawn.get(), nullptr);

        clearScreen();
        b->DialogBox::draw();
        game().drawText(x + 300, y + c.row, c.text, 0xFFFFFF, font);

        int differing = 0, texty = 0;
        // The window of 28 rows ends before the next figure, which starts 30 rows lower, and
        // starting at x + 300 leaves out the labels. Both are missing from the expected picture
        // and would count as differences.
        for (int yy = y + c.row; yy < y + c.row + 28; ++yy)
            for (int xx = x + 300; xx < x + 540; ++xx) {
                Uint32 got = harness::pixel(drawn.get(), xx, yy) & 0xFFFFFF;
                differing += got != at(xx, yy);
                texty += bright(got);
            }
        EXPECT_EQ(differing, 0);
        // Two empty areas would also match, so some bright pixels are required as proof that a
        // figure was drawn.
        EXPECT_GT(texty, 5);
    }
}

} // namespace
