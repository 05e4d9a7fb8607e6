// The faster drawing paths must leave every byte of the target exactly as the
// plain SDL calls they replace would, top bytes included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BaseEngine.h"
#include "DisplayableObject.h"
#include "EngineProbe.h"
#include "FastBlit.h"
#include "Harness.h"
#include "ImageSurface.h"
#include "Random.h"
#include "Terrain.h"
#include "WorldProbe.h"

namespace {

SDL_Surface* likeScreen(SDL_Surface* screen) {
    const SDL_PixelFormat* f = screen->format;
    return SDL_CreateRGBSurface(0, screen->w, screen->h, 32, f->Rmask, f->Gmask, f->Bmask,
                                f->Amask);
}

void copyPixels(SDL_Surface* from, SDL_Surface* to) {
    for (int y = 0; y < from->h; ++y)
        std::memcpy(static_cast<Uint8*>(to->pixels) + y * to->pitch,
                    static_cast<Uint8*>(from->pixels) + y * from->pitch, from->w * 4);
}

// Every pixel gets a different value, top byte included.
void scribble(SDL_Surface* s, Uint32 seed) {
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            seed = seed * 1103515245u + 12345u;
            harness::setPixel(s, x, y, seed ^ (seed >> 13));
        }
}

using harness::differences;

class LayerDraw : public ::testing::Test {
  protected:
    void SetUp() override {
        harness::initVideo();
        ASSERT_EQ(engine.start("t", 1100, 750, "", 20), 0);
        Random::seed(3);
        ASSERT_TRUE(layer.initialise());
        reference = likeScreen(engine.getScreen());
    }
    void TearDown() override {
        SDL_FreeSurface(reference);
        engine.shutDown();
    }

    // Draws the layer at offset on a scribbled screen, and the same two SDL
    // blits the layer stands for on a copy of it.
    int drawnDifferences(double offset, Uint32 seed) {
        inside(layer).offset = offset;
        layer.update(0);
        scribble(engine.getScreen(), seed);
        copyPixels(engine.getScreen(), reference);
        layer.draw();
        SDL_Rect source{0, static_cast<Sint16>(inside(layer).top),
                        static_cast<Uint16>(static_cast<int>(inside(layer).chunkWidth)),
                        static_cast<Uint16>(inside(layer).layerHeight - inside(layer).top)};
        SDL_Rect at = inside(layer).currentRect;
        SDL_BlitSurface(inside(layer).currentSurface, &source, reference, &at);
        at = inside(layer).nextRect;
        SDL_BlitSurface(inside(layer).nextSurface, &source, reference, &at);
        return differences(engine.getScreen(), reference);
    }

    BaseEngine engine{10};
    Terrain layer{&engine, 1100, 400, 0xFF28485D};
    SDL_Surface* reference = nullptr;
};

TEST_F(LayerDraw, ChunksLandExactlyAsSdlBlitsThem) {
    // Both chunks on screen, the first cut at the left edge, the second
    // reaching past the right edge or starting beyond it.
    const double offsets[] = {-10.0, 0.0, -400.7, -1269.9, -1260.0, -100.0};
    for (double offset : offsets) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(drawnDifferences(offset, 77), 0);
    }
}

TEST_F(LayerDraw, RowsWithPartlyTransparentPixelsStillMatch) {
    // Chunks never hold such pixels, but a layer must still draw whatever
    // its surfaces hold the way SDL blends it.
    SDL_Surface* chunk = inside(layer).currentSurface;
    for (int x = 0; x < chunk->w; x += 7) {
        const int row = 380 - x % 50;
        Uint32 p = harness::pixel(chunk, x, row);
        harness::setPixel(chunk, x, row,
                          (p & 0x00FFFFFF) | (static_cast<Uint32>(x % 254 + 1) << 24));
    }
    harness::setPixel(inside(layer).nextSurface, 5, 390, 0x80102030);
    EXPECT_EQ(drawnDifferences(-37.0, 5), 0);
}

TEST_F(LayerDraw, TheScreenClipRectangleIsHonoured) {
    SDL_Rect clip{100, 500, 700, 120};
    SDL_SetClipRect(engine.getScreen(), &clip);
    SDL_SetClipRect(reference, &clip);
    EXPECT_EQ(drawnDifferences(-250.0, 9), 0);
    SDL_SetClipRect(engine.getScreen(), nullptr);
}

