#include "Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "BaseEngine.h"
#include "ChangedRegion.h"
#include "FastBlit.h"
#include "GameObject.h"
#include "Random.h"

int Terrain::failChunkSurfaces = 0;

namespace {
// A darker copy of the profile, this many pixels deeper and this much
// darker, shades the floor.
constexpr double shadeDepth = 10.0;
constexpr Uint32 bodyShade = 0x00020405u;

double randomUnit() {
    return Random::next() / static_cast<double>(Random::max);
}

// Pixel test of a picture at (x, y) against one chunk surface. No chunk
// touches nothing.
bool touchesChunk(SDL_Surface* picture, int x, int y, SDL_Surface* chunk, int chunkX,
                  int pictureWidth) {
    if (!picture || !chunk)
        return false;
    if (pictureWidth < 0)
        return pixelsCollide(config::collision::pixelStep, picture, chunk, x, y, chunkX,
                             config::terrain::groundTop);
    return pixelsCollide(config::collision::pixelStep, picture, chunk, x, y,
                         std::min(pictureWidth, picture->w), chunkX, config::terrain::groundTop,
                         std::min(config::terrain::chunkWidth, chunk->w));
}

// The retired chunk's surface, cleared, serves as the new chunk's: the same
// as a fresh one, without handing 2-3 MB back to the allocator and taking
// it again (the fresh pages' first touches made the first regenerations of a
// run several times dearer than later ones). Returns false, with the retired
// surface released, where it does not fit. Without clear, the caller clears it.
bool reuseChunkSurface(SDL_Surface* retired, SDL_Surface*& surface, int width, int height,
                       int depth, bool clear) {
    if (!retired)
        return false;
    const SDL_PixelFormat* f = retired->format;
    const bool fits = Terrain::failChunkSurfaces == 0 && retired->w == width &&
                      retired->h == height && f->BitsPerPixel == depth && f->Rmask == 0x00FF0000u &&
                      f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu &&
                      f->Amask == 0xFF000000u && f->alpha == SDL_ALPHA_OPAQUE &&
                      (retired->flags & SDL_SRCALPHA) &&
                      !(retired->flags & (SDL_SRCCOLORKEY | SDL_RLEACCEL | SDL_HWSURFACE)) &&
                      !retired->locked && retired->pixels;
    if (!fits) {
        SDL_FreeSurface(retired);
        return false;
    }
    if (clear)
        std::memset(retired->pixels, 0, static_cast<size_t>(retired->h) * retired->pitch);
    SDL_SetClipRect(retired, nullptr);
    surface = retired;
    return true;
}

} // namespace

void Terrain::makeInert() {
    painter.cancel();
    SDL_FreeSurface(currentSurface);
    SDL_FreeSurface(nextSurface);
    currentSurface = nullptr;
    nextSurface = nullptr;
    currentRuns.clear();
    nextRuns.clear();
    ready = false;
}

Terrain::Terrain(BaseEngine* engine, Uint32 viewWidth, int layerHeight, Uint32 colour)
    : DisplayableObject(engine), colour(colour),
      segmentCount(static_cast<Uint32>(viewWidth * (1.0 / config::terrain::pointSpacing))),
      layerHeight(layerHeight) {}

Terrain::~Terrain() {
    SDL_FreeSurface(currentSurface);
    SDL_FreeSurface(nextSurface);
}

