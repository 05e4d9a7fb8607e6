// Both sea floors drawn through their opaque runs, the far one under the
// near one and a picture between them, must leave the very bytes of the
// plain SDL blits they stand for: chunk edges, partly off-screen chunks,
// clipping, a chunk still being painted.
#include <gtest/gtest.h>

#include <string>

#include "BaseEngine.h"
#include "DisplayableObject.h"
#include "EngineProbe.h"
#include "FastBlit.h"
#include "Harness.h"
#include "OpaqueRuns.h"
#include "Random.h"
#include "Terrain.h"
#include "WorldProbe.h"

namespace {

using harness::copyPixels;
using harness::differences;

// Builds the same scene twice, through the engine's own drawing on the screen and through plain
// SDL blits on a reference surface, and expects no difference between them. Both start from the
// same noise, so a pixel left out or wrongly touched shows up. The far floor is told which layer
// covers it and may skip what that layer hides, so the order far, picture, near must be the same
// on both sides. The last test checks the building of opaque runs alone, on a small picture
// written out as text.
class LayerCover : public ::testing::Test {
  protected:
    void SetUp() override {
        harness::initVideo();
        ASSERT_EQ(engine.start("t", 1100, 750, "", 20), 0);
        // A fixed seed makes the painted floors the same on each run of the tests.
        Random::seed(11);
        ASSERT_TRUE(far.initialise());
        ASSERT_TRUE(near.initialise());
        far.setCover(&near);
        // The reference takes the screen's channel masks, as the two are later compared pixel for
        // pixel.
        const SDL_PixelFormat* f = engine.getScreen()->format;
        reference = SDL_CreateRGBSurface(0, 1100, 750, 32, f->Rmask, f->Gmask, f->Bmask, f->Amask);
        // A translucent picture over both floors' rows, as a shark is (above
        // the rows the near floor covers whole, which the far one skips).
        between = SDL_CreateRGBSurface(0, 300, 120, 32, 0x000000FFu, 0x0000FF00u, 0x00FF0000u,
                                       0xFF000000u);
        ASSERT_TRUE(reference && between);
        harness::scribblePixels(between, 3);
    }
    // Also runs when SetUp stopped halfway: SDL_FreeSurface ignores a null pointer, and both
    // surfaces start as null.
    void TearDown() override {
        SDL_FreeSurface(between);
        SDL_FreeSurface(reference);
        engine.shutDown();
    }

    // Draws a layer's two chunks the plain way, from its first used row down. It reads the
    // positions that update() worked out, so it must run after update() for the same offset.
    static void plainLayer(Terrain& layer, SDL_Surface* target, int rows) {
        SDL_Rect source{0, static_cast<Sint16>(inside(layer).top),
                        static_cast<Uint16>(static_cast<int>(inside(layer).chunkWidth)),
                        static_cast<Uint16>(rows)};
        // A copy, because SDL_BlitSurface writes the clipped rectangle back into the one it is
        // given; the layer's own must stay as it was.
        SDL_Rect at = inside(layer).currentRect;
        SDL_BlitSurface(inside(layer).currentSurface, &source, target, &at);
        at = inside(layer).nextRect;
        SDL_BlitSurface(inside(layer).nextSurface, &source, target, &at);
    }

    // Places both floors, draws the scene both ways and returns how far the results differ. The
    // offsets are set directly, and update(0) then derives the chunk positions from them without
    // scrolling further.
    int differencesAt(double farOffset, double nearOffset, Uint32 seed) {
        inside(far).offset = farOffset;
        inside(near).offset = nearOffset;
        far.update(0);
        near.update(0);
        SDL_Surface* screen = engine.getScreen();
        harness::scribblePixels(screen, seed);
        // Must come before any drawing, so that both surfaces start from the same noise.
        copyPixels(screen, reference);
        SDL_Rect at{400, 430, 0, 0};
        far.draw();
        fastBlit(between, nullptr, screen, &at);
        near.draw();
        plainLayer(far, reference, inside(far).layerHeight - inside(far).top);
        // Set anew, since a blit may have changed the rectangle it was given.
        at = SDL_Rect{400, 430, 0, 0};
        SDL_BlitSurface(between, nullptr, reference, &at);
        plainLayer(near, reference, inside(near).layerHeight - inside(near).top);
        return differences(screen, reference);
    }