TEST_F(LayerDraw, ANewChunkIsTheSameAsOneDrawnOnAFreshSurface) {
    for (int regeneration = 0; regeneration < 3; ++regeneration) {
        SCOPED_TRACE(regeneration);
        // Whatever the retired chunk's surface went through must not show.
        scribble(inside(layer).currentSurface, regeneration);
        SDL_Rect clip{5, 5, 10, 10};
        SDL_SetClipRect(inside(layer).currentSurface, &clip);
        inside(layer).offset = -inside(layer).chunkWidth;
        layer.update(16);

        SDL_Surface* fresh = nullptr;
        ASSERT_TRUE(layer.createChunkSurface(fresh));
        layer.drawChunk(fresh, inside(layer).nextPointY.data());
        SDL_Surface* made = inside(layer).nextSurface;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->w, fresh->w);
        EXPECT_EQ(made->h, fresh->h);
        EXPECT_EQ(made->pitch, fresh->pitch);
        EXPECT_EQ(made->clip_rect.w, fresh->clip_rect.w);
        EXPECT_EQ(made->clip_rect.h, fresh->clip_rect.h);
        EXPECT_EQ(differences(made, fresh), 0);
        SDL_FreeSurface(fresh);
    }
}

class PictureBlit : public ::testing::Test {
  protected:
    void SetUp() override {
        harness::initVideo();
        ASSERT_EQ(engine.start("t", 1100, 750, "", 20), 0);
        reference = likeScreen(engine.getScreen());
    }
    void TearDown() override {
        SDL_FreeSurface(reference);
        engine.shutDown();
    }

    // blitTo on a scribbled screen against SDL_BlitSurface on a copy of it,
    // for pieces of the picture inside, across and outside its edges, placed
    // inside, across and outside the screen's.
    void expectSameAsSdl(ImageSurface& picture) {
        const int w = picture.surface->w, h = picture.surface->h;
        const SDL_Rect pieces[] = {
            {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)},
            {static_cast<Sint16>(w / 3), 2, static_cast<Uint16>(w), static_cast<Uint16>(h)},
            {-5, -7, 20, 20}};
        const int places[][2] = {{100, 100}, {-30, -20}, {1080, 740}, {500, -100}, {-3000, 0}};
        Uint32 seed = 1;
        for (const SDL_Rect& piece : pieces)
            for (const auto& place : places) {
                SCOPED_TRACE(testing::Message()
                             << piece.x << "," << piece.y << " at " << place[0] << "," << place[1]);
                scribble(engine.getScreen(), ++seed);
                copyPixels(engine.getScreen(), reference);
                int ours = picture.blitTo(engine.getScreen(), piece.x, piece.y, place[0], place[1],
                                          piece.w, piece.h);
                SDL_Rect source = piece;
                SDL_Rect at = {static_cast<Sint16>(place[0]), static_cast<Sint16>(place[1]),
                               piece.w, piece.h};
                int theirs = SDL_BlitSurface(picture.surface, &source, reference, &at);
                EXPECT_EQ(ours, theirs);
                EXPECT_EQ(differences(engine.getScreen(), reference), 0);
            }
    }

    BaseEngine engine{10};
    SDL_Surface* reference = nullptr;
};

TEST_F(PictureBlit, TheGamesPicturesLandAsSdlBlitsThem) {
    for (const char* name : {"sub", "mine", "explosion", "waves", "coin", "chain", "shark"}) {
        SCOPED_TRACE(name);
        ImageSurface picture;
        ASSERT_TRUE(picture.load(("../resources/" + std::string(name) + ".png").c_str()));
        expectSameAsSdl(picture);
        SDL_FreeSurface(picture.surface);
    }
}

TEST_F(PictureBlit, EveryAlphaValueBlendsAsSdlBlendsIt) {
    // Laid out as SDL_image loads pictures: red in the low byte.
    ImageSurface picture;
    picture.surface =
        SDL_CreateRGBSurface(0, 256, 64, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    scribble(picture.surface, 99);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            Uint32 p = harness::pixel(picture.surface, x, y);
            harness::setPixel(picture.surface, x, y, (p & 0x00FFFFFF) | (Uint32(x) << 24));
        }
    expectSameAsSdl(picture);
    // Without per-pixel alpha SDL copies; so must blitTo.
    SDL_SetAlpha(picture.surface, 0, 255);
    expectSameAsSdl(picture);
    SDL_FreeSurface(picture.surface);
}