bool Terrain::initialise() {
    makeInert();

    chunkSegments = static_cast<int>(
        std::pow(2.0, std::ceil(std::log10(static_cast<double>(segmentCount)) / std::log10(2.0))));
    pointCount = chunkSegments + 2;
    pointX.assign(pointCount, 0.0);
    currentPointY.assign(pointCount, 0.0);
    nextPointY.assign(pointCount, 0.0);

    for (int i = 0; i < pointCount; ++i)
        pointX[i] = (i - 1) * static_cast<double>(config::terrain::pointSpacing);
    pointX[0] = pointX[1];
    pointX[pointCount - 1] = pointX[chunkSegments];
    chunkWidth = pointX[chunkSegments];

    generateProfile(currentPointY.data(), currentTop, 0.0, 0.0);
    generateProfile(nextPointY.data(), nextTop, lastEndY, 0.0);
    top = std::min(currentTop, nextTop);
    getUpdateRect(&currentRect);
    getUpdateRect(&nextRect);

    // The write-through of the first two waits until the window shows its
    // first frame: before it, the open water is only read, and reading
    // untouched pages costs far less than writing them.
    const bool madeCurrent = createChunkSurface(currentSurface, false);
    const bool madeNext = createChunkSurface(nextSurface, false);
    if (!(madeCurrent && madeNext)) {
        makeInert();
        return false;
    }
    drawChunk(currentSurface, currentPointY.data());
    drawChunk(nextSurface, nextPointY.data());
    if (engine)
        engine->afterFirstFrame([this, alive = std::weak_ptr<int>(lifeToken)] {
            if (alive.lock())
                settleChunkPages();
        });
    ready = true;
    return ready;
}

void Terrain::generateProfile(double* y, int& top, double startY, double endY) {
    if (startY == 0.0)
        startY = layerHeight * 0.5 - roughness + randomUnit() * roughness * 2.0;
    if (endY == 0.0)
        endY = layerHeight * 0.5 - roughness + randomUnit() * roughness * 2.0;

    lastEndY = endY;
    y[0] = startY;
    y[chunkSegments] = endY;

    double amplitude = roughness;
    for (int step = 1; step < chunkSegments; step *= 2) {
        const int length = chunkSegments / step;
        const int half = length / 2;
        amplitude = amplitude * roughnessDecay;
        for (int i = half; i < chunkSegments; i += length)
            y[i] = (y[i - half] + y[i + half]) * 0.5 + randomUnit() * amplitude * 3 - amplitude;
    }

    top = layerHeight;
    for (int i = 0; i <= chunkSegments; ++i)
        if (y[i] < top)
            top = static_cast<int>(y[i]);

    // Polygon order: the profile starts at point 1, closed by the two bottom corners.
    y[1] = startY;
    y[0] = layerHeight;
    y[pointCount - 1] = layerHeight;
}

bool Terrain::createChunkSurface(SDL_Surface*& surface, bool writeThrough) {
    if (failChunkSurfaces > 0) {
        --failChunkSurfaces;
        surface = nullptr;
        return false;
    }
    const int depth =
        engine && engine->getScreen() ? engine->getScreen()->format->BitsPerPixel : 32;
    surface = SDL_CreateRGBSurface(SDL_ANYFORMAT, static_cast<int>(chunkWidth), layerHeight, depth,
                                   0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    // SDL hands out fresh zero pages untouched; the open water above the
    // profile would first be written when the surface is cleared for reuse,
    // hundreds of page faults in the middle of play. Writing the zeros now
    // takes them while the layer is made.
    if (writeThrough && surface && surface->pixels)
        std::memset(surface->pixels, 0, static_cast<size_t>(surface->h) * surface->pitch);
    return surface != nullptr;
}

void Terrain::settleChunkPages() {
    for (SDL_Surface* surface : {currentSurface, nextSurface}) {
        if (!surface || !surface->pixels)
            continue;
        // A byte a page, written as it is: the content stays, the page is
        // the process's own from now on.
        auto* bytes = static_cast<volatile unsigned char*>(surface->pixels);
        const size_t size = static_cast<size_t>(surface->h) * surface->pitch;
        for (size_t at = 0; at < size; at += 4096)
            bytes[at] = bytes[at];
        bytes[size - 1] = bytes[size - 1];
    }
}

namespace {

// The first row from which every row down to the bottom is opaque over the
// first width columns; the surface's height when the bottom row is not (or
// the surface keeps no alpha in the top byte).
int opaqueFrom(SDL_Surface* s, int width) {
    if (!s || !s->pixels || s->format->BytesPerPixel != 4 || s->format->Amask != 0xFF000000u ||
        width > s->w)
        return s ? s->h : 0;
    for (int r = s->h - 1; r >= 0; --r) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                          static_cast<size_t>(r) * s->pitch);
        Uint32 all = 0xFF000000u;
        for (int x = 0; x < width; ++x)
            all &= row[x];
        if (all != 0xFF000000u)
            return r + 1;
    }
    return 0;
}

} // namespace

