#pragma once
#include <SDL.h>
#include <memory>
#include <vector>

#include "ChunkPainter.h"
#include "ChunkTiles.h"
#include "DisplayableObject.h"
#include "GameConfig.h"
#include "IListRebuild.h"
#include "IObservable.h"
#include "OpaqueRuns.h"

class GameObject;

// One endless sea-floor layer: two chunks of generated landscape, each
// rendered once into its own surface and blitted every frame.
class Terrain : public DisplayableObject, public IObservable {
  public:
    Terrain(BaseEngine* engine, Uint32 viewWidth, int layerHeight, Uint32 colour);
    ~Terrain() override;
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    void draw() override;
    void erase() override;
    void getUpdateRect(SDL_Rect* out) const override;
    void update(int elapsed) override;
    bool reportChanges(ChangedRegion& region) override;
    virtual void generateProfile(double* y, int& top, double startY, double endY);

    bool initialise();
    // The speed at which the layer scrolls while it moves, from now on.
    void cruiseAt(double pixelsPerSecond);
    // Scrolls at its cruising speed, or stands still.
    void scroll(bool moving);
    // Where the current chunk stands, as a run begins.
    void placeAt(double chunkOffset) { offset = chunkOffset; }
    // writeThrough: its pages are written at once (see the source).
    bool createChunkSurface(SDL_Surface*& surface, bool writeThrough = true);
    // Writes every page of both chunk surfaces (each byte as it is), as a
    // new surface's write-through would; the first two wait for this until
    // after the first frame.
    void settleChunkPages();
    void drawChunk(SDL_Surface* surface, const double* y);

    // Paints each new chunk over later passes from now on: a regeneration
    // only draws the new profile; the next chunk's pixels are painted a step
    // per update after it and are complete before the layer draws any of
    // them, before the chunk becomes current, and before a collision test
    // reads them (through finishChunkUnder). Without it each chunk is drawn
    // at once.
    void paintOverLaterPasses() { paintOverPasses = true; }
    bool chunkPending() const { return painter.busy(); }
    // Completes the next chunk's pixels now.
    void finishChunk();
    // The rows of the band it draws this pass, from its top.
    int drawnRows() const;
    // Whether it is the first object the engine draws.
    bool drawnFirst() const;
    // Blits a complete chunk through its opaque runs (built on first use).
    void blitChunk(SDL_Surface* surface, OpaqueRuns& runs, SDL_Rect source, SDL_Rect destination);
    // A pixel test is about to read the chunk surfaces under the screen
    // columns x to x + w - 1, the chunks placed as the layer shows them: the
    // next chunk is completed first if the columns reach it.
    void finishChunkUnder(int x, int w);

    // Who lists the objects anew after each new chunk (none: nobody).
    void askRebuildsOf(IListRebuild* list) { rebuilds = list; }

    // The layer drawn over this one later in the same pass (the near sea
    // floor over the far one): rows it covers from edge to edge of the
    // window are not blitted, since its opaque pixels replace them.
    void setCover(const Terrain* layer) { cover = layer; }
    // The first screen row from which this layer, as it draws this pass,
    // is opaque across the whole window; the window's height when none is.
    int opaqueFromRow() const;

    // Whether the picture at the object's place (its first pictureWidth
    // columns, all when negative) touches the ground of either chunk, as
    // the layer shows them; a layer that is not ready touches nothing.
    bool touches(const GameObject& object, int pictureWidth = -1);
    bool isReady() const { return ready; }
    // Pixels per second it scrolls at now.
    double scrollSpeed() const { return speed; }
    // The next chunk's profile: its points' heights, as the items are laid
    // along it.
    const std::vector<double>& nextProfile() const { return nextPointY; }
    int profilePoints() const { return pointCount; }
    double width() const { return chunkWidth; }

    // What a draw of the layer depends on; the same inputs draw the same.
    struct DrawnFrom {
        int currentX = 0, nextX = 0, y = 0, top = 0, rows = 0, clipX = 0, clipW = 0;
        bool nextDrawn = false;
        unsigned chunks = 0;
        bool operator==(const DrawnFrom&) const = default;
    };
    // Per band of 32 screen columns, the screen rows within which what the
    // layer leaves can vary: nothing above top, and from bottom on `below`
    // down to the last row drawn when settled.
    struct Band {
        int top = 0, bottom = 0;
        Uint32 below = 0;
        bool settled = true;
    };
    // This pass's inputs and bands; false when a chunk is not drawn through
    // its runs.
    bool findBands(DrawnFrom& from, std::vector<Band>& bands);
    // A chunk's tiles, built from its runs once per content of them.
    const ChunkTiles& tilesOf(SDL_Surface* surface, const OpaqueRuns& runs);
    // Test seam: while above 0, each chunk surface creation fails and counts it down.
    static int failChunkSurfaces;

  private:
    friend class TerrainProbe;

    // Frees both chunks: a layer is either complete or holds no surface
    // that could be drawn or read.
    void makeInert();

    // Outlived by nothing that asked the engine to call back.
    std::shared_ptr<int> lifeToken = std::make_shared<int>(0);
    Uint32 colour;
    Uint32 segmentCount;
    int layerHeight;
    bool ready = false;
    SDL_Surface* currentSurface = nullptr;
    SDL_Surface* nextSurface = nullptr;
    SDL_Rect currentRect{};
    SDL_Rect nextRect{};
    int currentTop = 0;
    int nextTop = 0;
    int top = 0;
    int chunkSegments = 0;
    int pointCount = 0;
    double chunkWidth = 0.0;
    std::vector<double> pointX;
    std::vector<double> currentPointY;
    std::vector<double> nextPointY;
    double offset = config::terrain::startOffset;
    double roughness = config::terrain::roughness;
    double roughnessDecay = config::terrain::roughnessDecay;
    double speed = config::speed::nearTerrain;
    double cruiseSpeed = config::speed::nearTerrain;
    double lastEndY = 0.0;
    ChunkPainter painter;
    const Terrain* cover = nullptr;
    // Per chunk, the surface row from which every row is opaque over the
    // chunk's width; -1 until found (once the chunk's painting is over).
    mutable int currentOpaqueFrom = -1;
    mutable int nextOpaqueFrom = -1;
    // Per chunk, its opaque runs, built when it is first drawn complete.
    OpaqueRuns currentRuns;
    OpaqueRuns nextRuns;
    // Per chunk, whether this pass's erase left its runs as its draw would.
    bool erasedAsDrawn[2] = {false, false};

    bool paintOverPasses = false;
    DrawnFrom fromNow, fromDrawn;
    std::vector<Band> bandsNow, bandsDrawn;
    bool nowKnown = false, drawnKnown = false;
    ChunkTiles chunkTiles[2];
    // The runs' content each was built from (none yet: 0).
    unsigned tilesMade[2] = {0, 0};
    // Bumped whenever a chunk's pixels or places in the layer change.
    unsigned chunkChanges = 0;

    IListRebuild* rebuilds = nullptr;
};