// The triangle fill written the plain way: column by column, every pixel
// clipped on its own against the row length the pitch gives.
void plainPixel(SDL_Surface* s, int x, int y, Uint32 colour) {
    const int rowLength = s->pitch / 4;
    if (x >= 0 && x < rowLength && y >= 0 && y < s->h)
        static_cast<Uint32*>(s->pixels)[y * rowLength + x] = colour;
}
int plainRound(double v) {
    return static_cast<int>(v + 0.5);
}
void plainColumn(SDL_Surface* s, int x, int y1, int y2, Uint32 colour) {
    for (int y = y1; y <= y2; ++y)
        plainPixel(s, x, y, colour);
}
void plainBetweenEdges(double xa, double xb, double ya1, double yb1, double ya2, double yb2,
                       Uint32 colour, SDL_Surface* s) {
    if (xa > xb) {
        std::swap(xa, xb);
        std::swap(ya1, yb1);
        std::swap(ya2, yb2);
    }
    const int first = plainRound(xa), last = plainRound(xb);
    if (first == last) {
        plainColumn(s, first, plainRound(ya1), plainRound(yb1), colour);
        return;
    }
    plainColumn(s, first, std::min(plainRound(ya1), plainRound(ya2)),
                std::max(plainRound(ya1), plainRound(ya2)), colour);
    for (int x = first + 1; x < last; ++x) {
        double y1 = (yb1 - ya1) * (x - xa) / (xb - xa) + ya1;
        double y2 = (yb2 - ya2) * (x - xa) / (xb - xa) + ya2;
        plainColumn(s, x, plainRound(std::min(y1, y2)), plainRound(std::max(y1, y2)), colour);
    }
    plainColumn(s, last, std::min(plainRound(yb1), plainRound(yb2)),
                std::max(plainRound(yb1), plainRound(yb2)), colour);
}
void plainTriangle(double x1, double y1, double x2, double y2, double x3, double y3, Uint32 colour,
                   SDL_Surface* s) {
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x2 > x3) {
        std::swap(x2, x3);
        std::swap(y2, y3);
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 == x2) {
        plainBetweenEdges(x1, x3, y1, y3, y2, y3, colour, s);
    } else if (x2 == x3) {
        plainBetweenEdges(x1, x3, y1, y2, y1, y3, colour, s);
    } else {
        double m = (x2 - x1) * (y3 - y1) / (x3 - x1) + y1;
        plainBetweenEdges(x1, x2, y1, y2, y1, m, colour, s);
        plainBetweenEdges(x2, x3, y2, y3, m, y3, colour, s);
    }
}

// Ear clipping written the plain way: every direction computed with atan
// when needed, every other vertex tested for every candidate.
double plainAngle(double fx, double fy, double tx, double ty) {
    if (fx == tx)
        return fy > ty ? 4.71238898038469 : 1.5707963267948966;
    double a = std::atan((ty - fy) / (tx - fx));
    return fx > tx ? a + 3.141592653589793 : a;
}
double plainWrap(double a) {
    return a < 0 ? a + 6.283185307179586 : a;
}
void plainPolygon(int count, double* xs, double* ys, Uint32 colour, SDL_Surface* target) {
    const double pi = 3.141592653589793;
    int i = 0;
    while (i < count) {
        int b = (i + 1) % count, c = (i + 2) % count;
        double gx = (xs[i] + xs[b] + xs[c]) / 3, gy = (ys[i] + ys[b] + ys[c]) / 3;
        double aP = plainAngle(gx, gy, xs[i], ys[i]);
        double aQ = plainAngle(gx, gy, xs[b], ys[b]);
        double aR = plainAngle(gx, gy, xs[c], ys[c]);
        bool ear = plainWrap(aQ - aP) < plainWrap(aR - aP);
        if (ear && count > 3) {
            double eP = plainWrap(plainAngle(xs[i], ys[i], xs[b], ys[b]));
            double eQ = plainWrap(plainAngle(xs[b], ys[b], xs[c], ys[c]));
            double eR = plainWrap(plainAngle(xs[c], ys[c], xs[i], ys[i]));
            for (int v = (c + 1) % count; v != i; v = (v + 1) % count)
                if (plainWrap(plainWrap(plainAngle(xs[i], ys[i], xs[v], ys[v])) - eP) < pi &&
                    plainWrap(plainWrap(plainAngle(xs[b], ys[b], xs[v], ys[v])) - eQ) < pi &&
                    plainWrap(plainWrap(plainAngle(xs[c], ys[c], xs[v], ys[v])) - eR) < pi)
                    ear = false;
        }
        if (!ear) {
            ++i;
            continue;
        }
        plainTriangle(xs[i], ys[i], xs[b], ys[b], xs[c], ys[c], colour, target);
        for (int k = b; k < count - 1; ++k) {
            xs[k] = xs[k + 1];
            ys[k] = ys[k + 1];
        }
        if (count == 3)
            return;
        --count;
        i = 0;
    }
}

