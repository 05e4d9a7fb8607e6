#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "DisplayableObject.h"
#include "GameObject.h"
#include "Harness.h"

namespace {

const Uint32 solid = 0xFF336699;

// A transparent 32-bit picture with alpha in the top byte.
struct Picture {
    Picture(int w, int h) : s(harness::makeSurface(w, h, true)) { SDL_FillRect(s, nullptr, 0); }
    ~Picture() { SDL_FreeSurface(s); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    Picture& fill(Uint32 value) {
        SDL_FillRect(s, nullptr, value);
        return *this;
    }
    Picture& set(int x, int y, Uint32 value = solid) {
        harness::setPixel(s, x, y, value);
        return *this;
    }
    SDL_Surface* s;
};

// Hides a picture's pixel memory so any read of it crashes the test.
struct NoReads {
    explicit NoReads(SDL_Surface* s) : s(s), saved(s->pixels) { s->pixels = nullptr; }
    ~NoReads() { s->pixels = saved; }
    SDL_Surface* s;
    void* saved;
};

struct Box : DisplayableObject {
    Box(int x, int y, int w, int h) : DisplayableObject(nullptr) { updateRect = {x, y, w, h}; }
};

struct Item : GameObject {
    Item() : GameObject(nullptr) {}
    SDL_Surface* getImageSurface() const override { return nullptr; }
};

TEST(BoundsOverlap, EdgesCountAndGapsDoNot) {
    struct Case {
        int ax, ay, aw, ah, bx, by, bw, bh;
        bool overlap;
    } cases[] = {
        {0, 0, 10, 10, 5, 5, 10, 10, true},    // plain overlap
        {0, 0, 10, 10, 10, 0, 10, 10, true},   // share the right edge
        {0, 0, 10, 10, 0, 10, 10, 10, true},   // share the bottom edge
        {0, 0, 10, 10, 10, 10, 5, 5, true},    // touch at a corner
        {0, 0, 10, 10, 11, 0, 10, 10, false},  // one column apart
        {0, 0, 10, 10, 0, 11, 10, 10, false},  // one row apart
        {20, 0, 10, 10, 0, 0, 10, 10, false},  // b left of a
        {0, 20, 10, 10, 0, 0, 10, 10, false},  // b above a
        {5, 5, 0, 0, 0, 0, 10, 10, true},      // an empty rectangle inside
        {-30, -5, 10, 10, -20, 5, 4, 4, true}, // negative coordinates, corner touch
        {0, 0, 1270, 300, 1200, 290, 20, 20, true},
    };
    for (const Case& c : cases) {
        Box a(c.ax, c.ay, c.aw, c.ah), b(c.bx, c.by, c.bw, c.bh);
        EXPECT_EQ(boundsOverlap(a, b), c.overlap)
            << c.ax << "," << c.ay << " vs " << c.bx << "," << c.by;
        EXPECT_EQ(boundsOverlap(b, a), c.overlap) << "swapped";
    }
}

TEST(PixelsCollide, SharedEdgeOverlapsAsBoxesButNotAsPixels) {
    Picture a(10, 10), b(10, 10);
    a.fill(solid);
    b.fill(solid);
    Box boxA(0, 0, 10, 10), right(10, 0, 10, 10), below(0, 10, 10, 10);

    EXPECT_TRUE(boundsOverlap(boxA, right));
    EXPECT_FALSE(pixelsCollide(1, a.s, b.s, 0, 0, 10, 0));
    EXPECT_TRUE(boundsOverlap(boxA, below));
    EXPECT_FALSE(pixelsCollide(1, a.s, b.s, 0, 0, 0, 10));
    // One pixel further in and they touch.
    EXPECT_TRUE(pixelsCollide(1, a.s, b.s, 0, 0, 9, 9));
}

TEST(PixelsCollide, EmptyIntersectionsReadNoPixel) {
    Picture a(10, 10), b(10, 10);
    a.fill(solid);
    b.fill(solid);
    NoReads hideA(a.s), hideB(b.s);
    EXPECT_FALSE(pixelsCollide(1, a.s, b.s, 0, 0, 30, 0));  // apart horizontally
    EXPECT_FALSE(pixelsCollide(1, a.s, b.s, 0, 0, 5, 30));  // columns shared, no rows
    EXPECT_FALSE(pixelsCollide(1, a.s, b.s, 0, 0, 5, 10));  // rows meet only at the edge
    EXPECT_FALSE(pixelsCollide(2, a.s, b.s, 0, 0, -10, 3)); // left edge
}

TEST(PixelsCollide, OnlyTheAlphaByteMakesAPixelSolid) {
    struct Case {
        Uint32 a, b;
        bool hit;
    } cases[] = {
        {0x01000000, 0x01000000, true}, // alpha 1, black
        {0xFF000000, 0x01FFFFFF, true},
        {0x00FFFFFF, 0xFFFFFFFF, false}, // white but transparent, over opaque
        {0xFFFFFFFF, 0x00FFFFFF, false},
        {0x00000000, 0x00000000, false},
    };
    for (const Case& c : cases) {
        Picture a(4, 4), b(4, 4);
        a.fill(c.a);
        b.fill(c.b);
        EXPECT_EQ(pixelsCollide(1, a.s, b.s, 0, 0, 2, 2), c.hit) << std::hex << c.a << " " << c.b;
    }
}

TEST(PixelsCollide, StepTwoSamplesEvenOffsetsFromTheIntersectionCorner) {
    // A fully solid, B solid at one pixel; B placed at (3, 5) so the
    // intersection starts at B's own corner.
    struct Case {
        int px, py;
        bool hitStep2;
    } cases[] = {
        {0, 0, true}, {2, 4, true}, {1, 0, false}, {0, 1, false}, {1, 1, false}, {3, 5, false},
    };
    for (const Case& c : cases) {
        Picture a(20, 20), b(8, 8);
        a.fill(solid);
        b.set(c.px, c.py);
        EXPECT_TRUE(pixelsCollide(1, a.s, b.s, 0, 0, 3, 5)) << c.px << "," << c.py;
        EXPECT_EQ(pixelsCollide(2, a.s, b.s, 0, 0, 3, 5), c.hitStep2) << c.px << "," << c.py;
    }
    // Corner taken from A's side this time: B covers A, which starts at (7, 7).
    Picture a(6, 6), b(20, 20);
    a.set(0, 0);
    b.fill(solid);
    EXPECT_TRUE(pixelsCollide(2, a.s, b.s, 7, 7, 0, 0));
}

TEST(PixelsCollide, AOneColumnIntersectionIsStillTested) {
    Picture a(10, 10), b(10, 10);
    a.set(9, 4);
    b.set(0, 4);
    // Only column 9 of A meets column 0 of B.
    EXPECT_TRUE(pixelsCollide(2, a.s, b.s, 0, 0, 9, 0));
    EXPECT_FALSE(pixelsCollide(2, a.s, b.s, 0, 0, 9, 1)) << "row 4 of A is an odd row here";
}

TEST(PixelsCollide, GivenWidthsLimitTheTest) {
    // A strip of two 10-pixel frames; only the second frame is solid.
    Picture strip(20, 10), ground(40, 10);
    for (int x = 10; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            strip.set(x, y);
    ground.fill(solid);

    EXPECT_TRUE(pixelsCollide(1, strip.s, ground.s, 0, 0, 0, 0));
    EXPECT_FALSE(pixelsCollide(1, strip.s, ground.s, 0, 0, 10, 0, 0, 40));
    EXPECT_TRUE(pixelsCollide(1, strip.s, ground.s, 0, 0, 20, 0, 0, 40));
    // B's given width ends the ground before the solid frame.
    EXPECT_FALSE(pixelsCollide(1, strip.s, ground.s, 0, 0, 20, 0, 0, 10));
    EXPECT_TRUE(pixelsCollide(1, strip.s, ground.s, 0, 0, 20, 0, 0, 11));
}

TEST(PixelsCollide, MissingSurfacesAndOversizedWidthsAreSafe) {
    Picture a(4, 4), b(4, 4);
    a.fill(solid);
    b.fill(solid);
    EXPECT_FALSE(pixelsCollide(2, nullptr, b.s, 0, 0, 0, 0));
    EXPECT_FALSE(pixelsCollide(2, a.s, nullptr, 0, 0, 0, 0));
    EXPECT_FALSE(pixelsCollide(2, a.s, nullptr, 0, 0, 4, 0, 0, 4));
    // A width past the picture never reaches beyond its pixels.
    EXPECT_FALSE(pixelsCollide(1, a.s, b.s, 0, 0, 100, 50, 0, 4));
    EXPECT_TRUE(pixelsCollide(1, a.s, b.s, 0, 0, 100, 3, 3, 100));
}

TEST(GameObjectPosition, TruncatesTowardZero) {
    const std::pair<double, int> cases[] = {{5.9, 5}, {-3.7, -3}, {-0.4, 0}, {0.0, 0}, {12.0, 12}};
    Item item;
    for (auto [value, expected] : cases) {
        item.x = value;
        item.y = -value;
        EXPECT_EQ(item.getX(), expected) << value;
        EXPECT_EQ(item.getY(), -expected) << value;
    }
}

} // namespace