    // Declared before the floors, which are constructed with its address.
    BaseEngine engine{10};
    Terrain far{&engine, 1100, 600, 0xFF2E6D94};
    Terrain near{&engine, 1100, 400, 0xFF28485D};
    SDL_Surface* reference = nullptr;
    SDL_Surface* between = nullptr;
};

TEST_F(LayerCover, BothFloorsAndWhatLiesBetweenLandAsSdlBlitsThem) {
    struct Case {
        const char* name;
        double far, near;
    };
    // Offsets are in pixels and grow more negative as a floor moves left. The fractional ones,
    // such as -600.4, make sure that both ways of drawing settle on the same whole pixel.
    const Case cases[] = {
        {"start", -10.0, -10.0},
        {"chunk edges together", 0.0, 0.0},
        {"near's edge mid-screen", -10.0, -600.4},
        {"far's edge mid-screen", -700.6, -10.0},
        {"near's first chunk almost gone", -300.0, -1269.9},
        {"both almost gone", -1260.0, -1265.5},
    };
    Uint32 seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(differencesAt(c.far, c.near, ++seed), 0);
    }
}

TEST_F(LayerCover, TheScreenClipRectangleIsHonoured) {
    // The last rectangle ends exactly at the screen's corner, 1050 + 50 = 1100 and 300 + 450 =
    // 750; the second is a strip 37 pixels wide at the left edge.
    const SDL_Rect clips[] = {{100, 500, 700, 120}, {0, 0, 37, 750}, {1050, 300, 50, 450}};
    for (const SDL_Rect& clip : clips) {
        SCOPED_TRACE(clip.x);
        SDL_Rect c = clip;
        // SDL keeps a clip rectangle per surface, so the screen and the reference both need it.
        SDL_SetClipRect(engine.getScreen(), &c);
        SDL_SetClipRect(reference, &c);
        EXPECT_EQ(differencesAt(-250.0, -801.3, 9), 0);
    }
    // A null rectangle opens the whole surface again.
    SDL_SetClipRect(engine.getScreen(), nullptr);
    SDL_SetClipRect(reference, nullptr);
}

// A near chunk still being painted is finished before it is drawn.
TEST_F(LayerCover, ANearChunkStillBeingPaintedCoversNothing) {
    inside(near).paintOverPasses = true;
    // Puts the first chunk wholly off the left edge, so the update has to bring in the next one
    // and start painting another, which is left pending here.
    inside(near).offset = -inside(near).chunkWidth;
    near.update(16);
    ASSERT_TRUE(near.chunkPending());
    EXPECT_EQ(differencesAt(-120.0, -5.0, 21), 0);
}

// A picture drawn where it stands, erased where it stood.
class PictureObject : public DisplayableObject {
  public:
    // The old and new positions start out equal, so an object that has not moved is erased where
    // it stands. The picture is borrowed: two objects share one surface here, and the fixture
    // frees it.
    PictureObject(BaseEngine* engine, SDL_Surface* picture, int x, int y)
        : DisplayableObject(engine), picture(picture) {
        previousScreenX = currentScreenX = x;
        previousScreenY = currentScreenY = y;
        drawWidth = picture->w;
        drawHeight = picture->h;
    }
    void draw() override {
        SDL_Rect at{static_cast<Sint16>(currentScreenX), static_cast<Sint16>(currentScreenY), 0, 0};
        fastBlit(picture, nullptr, engine->getScreen(), &at);
        markRedrawArea();
    }
    SDL_Surface* picture;
};

