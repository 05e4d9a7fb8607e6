/*
 * Replays a recorded track as a faint copy of the submarine's picture. follow takes the track,
 * update turns the run's play time into a position between two recorded places, and draw blits the
 * picture there while the ghost is visible. The position comes from play time, not from summed
 * elapsed time, so rounding does not build up.
 */
#include "GhostSubmarine.h"

#include <cmath>
#include <cstring>

#include "BaseEngine.h"
#include "FastBlit.h"
#include "RunModel.h"
#include "Submarine.h"

namespace {
int digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : 0;
}
// The place at index i of a track (four base-36 digits: x, y).
void placeAt(const std::string& places, std::size_t i, double& x, double& y) {
    // Needs i below the number of places. "0a1c" gives x = 0 * 36 + 10 = 10 and y = 1 * 36 + 12 =
    // 48.
    const char* p = places.data() + 4 * i;
    x = digit(p[0]) * 36 + digit(p[1]);
    y = digit(p[2]) * 36 + digit(p[3]);
}
} // namespace

GhostSubmarine::GhostSubmarine(BaseEngine* engine, const RunModel& run)
    : DisplayableObject(engine), run(run) {
    drawWidth = Submarine::image.width();
    drawHeight = Submarine::image.height();
}

GhostSubmarine::~GhostSubmarine() {
    SDL_FreeSurface(faint);
}

void GhostSubmarine::follow(std::string track, int step) {
    places = std::move(track);
    // An incomplete last place is dropped, 10 characters becoming 8, so placeAt does not read past
    // the end.
    places.resize(places.size() / 4 * 4);
    // update divides by the step, so it must stay above zero.
    stepMs = step > 0 ? step : 100;
    visible = !places.empty();
}

void GhostSubmarine::update(int) {
    previousScreenX = currentScreenX;
    previousScreenY = currentScreenY;
    const std::size_t count = places.size() / 4;
    if (count == 0)
        return;
    // Between the two places about the run's play time, as it moved.
    const double at = run.playTime * 1000.0 / stepMs;
    // At 1.25 s with 100 ms steps, at is 12.5: place 12, half way to place 13.
    const std::size_t i = static_cast<std::size_t>(std::floor(std::max(at, 0.0)));
    // Past its end the ghost's run was over: it goes.
    visible = i + 1 < count || (i + 1 == count && at == static_cast<double>(i));
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Both indices are held to the last place. An empty track has to return before this, as count
    // - 1 would wrap.
    placeAt(places, std::min(i, count - 1), x0, y0);
    placeAt(places, std::min(i + 1, count - 1), x1, y1);
    const double f = at - static_cast<double>(i);
    drawX = x0 + (x1 - x0) * f;
    drawY = y0 + (y1 - y0) * f;
    currentScreenX = static_cast<int>(drawX);
    currentScreenY = static_cast<int>(drawY);
    markRedrawArea();
}

SDL_Surface* GhostSubmarine::picture() {
    SDL_Surface* source = Submarine::image.surface;
    // Without a loaded source nothing is kept, so the next visible draw tries again.
    if (faint || !source)
        return faint;
    // The picture's own layout (alpha in the top byte), its alpha a third.
    const SDL_PixelFormat* f = source->format;
    faint = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, source->w, source->h, 32, f->Rmask,
                                 f->Gmask, f->Bmask, f->Amask);
    if (!faint)
        return nullptr;
    if (SDL_LockSurface(source) == 0) {
        for (int y = 0; y < source->h; ++y) {
            const Uint32* from = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(source->pixels) + y * source->pitch);
            Uint32* to =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(faint->pixels) + y * faint->pitch);
            // An alpha of 255 becomes 85; the colour bits stay as they are.
            for (int x = 0; x < source->w; ++x)
                to[x] = (from[x] & 0x00FFFFFFu) | (((from[x] >> 24) / 3) << 24);
        }
        SDL_UnlockSurface(source);
    }
    return faint;
}

void GhostSubmarine::draw() {
    SDL_Surface* p = visible ? picture() : nullptr;
    if (!p)
        return;
    SDL_Rect from = {0, 0, static_cast<Uint16>(p->w), static_cast<Uint16>(p->h)};
    SDL_Rect to = {static_cast<Sint16>(currentScreenX), static_cast<Sint16>(currentScreenY),
                   static_cast<Uint16>(p->w), static_cast<Uint16>(p->h)};
    fastBlit(p, &from, engine->getScreen(), &to);
}