// A surface whose rows are longer than its width: the primitives clip to
// the row length the pitch gives, not to the width.
struct PaddedSurface {
    std::vector<Uint32> memory;
    SDL_Surface* surface;
    PaddedSurface(int w, int h, int rowLength) : memory(static_cast<size_t>(rowLength) * h) {
        surface = SDL_CreateRGBSurfaceFrom(memory.data(), w, h, 32, rowLength * 4, 0x00FF0000,
                                           0x0000FF00, 0x000000FF, 0);
    }
    ~PaddedSurface() { SDL_FreeSurface(surface); }
};

int rawDifferences(const PaddedSurface& a, const PaddedSurface& b) {
    int n = 0;
    for (size_t k = 0; k < a.memory.size(); ++k)
        n += a.memory[k] != b.memory[k];
    return n;
}

TEST(Polygon, TrianglesFillTheSameColumnsAsThePlainFill) {
    harness::initVideo();
    BaseEngine engine{10};
    PaddedSurface ours(300, 200, 320), plain(300, 200, 320);
    Random::seed(5);
    auto coordinate = [](double low, double high) {
        double v = low + (high - low) * Random::next() / 32767.0;
        // Half the time on a half pixel, where rounding decides.
        return Random::next() % 2 ? std::floor(v) + 0.5 : v;
    };
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        double v[6];
        for (int k = 0; k < 6; k += 2) {
            v[k] = coordinate(-60, 380);
            v[k + 1] = coordinate(-60, 260);
        }
        if (trial % 7 == 0)
            v[2] = v[0]; // two vertices in one column
        if (trial % 11 == 0)
            v[2] = v[4] = v[0]; // all three
        std::fill(ours.memory.begin(), ours.memory.end(), 0);
        std::fill(plain.memory.begin(), plain.memory.end(), 0);
        engine.fillTriangle(v[0], v[1], v[2], v[3], v[4], v[5], 0x123456, ours.surface);
        plainTriangle(v[0], v[1], v[2], v[3], v[4], v[5], 0x123456, plain.surface);
        ASSERT_EQ(rawDifferences(ours, plain), 0);
    }
}