// The engine's erase and draw walks over the floors listed as the game lists
// them, on a background whose every byte differs, against each object
// erasing and drawing on its own with plain SDL blits.
TEST_F(LayerCover, TheEraseAndDrawWalksLeaveThePlainPixels) {
    // On a plain background, an erase that copied from the wrong place could go unnoticed.
    harness::scribblePixels(engine.getBackground(), 77);
    PictureObject shark(&engine, between, 380, 420);
    PictureObject low(&engine, between, 30, 560);
    const double offsets[][2] = {{-10.0, -10.0}, {-640.3, -1269.5}, {-1262.0, -333.3}};
    Uint32 seed = 40;
    for (const auto& offset : offsets) {
        SCOPED_TRACE(offset[0]);
        inside(far).offset = offset[0];
        inside(near).offset = offset[1];
        far.update(0);
        near.update(0);
        // After the first step the shark stands at 387, having come from 380.
        shark.currentScreenX += 7; // it moves: erased at one place, drawn at another
        SDL_Surface* screen = engine.getScreen();
        harness::scribblePixels(screen, ++seed);
        copyPixels(screen, reference);
        // Taken after update() and used below as the far floor's height in the reference.
        const int farRows = far.drawnRows();

        // Listed from back to front, the order in which the reference below is built.
        inside(engine).objects = {&far, &shark, &low, &near};
        engine.eraseObjects();
        // The far floor's runs were left by the erase, not drawn again.
        EXPECT_TRUE(inside(far).erasedAsDrawn[0]);
        engine.drawObjects();
        // The list points at objects local to this test, so it is emptied before they go out of
        // scope.
        inside(engine).objects.clear();

        SDL_Surface* background = engine.getBackground();
        SDL_Rect r;
        far.getUpdateRect(&r);
        // The reference does all its erasing first and then all its drawing, as the two engine
        // walks do; erasing and drawing object by object would wipe out parts already drawn.
        SDL_Rect at = r;
        SDL_BlitSurface(background, &r, reference, &at);
        for (PictureObject* o : {&shark, &low}) {
            SDL_Rect was{static_cast<Sint16>(o->previousScreenX == o->currentScreenX
                                                 ? o->currentScreenX
                                                 : o->currentScreenX - 7),
                         static_cast<Sint16>(o->currentScreenY), static_cast<Uint16>(o->drawWidth),
                         static_cast<Uint16>(o->drawHeight)};
            at = was;
            SDL_BlitSurface(background, &was, reference, &at);
        }
        near.getUpdateRect(&r);
        at = r;
        SDL_BlitSurface(background, &r, reference, &at);
        plainLayer(far, reference, farRows);
        for (PictureObject* o : {&shark, &low}) {
            at = SDL_Rect{static_cast<Sint16>(o->currentScreenX),
                          static_cast<Sint16>(o->currentScreenY), 0, 0};
            SDL_BlitSurface(between, nullptr, reference, &at);
        }
        plainLayer(near, reference, inside(near).layerHeight - inside(near).top);
        EXPECT_EQ(differences(screen, reference), 0);
    }
}

TEST(OpaqueRunsBuild, RunsFollowTheRowsAndPartlyTransparentPixelsRefuse) {
    harness::initVideo();
    SDL_Surface* s =
        SDL_CreateRGBSurface(0, 9, 3, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    ASSERT_TRUE(s);
    // '#' and '=' are two opaque colours and '.' is fully transparent. The transparent pixels
    // still carry a colour, so a check for a pixel value of zero instead of the alpha would take
    // them for visible.
    const char* rows[] = {"..##.###.", "####=====", "........."};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            harness::setPixel(s, x, y,
                              rows[y][x] == '#'   ? 0xFF123456u
                              : rows[y][x] == '=' ? 0xFF654321u
                                                  : 0x00ABCDEFu);
    OpaqueRuns runs;
    ASSERT_TRUE(runs.build(s));
    // Writes a row's runs as begin-end pairs. The end is exclusive: 2-4 covers columns 2 and 3.
    auto text = [&](int r) {
        std::string out;
        for (const OpaqueRuns::Run* run = runs.first(r); run != runs.last(r); ++run)
            out += std::to_string(run->begin) + "-" + std::to_string(run->end) + " ";
        return out;
    };
    EXPECT_EQ(text(0), "2-4 5-8 ");
    // This row is opaque throughout but changes colour at column 4, and the run is split there.
    EXPECT_EQ(text(1), "0-4 4-9 ");
    // A row with nothing opaque has an empty range, first() equal to last().
    EXPECT_EQ(text(2), "");
    // One pixel of alpha 0x80 is enough to refuse the whole surface, and the runs from the earlier
    // successful build must not count as built any more.
    harness::setPixel(s, 4, 2, 0x80FFFFFFu);
    EXPECT_FALSE(runs.build(s));
    EXPECT_FALSE(runs.built());
    SDL_FreeSurface(s);
}

} // namespace