int Terrain::opaqueFromRow() const {
    const int height = engine->getHeight();
    SDL_Surface* screen = engine->getScreen();
    if (!ready || !currentSurface || !screen)
        return height;
    const int width = screen->clip_rect.x + screen->clip_rect.w;
    const int chunk = static_cast<int>(chunkWidth);
    const int cx = currentRect.x;
    if (screen->clip_rect.x < 0 || cx > 0)
        return height;
    if (currentOpaqueFrom < 0)
        currentOpaqueFrom = opaqueFrom(currentSurface, chunk);
    int from = currentOpaqueFrom;
    if (cx + chunk < width) {
        // The next chunk fills the rest, if it is complete and follows on.
        const int nx = nextRect.x;
        if (painter.busy() || !nextSurface || nx > cx + chunk || nx + chunk < width)
            return height;
        if (nextOpaqueFrom < 0)
            nextOpaqueFrom = opaqueFrom(nextSurface, chunk);
        from = std::max(from, nextOpaqueFrom);
    }
    return height - layerHeight + from;
}

void Terrain::drawChunk(SDL_Surface* surface, const double* y) {
    ++chunkChanges;
    if (surface == currentSurface) {
        currentOpaqueFrom = -1;
        currentRuns.clear();
    }
    if (surface == nextSurface) {
        nextOpaqueFrom = -1;
        nextRuns.clear();
    }
    // Without a surface the polygons would land on the screen.
    if (!surface)
        return;
    engine->drawPolygon(pointCount, pointX.data(), y, colour, surface);

    std::vector<double> ys(y, y + pointCount);
    for (int i = 1; i <= pointCount - 2; ++i)
        ys[i] += shadeDepth;
    engine->drawPolygon(pointCount, pointX.data(), ys.data(), colour - bodyShade, surface);
}

void Terrain::finishChunk() {
    if (painter.busy())
        painter.finish(*engine);
}

bool Terrain::touches(const GameObject& object, int pictureWidth) {
    SDL_Surface* picture = object.getImageSurface();
    const int x = object.getX();
    const int y = object.getY();
    // The next chunk may still be being painted.
    if (picture)
        finishChunkUnder(x, picture->w);
    const bool current = touchesChunk(picture, x, y, currentSurface,
                                      static_cast<int>(std::trunc(offset)), pictureWidth);
    const bool next = touchesChunk(
        picture, x, y, nextSurface,
        static_cast<int>(std::trunc(offset + config::terrain::chunkWidthD)), pictureWidth);
    return current || next;
}

void Terrain::finishChunkUnder(int x, int w) {
    // Rows are not told apart: the surfaces span the layer's full height.
    if (painter.busy() && w > 0 && x + w > static_cast<int>(std::trunc(offset + chunkWidth)))
        finishChunk();
}

int Terrain::drawnRows() const {
    int rows = layerHeight - top;
    if (cover) {
        // Screen rows from the band's top down to where the cover is whole.
        const int bandTop = engine->getHeight() - rows;
        rows = std::max(0, std::min(rows, cover->opaqueFromRow() - bandTop));
    }
    return rows;
}

bool Terrain::drawnFirst() const {
    const std::vector<DisplayableObject*>& listed = engine->getObjects();
    return !listed.empty() && listed.front() == this && engine->getBackground() &&
           engine->getScreen();
}

