#include "Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "BaseEngine.h"
#include "ChangedRegion.h"
#include "FastBlit.h"
#include "IGameContext.h"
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

// A layer is either complete or holds no surface that could be drawn or read.
void makeInert(Terrain& layer) {
    layer.painter.cancel();
    SDL_FreeSurface(layer.currentSurface);
    SDL_FreeSurface(layer.nextSurface);
    layer.currentSurface = nullptr;
    layer.nextSurface = nullptr;
    layer.currentRuns.clear();
    layer.nextRuns.clear();
    layer.ready = false;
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

Terrain::Terrain(BaseEngine* engine, Uint32 viewWidth, int layerHeight, Uint32 colour)
    : DisplayableObject(engine), colour(colour),
      segmentCount(static_cast<Uint32>(viewWidth * (1.0 / config::terrain::pointSpacing))),
      layerHeight(layerHeight) {}

Terrain::~Terrain() {
    SDL_FreeSurface(currentSurface);
    SDL_FreeSurface(nextSurface);
}

bool Terrain::initialise() {
    makeInert(*this);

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

    const bool madeCurrent = createChunkSurface(currentSurface);
    const bool madeNext = createChunkSurface(nextSurface);
    if (!(madeCurrent && madeNext)) {
        makeInert(*this);
        return false;
    }
    drawChunk(currentSurface, currentPointY.data());
    drawChunk(nextSurface, nextPointY.data());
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

bool Terrain::createChunkSurface(SDL_Surface*& surface) {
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
    if (surface && surface->pixels)
        std::memset(surface->pixels, 0, static_cast<size_t>(surface->h) * surface->pitch);
    return surface != nullptr;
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
        rowsDrawn.swap(rowsNow);
    }
    drawnKnown = knew || findRows(fromDrawn, rowsDrawn);
}

bool Terrain::findRows(DrawnFrom& from, std::vector<std::uint64_t>& rows) {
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
    rows.assign(static_cast<size_t>(std::max(0, screen->h)), rowEmpty);
    // The chunks drawn, as the draw goes: the next one only once complete.
    struct Chunk {
        SDL_Surface* surface;
        const OpaqueRuns* runs;
        int left, right; // the clip's columns it covers
    } chunks[2];
    int count = 0;
    for (int k = 0; k < (from.nextDrawn ? 2 : 1); ++k) {
        SDL_Surface* surface = k == 0 ? currentSurface : nextSurface;
        OpaqueRuns& runs = k == 0 ? currentRuns : nextRuns;
        if (runs.of() != surface)
            runs.build(surface);
        if (!fastBlitRunsOwnPath(surface, runs, screen))
            return false;
        const int x = k == 0 ? from.currentX : from.nextX;
        const int left = std::max(x, static_cast<int>(clip.x));
        const int right = std::min(x + surface->w, clip.x + clip.w);
        if (right > left)
            chunks[count++] = {surface, &runs, left, right};
    }
    // Whether the chunks side by side cover the clip edge to edge.
    bool whole = count > 0 && chunks[0].left == clip.x;
    int reach = count > 0 ? chunks[0].right : 0;
    for (int k = 1; k < count; ++k) {
        whole = whole && chunks[k].left <= reach;
        reach = std::max(reach, chunks[k].right);
    }
    whole = whole && reach >= clip.x + clip.w;
    for (int k = 0; k < from.rows; ++k) {
        const int y = from.y + k;
        const int r = from.top + k;
        if (y < clip.y || y >= clip.y + clip.h || y < 0 || y >= screen->h)
            continue;
        std::uint64_t state = rowEmpty;
        for (int c = 0; c < count; ++c) {
            std::uint64_t mine = rowMixed;
            if (r >= 0 && r < chunks[c].surface->h) {
                const OpaqueRuns::Run* run = chunks[c].runs->first(r);
                const OpaqueRuns::Run* end = chunks[c].runs->last(r);
                if (run == end)
                    mine = rowEmpty;
                else if (end - run == 1 && run->begin == 0 && run->end == chunks[c].surface->w)
                    mine = rowOf(run->pixel);
            }
            state = c == 0 || mine == state ? mine : rowMixed;
        }
        // One value edge to edge only where the chunks leave no gap.
        if (state != rowEmpty && !whole)
            state = rowMixed;
        rows[static_cast<size_t>(y)] = state;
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
    if (!findRows(fromNow, rowsNow) || rowsNow.size() != rowsDrawn.size())
        return false;
    nowKnown = true;
    if (fromNow == fromDrawn)
        return true;
    // A row changed unless it holds nothing, or one value edge to edge, as
    // before; a row with an edge in it counts as changed.
    int from = -1;
    for (size_t y = 0; y <= rowsNow.size(); ++y) {
        const bool same =
            y == rowsNow.size() || (rowsNow[y] == rowsDrawn[y] && rowsNow[y] != rowMixed);
        if (!same && from < 0)
            from = static_cast<int>(y);
        if (same && from >= 0) {
            region.add(fromNow.clipX, from, fromNow.clipW, static_cast<int>(y) - from);
            from = -1;
        }
    }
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
    auto paint = [](void* context, int y, int x1, int x2, Uint32 pixel) {
        return static_cast<BaseEngine*>(context)->eraseToColour(y, x1, x2, pixel);
    };
    SDL_Surface* screen = engine->getScreen();
    const bool nextDrawn = !painter.busy() && nextSurface;
    for (int k = 0; k < (nextDrawn ? 2 : 1); ++k) {
        SDL_Surface* surface = k == 0 ? currentSurface : nextSurface;
        OpaqueRuns& runs = k == 0 ? currentRuns : nextRuns;
        if (runs.of() != surface)
            runs.build(surface);
        // A refusal comes at the first span or not at all; spans handed
        // over before one would be drawn over with the same pixels.
        erasedAsDrawn[k] = fastBlitRunsOwnPath(surface, runs, screen) &&
                           fastBlitRunsSpans(surface, runs, &source, screen,
                                             k == 0 ? &currentRect : &nextRect, paint, engine);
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
            makeInert(*this);
            return;
        }
        if (paintOverPasses)
            painter.start(nextSurface, reused, pointX, nextPointY.data(), colour,
                          colour - bodyShade, shadeDepth);
        else
            drawChunk(nextSurface, nextPointY.data());
        offset = 0.0;

        notifyObservers();
        if (IGameContext* game = IGameContext::of(engine))
            game->rebuildObjectList();
    } else if (painter.busy()) {
        painter.step(*engine);
    }

    offset = offset - elapsed * speed / 1000;
    currentRect.x = static_cast<Sint16>(static_cast<int>(offset));
    nextRect.x = static_cast<Sint16>(static_cast<int>(chunkWidth + offset));
}