TEST(Polygon, SamePixelsAndLeftoverArraysAsThePlainEarClipping) {
    harness::initVideo();
    BaseEngine engine{10};
    PaddedSurface ours(1270, 700, 1290), plain(1270, 700, 1290);
    Random::seed(8);
    auto unit = [] { return Random::next() / 32767.0; };
    // Terrain-like profiles over a bottom edge (the game's shape, and one
    // longer than any chunk), and star shapes of random radii, in both
    // turning directions, concave ones included; some reach past the edges
    // of the surface, and some have vertices on one line or on one another,
    // where the turn and inside tests are decided by the angles alone.
    std::vector<std::vector<double>> xsCases, ysCases;
    for (int points : {130, 700}) {
        std::vector<double> xs, ys;
        xs.push_back(0);
        ys.push_back(400);
        for (int k = 0; k < points - 2; ++k) {
            xs.push_back(k * 1270.0 / (points - 3));
            ys.push_back(150 + unit() * 200);
        }
        xs.push_back(1270);
        ys.push_back(400);
        xsCases.push_back(xs);
        ysCases.push_back(ys);
    }
    for (int trial = 0; trial < 90; ++trial) {
        const int points = 3 + Random::next() % 40;
        const double direction = trial % 5 == 4 ? -1.0 : 1.0;
        const double centreX = trial % 3 == 0 ? 1200 * unit() : 600;
        const double centreY = trial % 3 == 0 ? 650 * unit() : 350;
        std::vector<double> xs, ys;
        for (int k = 0; k < points; ++k) {
            double a = direction * 6.283185307179586 * (k + unit() * 0.5) / points;
            double r = 30 + unit() * 250;
            xs.push_back(centreX + r * std::cos(a));
            ys.push_back(centreY + r * std::sin(a));
        }
        if (trial % 4 == 1 || trial % 4 == 3) {
            // Snap to a coarse grid: repeated points and straight runs. A
            // grid step that binary fractions cannot hold leaves points on
            // one line a rounding error off it, either side.
            const double step = trial % 4 == 1 ? 40.0 : 40.0 / 3.0 + 0.1;
            for (size_t k = 0; k < xs.size(); ++k) {
                xs[k] = std::round(xs[k] / step) * step;
                ys[k] = std::round(ys[k] / step) * step;
            }
        }
        xsCases.push_back(xs);
        ysCases.push_back(ys);
    }
    // A rectangle with extra points along its sides.
    xsCases.push_back({0, 100, 200, 300, 300, 300, 200, 100, 0, 0});
    ysCases.push_back({0, 0, 0, 0, 100, 200, 200, 200, 200, 100});
    for (size_t t = 0; t < xsCases.size(); ++t) {
        SCOPED_TRACE(t);
        std::fill(ours.memory.begin(), ours.memory.end(), 0);
        std::fill(plain.memory.begin(), plain.memory.end(), 0);
        std::vector<double> xa = xsCases[t], ya = ysCases[t], xb = xa, yb = ya;
        engine.drawPolygon(static_cast<int>(xa.size()), xa.data(), ya.data(), 0xABCDEF,
                           ours.surface);
        plainPolygon(static_cast<int>(xb.size()), xb.data(), yb.data(), 0xABCDEF, plain.surface);
        EXPECT_EQ(rawDifferences(ours, plain), 0);
        // The engine works on copies of its own; the caller's arrays stay.
        EXPECT_EQ(xa, xsCases[t]);
        EXPECT_EQ(ya, ysCases[t]);
    }
}

// An object whose erase paints a rectangle after restoring its area, so the
// order of copies and drawing during the erase walk shows in the result.
struct PaintingEraser : DisplayableObject {
    using DisplayableObject::DisplayableObject;
    void erase() override {
        DisplayableObject::erase();
        engine->fillRectangle(40, 40, 300, 90, 0x123456);
    }
};

class EraseWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        harness::initVideo();
        ASSERT_EQ(engine.start("t", 1100, 750, "", 20), 0);
        scribble(engine.getBackground(), 1234);
        reference = likeScreen(engine.getScreen());
    }
    void TearDown() override {
        inside(engine).objects.clear();
        for (DisplayableObject* o : owned)
            delete o;
        SDL_FreeSurface(reference);
        engine.shutDown();
    }

    DisplayableObject* add(DisplayableObject* o, int x, int y, int w, int h) {
        o->previousScreenX = o->currentScreenX = x;
        o->previousScreenY = o->currentScreenY = y;
        o->drawWidth = w;
        o->drawHeight = h;
        o->markRedrawArea();
        owned.push_back(o);
        return o;
    }

    // The erase walk on a scribbled screen against each object erasing on
    // its own, straight onto a copy of it.
    int walkDifferences(Uint32 seed) {
        scribble(engine.getScreen(), seed);
        copyPixels(engine.getScreen(), reference);
        inside(engine).objects = owned;
        engine.eraseObjects();
        inside(engine).objects.clear();

        SDL_Surface* screen = engine.getScreen();
        inside(engine).screen = reference;
        for (DisplayableObject* o : owned)
            o->erase();
        inside(engine).screen = screen;
        return differences(engine.getScreen(), reference);
    }

    BaseEngine engine{60};
    std::vector<DisplayableObject*> owned;
    SDL_Surface* reference = nullptr;
};