void Terrain::draw() {
    const bool knew = nowKnown;
    nowKnown = false;
    drawnKnown = false;
    if (!ready)
        return;
    const int rows = drawnRows();
    SDL_Rect source{0, static_cast<Sint16>(top), static_cast<Uint16>(static_cast<int>(chunkWidth)),
                    static_cast<Uint16>(rows)};
    // SDL writes the clipped result into the destination, so blit copies.
    // What the erase already left as drawn (this pass's erase, just before).
    const bool erased[2] = {erasedAsDrawn[0] && drawnFirst(), erasedAsDrawn[1] && drawnFirst()};
    erasedAsDrawn[0] = erasedAsDrawn[1] = false;
    SDL_Surface* screen = engine->getScreen();
    SDL_Rect band;
    getUpdateRect(&band);
    auto blit = [&](SDL_Surface* surface, OpaqueRuns& runs, const SDL_Rect& at) {
        engine->drawInChangedParts(band, [&] { blitChunk(surface, runs, source, at); });
    };
    if (rows > 0 && !erased[0])
        blit(currentSurface, currentRuns, currentRect);
    // A chunk still being painted is finished before any of it could land
    // on the screen; out of sight, the blit would write nothing.
    const SDL_Rect& clip = screen->clip_rect;
    if (painter.busy() && nextRect.x < clip.x + clip.w)
        finishChunk();
    if (!painter.busy() && rows > 0 && !erased[1])
        blit(nextSurface, nextRuns, nextRect);
    // What the next pass compares its own rows with.
    if (knew) {
        fromDrawn = fromNow;
        bandsDrawn.swap(bandsNow);
    }
    drawnKnown = knew || findBands(fromDrawn, bandsDrawn);
}

const ChunkTiles& Terrain::tilesOf(SDL_Surface* surface, const OpaqueRuns& runs) {
    for (int k = 0; k < 2; ++k)
        if (tilesMade[k] == runs.made())
            return chunkTiles[k];
    // The slot no chunk drawn now still uses.
    const int k = tilesMade[0] == currentRuns.made() || tilesMade[0] == nextRuns.made() ? 1 : 0;
    chunkTiles[k].build(runs, surface->w, surface->h);
    tilesMade[k] = runs.made();
    return chunkTiles[k];
}

bool Terrain::findBands(DrawnFrom& from, std::vector<Band>& bands) {
    SDL_Surface* screen = engine->getScreen();
    if (!ready || !screen || !currentSurface)
        return false;
    const SDL_Rect& clip = screen->clip_rect;
    from = {currentRect.x,
            nextRect.x,
            currentRect.y,
            top,
            std::max(0, drawnRows()),
            clip.x,
            clip.w,
            !painter.busy() && nextSurface,
            chunkChanges};
    // The chunks drawn, as the draw goes: the next one only once complete.
    struct Chunk {
        const ChunkTiles* tiles;
        int x, width;
    } chunks[2];
    int count = 0;
    for (int k = 0; k < (from.nextDrawn ? 2 : 1); ++k) {
        SDL_Surface* surface = k == 0 ? currentSurface : nextSurface;
        OpaqueRuns& runs = k == 0 ? currentRuns : nextRuns;
        if (runs.of() != surface)
            runs.build(surface);
        if (!fastBlitRunsOwnPath(surface, runs, screen))
            return false;
        // The blit's source is the chunk's full width from row top on.
        chunks[count++] = {&tilesOf(surface, runs), k == 0 ? from.currentX : from.nextX,
                           std::min(surface->w, static_cast<int>(chunkWidth))};
    }
    // The screen rows drawn, and the chunk row each begins with.
    const int y0 = std::max({from.y, static_cast<int>(clip.y), 0});
    const int y1 = std::min({from.y + from.rows, clip.y + clip.h, screen->h});
    auto toScreen = [&](int row) { return std::clamp(from.y + (row - from.top), y0, y1); };
    const int right = clip.x + clip.w;
    const int tile = ChunkTiles::tileWidth;
    bands.assign(static_cast<size_t>((clip.w + tile - 1) / tile), Band{});
    for (size_t s = 0; s < bands.size(); ++s) {
        const int x0 = clip.x + static_cast<int>(s) * tile, x1 = std::min(x0 + tile, right);
        Band& band = bands[s];
        int firstRow = INT32_MAX, lastRow = 0;
        bool any = false, settled = true;
        Uint32 below = 0;
        // The columns the chunks cover, left to right (they lie side by side).
        int coveredTo = x0;
        bool gap = false;
        for (int c = 0; c < count; ++c) {
            const int a = std::max(x0, chunks[c].x),
                      b = std::min(x1, chunks[c].x + chunks[c].width);
            if (b <= a)
                continue;
            gap = gap || a > coveredTo;
            coveredTo = std::max(coveredTo, b);
            const ChunkTiles& tiles = *chunks[c].tiles;
            const int t1 = std::min(tiles.count() - 1, (b - 1 - chunks[c].x) / tile);
            for (int t = (a - chunks[c].x) / tile; t <= t1; ++t) {
                const ChunkTiles::Tile& ct = tiles.at(t);
                firstRow = std::min(firstRow, ct.top);
                if (ct.bottom >= tiles.height()) {
                    settled = false;
                } else if (any && below != ct.below) {
                    settled = false;
                } else {
                    below = ct.below;
                    any = true;
                }
                lastRow = std::max(lastRow, ct.bottom);
            }
        }
        if (firstRow == INT32_MAX) {
            // Nothing of the layer in these columns.
            band = {y1, y1, 0, true};
            continue;
        }
        band.top = toScreen(firstRow);
        band.settled = settled && any && !gap && coveredTo >= x1;
        band.below = band.settled ? below : 0;
        band.bottom = band.settled ? std::max(band.top, toScreen(lastRow)) : y1;
    }
    return true;
}

bool Terrain::reportChanges(ChangedRegion& region) {
    nowKnown = false;
    SDL_Surface* screen = engine->getScreen();
    if (!ready || !drawnKnown || !screen)
        return false;
    // Finishing the next chunk here would draw during the erase.
    if (painter.busy() && nextRect.x < screen->clip_rect.x + screen->clip_rect.w)
        return false;
    if (!findBands(fromNow, bandsNow))
        return false;
    nowKnown = true;
    if (fromNow == fromDrawn)
        return true;
    const int y0 = std::min(fromNow.y, fromDrawn.y);
    const int y1 = std::max(fromNow.y + fromNow.rows, fromDrawn.y + fromDrawn.rows);
    if (fromNow.y != fromDrawn.y || fromNow.rows != fromDrawn.rows ||
        fromNow.clipX != fromDrawn.clipX || fromNow.clipW != fromDrawn.clipW ||
        bandsNow.size() != bandsDrawn.size()) {
        // The rows drawn moved: all of them may have changed.
        region.add(std::min(fromNow.clipX, fromDrawn.clipX), y0,
                   std::max(fromNow.clipW, fromDrawn.clipW), y1 - y0);
        return true;
    }
    // Above both tops nothing is drawn; from both bottoms on, the same value.
    // Neighbouring bands of rows much alike go as one rectangle: fewer,
    // larger parts cost less to draw than many narrow ones.
    const int tile = ChunkTiles::tileWidth;
    int left = 0, width = 0, top = 0, bottom = 0;
    auto flush = [&] {
        if (width > 0 && bottom > top)
            region.add(left, top, width, bottom - top);
        width = 0;
    };
    for (size_t s = 0; s < bandsNow.size(); ++s) {
        const Band& was = bandsDrawn[s];
        const Band& now = bandsNow[s];
        const int from = std::min(was.top, now.top);
        const int to = was.settled && now.settled && was.below == now.below
                           ? std::max(was.bottom, now.bottom)
                           : y1;
        const int x = fromNow.clipX + static_cast<int>(s) * tile;
        if (to <= from) {
            flush();
            continue;
        }
        const int joinedTop = std::min(top, from), joinedBottom = std::max(bottom, to);
        const long joined = static_cast<long>(width + tile) * (joinedBottom - joinedTop);
        const long apart =
            static_cast<long>(width) * (bottom - top) + static_cast<long>(tile) * (to - from);
        if (width > 0 && x == left + width && joined * 4 <= apart * 5) {
            width += tile;
            top = joinedTop;
            bottom = joinedBottom;
            continue;
        }
        flush();
        left = x;
        width = tile;
        top = from;
        bottom = to;
    }
    flush();
    return true;
}