TEST_F(EraseWalk, OverlappingAreasRestoreTheSamePixels) {
    // Bands as wide as a chunk, mines' areas down to the bottom and far
    // past the right edge, small items, areas partly or wholly off screen,
    // and empty ones.
    add(new DisplayableObject(&engine), 0, 300, 1270, 450);
    add(new DisplayableObject(&engine), 0, 480, 1270, 270);
    add(new DisplayableObject(&engine), 300, 200, 5121, 550);
    add(new DisplayableObject(&engine), 800, 260, 5121, 490);
    add(new DisplayableObject(&engine), -50, -20, 120, 60);
    add(new DisplayableObject(&engine), 1090, 740, 40, 40);
    add(new DisplayableObject(&engine), 2000, 100, 30, 30);
    add(new DisplayableObject(&engine), 500, 100, 0, 30);
    add(new DisplayableObject(&engine), 0, 0, 1100, 40);
    EXPECT_EQ(walkDifferences(1), 0);

    Random::seed(42);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        for (DisplayableObject* o : owned)
            delete o;
        owned.clear();
        const int count = 1 + Random::next() % 50;
        for (int i = 0; i < count; ++i)
            add(new DisplayableObject(&engine), Random::next() % 1400 - 150,
                Random::next() % 1000 - 150, Random::next() % 700, Random::next() % 500);
        EXPECT_EQ(walkDifferences(trial), 0);
    }
}

TEST_F(EraseWalk, DrawingDuringTheWalkKeepsItsPlaceBetweenTheCopies) {
    add(new DisplayableObject(&engine), 0, 0, 200, 200);
    add(new PaintingEraser(&engine), 600, 600, 50, 50);
    add(new DisplayableObject(&engine), 100, 60, 500, 20);
    EXPECT_EQ(walkDifferences(3), 0);
}

TEST_F(EraseWalk, TheScreenClipRectangleIsHonoured) {
    SDL_Rect clip{50, 60, 900, 500};
    SDL_SetClipRect(engine.getScreen(), &clip);
    SDL_SetClipRect(reference, &clip);
    add(new DisplayableObject(&engine), 0, 0, 1100, 750);
    add(new DisplayableObject(&engine), 30, 500, 300, 300);
    EXPECT_EQ(walkDifferences(4), 0);
    SDL_SetClipRect(engine.getScreen(), nullptr);
}

// Rows of clear and opaque pixels with one partly transparent pixel (or
// none) at every place of a short row: the copy works in blocks, so where a
// block begins and where the odd pixel sits must not change a byte.
TEST(ClearOrOpaqueRows, EveryWidthAndEveryPlaceOfTheOddPixelMatchSdl) {
    harness::initVideo();
    struct Fill {
        const char* name;
        Uint32 (*alphaAt)(int x);
    };
    const Fill fills[] = {
        {"clear", [](int) { return 0x00u; }},
        {"opaque", [](int) { return 0xFFu; }},
        {"alternating", [](int x) { return x % 2 ? 0xFFu : 0x00u; }},
        {"pairs", [](int x) { return (x / 2) % 2 ? 0x00u : 0xFFu; }},
    };
    for (const Fill& fill : fills)
        for (int width = 1; width <= 13; ++width)
            for (int odd = -1; odd < width; ++odd) {
                SCOPED_TRACE(std::string(fill.name) + " width " + std::to_string(width) +
                             " odd pixel at " + std::to_string(odd));
                SDL_Surface* source = SDL_CreateRGBSurface(0, width, 2, 32, 0x00FF0000u,
                                                           0x0000FF00u, 0x000000FFu, 0xFF000000u);
                SDL_Surface* ours = SDL_CreateRGBSurface(0, width + 3, 4, 32, 0x00FF0000u,
                                                         0x0000FF00u, 0x000000FFu, 0);
                SDL_Surface* theirs = SDL_CreateRGBSurface(0, width + 3, 4, 32, 0x00FF0000u,
                                                           0x0000FF00u, 0x000000FFu, 0);
                ASSERT_TRUE(source && ours && theirs);
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < width; ++x) {
                        const Uint32 alpha = x == odd ? 0x80u : fill.alphaAt(x + y);
                        harness::setPixel(source, x, y, (alpha << 24) | (0x123456u * (x + 1)));
                    }
                scribble(ours, static_cast<Uint32>(width * 31 + odd));
                copyPixels(ours, theirs);
                SDL_Rect at{1, 1, 0, 0};
                fastBlit(source, nullptr, ours, &at);
                at = SDL_Rect{1, 1, 0, 0};
                SDL_BlitSurface(source, nullptr, theirs, &at);
                EXPECT_EQ(differences(ours, theirs), 0);
                SDL_FreeSurface(source);
                SDL_FreeSurface(ours);
                SDL_FreeSurface(theirs);
            }
}

} // namespace