void Terrain::blitChunk(SDL_Surface* surface, OpaqueRuns& runs, SDL_Rect source,
                        SDL_Rect destination) {
    // A chunk is complete when it is first drawn, so its runs hold from then
    // until it is redrawn or retired.
    if (runs.of() != surface)
        runs.build(surface);
    fastBlitRuns(surface, runs, &source, engine->getScreen(), &destination);
}

void Terrain::erase() {
    SDL_Rect r;
    getUpdateRect(&r);
    engine->copyBackgroundRect(r.x, r.y, r.w, r.h);
    erasedAsDrawn[0] = erasedAsDrawn[1] = false;
    if (!ready || !drawnFirst())
        return;
    // Nothing is drawn before this layer, so the erase can leave its opaque
    // runs as the draw would, and the draw need not go over them again.
    const int rows = drawnRows();
    if (rows <= 0)
        return;
    SDL_Rect source{0, static_cast<Sint16>(top), static_cast<Uint16>(static_cast<int>(chunkWidth)),
                    static_cast<Uint16>(rows)};
    SDL_Surface* screen = engine->getScreen();
    const bool nextDrawn = !painter.busy() && nextSurface;
    for (int k = 0; k < (nextDrawn ? 2 : 1); ++k) {
        SDL_Surface* surface = k == 0 ? currentSurface : nextSurface;
        OpaqueRuns& runs = k == 0 ? currentRuns : nextRuns;
        if (runs.of() != surface)
            runs.build(surface);
        erasedAsDrawn[k] =
            fastBlitRunsOwnPath(surface, runs, screen) &&
            engine->eraseWithLayer(surface, runs, &source, k == 0 ? &currentRect : &nextRect);
    }
}

void Terrain::getUpdateRect(SDL_Rect* out) const {
    const int rows = layerHeight - top;
    out->x = 0;
    out->y = static_cast<Sint16>(engine->getHeight() - rows);
    out->w = static_cast<Uint16>(static_cast<int>(chunkWidth));
    out->h = static_cast<Uint16>(rows);
}

void Terrain::cruiseAt(double pixelsPerSecond) {
    cruiseSpeed = pixelsPerSecond;
    speed = pixelsPerSecond;
}

void Terrain::scroll(bool moving) {
    speed = moving ? cruiseSpeed : 0.0;
}

void Terrain::update(int elapsed) {
    if (!ready)
        return;

    if (offset + chunkWidth <= 0) {
        // The next chunk becomes current whole.
        finishChunk();
        ++chunkChanges;
        // Retire the current chunk; the next one takes its place.
        SDL_Surface* retired = currentSurface;
        currentSurface = nextSurface;
        nextSurface = nullptr;
        currentOpaqueFrom = nextOpaqueFrom;
        nextOpaqueFrom = -1;
        std::swap(currentRuns, nextRuns);
        nextRuns.clear();
        currentPointY.swap(nextPointY);
        currentTop = nextTop;
        currentRect = nextRect;
        nextRect = SDL_Rect{};

        generateProfile(nextPointY.data(), nextTop, lastEndY, 0.0);
        top = std::min(currentTop, nextTop);
        getUpdateRect(&currentRect);
        getUpdateRect(&nextRect);

        const int depth =
            engine && engine->getScreen() ? engine->getScreen()->format->BitsPerPixel : 32;
        const bool reused = reuseChunkSurface(retired, nextSurface, static_cast<int>(chunkWidth),
                                              layerHeight, depth, !paintOverPasses);
        if (!reused && !createChunkSurface(nextSurface)) {
            // Half a layer cannot be drawn or collided with: stay inert.
            makeInert();
            return;
        }
        if (paintOverPasses)
            painter.start(nextSurface, reused, pointX, nextPointY.data(), colour,
                          colour - bodyShade, shadeDepth);
        else
            drawChunk(nextSurface, nextPointY.data());
        offset = 0.0;

        notifyObservers();
        if (rebuilds)
            rebuilds->rebuildObjectList();
    } else if (painter.busy()) {
        painter.step(*engine);
    }

    offset = offset - elapsed * speed / 1000;
    currentRect.x = static_cast<Sint16>(static_cast<int>(offset));
    nextRect.x = static_cast<Sint16>(static_cast<int>(chunkWidth + offset));
}
