// The SDL 1.2, SDL_image, SDL_ttf and SDL_mixer functions the game calls,
// implemented for the page by the Web* classes. Declared by SDL's own
// headers, so the game's sources build unchanged.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <emscripten.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WebAudio.h"
#include "WebEffects.h"
#include "WebEvents.h"
#include "WebFont.h"
#include "WebPicture.h"
#include "WebRWops.h"
#include "WebScreen.h"
#include "WebVideo.h"

extern "C" {
// In the page's JavaScript (fathomdrift.js).
void fd_set_title(const char* title);
}

// SDL_ttf's header only names this struct, so its contents can be chosen here. The handle owns its
// font, and deleting the one frees the other.
struct _TTF_Font {
    std::unique_ptr<WebFont> font;
};

namespace {

// One buffer shared by SDL, SDL_image, SDL_ttf and SDL_mixer, whose own error calls are macros for
// SDL's. It holds the latest message only.
char lastError[256] = "";
double startedAt = 0;
bool ttfReady = false;

} // namespace

extern "C" {

void SDL_SetError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a longer message to 255 characters and still ends it with a zero.
    std::vsnprintf(lastError, sizeof lastError, format, args);
    va_end(args);
}

// Callers get the buffer itself, not a copy, so the text they hold changes with the next
// SDL_SetError or SDL_ClearError.
char* SDL_GetError(void) {
    return lastError;
}

void SDL_ClearError(void) {
    lastError[0] = 0;
}

// The page's SDL is SDL 1.2's interface; it has no joystick of its own.
const SDL_version* SDL_Linked_Version(void) {
    // Static, since the caller keeps a pointer to it after the return.
    static const SDL_version version = {1, 2, 15};
    return &version;
}

int SDL_Init(Uint32 flags) {
    // Only the first call sets the clock, so a second SDL_Init does not send SDL_GetTicks back to
    // zero.
    if (!startedAt)
        startedAt = emscripten_get_now();
    return SDL_InitSubSystem(flags);
}

int SDL_InitSubSystem(Uint32 flags) {
    // Video is the one flag that does anything here, as input events come with it. The rest are
    // accepted, and the result is 0 for each.
    if (flags & SDL_INIT_VIDEO)
        WebEvents::listen();
    return 0;
}

void SDL_QuitSubSystem(Uint32) {}

// Ends nothing: the clock runs on, and sound stays open until Mix_CloseAudio.
void SDL_Quit(void) {}

// Answers with the flags asked about and keeps no record of what was started.
Uint32 SDL_WasInit(Uint32 flags) {
    return flags;
}

// The fraction is dropped: 16.7 ms after SDL_Init gives 16. Before SDL_Init startedAt is still 0,
// so the result is emscripten_get_now's own count.
Uint32 SDL_GetTicks(void) {
    return static_cast<Uint32>(emscripten_get_now() - startedAt);
}

// Nothing waits on a page; what the game waits for is the device playing
// (the close's glide to silence), so that much sound is played through.
void SDL_Delay(Uint32 ms) {
    // Returns without waiting. The effects' callbacks run inside this call, on the caller's
    // thread, so the caller must not be in the middle of changing what they read.
    if (WebAudio::isOpen())
        WebAudio::advance(ms);
}

int SDL_PollEvent(SDL_Event* event) {
    return WebEvents::poll(event) ? 1 : 0;
}

// Pushed events join the queue that the touch keys use. A null event is refused with -1.
int SDL_PushEvent(SDL_Event* event) {
    if (!event)
        return -1;
    WebEvents::push(*event);
    return 0;
}

// The filter is dropped and will not be called, so events reach the game unfiltered.
void SDL_SetEventFilter(SDL_EventFilter) {}

// Reports events of each type as enabled; a request to ignore a type changes nothing.
Uint8 SDL_EventState(Uint8, int) {
    return SDL_ENABLE;
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32) {
    // Zero means the current depth in SDL 1.2, which is 32 here. Other depths fail, as WebScreen's
    // pixels are Uint32 values. The flags are not used.
    if (bpp != 32 && bpp != 0) {
        SDL_SetError("Only 32-bit video in the page");
        return nullptr;
    }
    return WebScreen::open(width, height);
}

SDL_Surface* SDL_GetVideoSurface(void) {
    return WebScreen::surface();
}

void SDL_WM_SetCaption(const char* title, const char*) {
    if (title)
        fd_set_title(title);
}

// Zero tells the caller that there is no window information, and the structure is left unwritten.
int SDL_GetWMInfo(SDL_SysWMinfo*) {
    return 0;
}

void SDL_UpdateRects(SDL_Surface* screen, int count, SDL_Rect* rects) {
    // Only the screen has a canvas behind it; updates of other surfaces are ignored.
    if (screen == WebScreen::surface())
        WebScreen::update(count, rects);
}

void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    if (!screen)
        return;
    // Four zeros are SDL's way of asking for the whole screen: on a 640 by 480 screen they become
    // 0, 0, 640, 480. Zero width or height with other values nonzero is passed on, and
    // WebScreen::update skips it as empty.
    if (x == 0 && y == 0 && w == 0 && h == 0) {
        w = screen->w;
        h = screen->h;
    }
    // SDL_Rect has 16-bit fields, so the values must fit them. Parts outside the screen need no
    // care here, as WebScreen::update clips them.
    SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                  static_cast<Uint16>(h)};
    SDL_UpdateRects(screen, 1, &r);
}

// There is no second buffer to swap: a flip sends the whole surface to the page, which costs more
// than updating the changed rectangles.
int SDL_Flip(SDL_Surface* screen) {
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    return 0;
}

SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 rmask,
                                  Uint32 gmask, Uint32 bmask, Uint32 amask) {
    SDL_Surface* s =
        WebVideo::createSurface(flags, width, height, depth, rmask, gmask, bmask, amask);
    if (!s)
        SDL_SetError("Out of memory or an unsupported depth");
    return s;
}

void SDL_FreeSurface(SDL_Surface* surface) {
    // The screen belongs to WebScreen, which frees it when the size changes. Freeing it here would
    // leave WebScreen::screen pointing at freed memory.
    if (surface && surface != WebScreen::surface())
        WebVideo::freeSurface(surface);
}

int SDL_LockSurface(SDL_Surface* surface) {
    if (!surface)
        return -1;
    // Locks are counted, so two locks need two unlocks.
    ++surface->locked;
    return 0;
}

void SDL_UnlockSurface(SDL_Surface* surface) {
    // The count stops at zero, so an extra unlock cannot make it negative.
    if (surface && surface->locked)
        --surface->locked;
}

int SDL_FillRect(SDL_Surface* target, SDL_Rect* rect, Uint32 colour) {
    return WebVideo::fillRect(target, rect, colour);
}

// SDL_BlitSurface is a macro for this name, so the game's ordinary blits arrive here.
int SDL_UpperBlit(SDL_Surface* source, SDL_Rect* sourceRect, SDL_Surface* target,
                  SDL_Rect* targetRect) {
    const int result = WebVideo::blit(source, sourceRect, target, targetRect);
    // Only a negative result sets the message; the result itself is passed back unchanged.
    if (result < 0)
        SDL_SetError("Blit refused");
    return result;
}

SDL_bool SDL_SetClipRect(SDL_Surface* surface, const SDL_Rect* rect) {
    return WebVideo::setClipRect(surface, rect);
}

// With either pointer null nothing is written, and the caller's rectangle keeps its old values.
void SDL_GetClipRect(SDL_Surface* surface, SDL_Rect* rect) {
    if (surface && rect)
        *rect = surface->clip_rect;
}

int SDL_SetAlpha(SDL_Surface* surface, Uint32 flags, Uint8 alpha) {
    return WebVideo::setAlpha(surface, flags, alpha);
}

int SDL_SetColorKey(SDL_Surface* surface, Uint32 flags, Uint32 key) {
    return WebVideo::setColorKey(surface, flags, key);
}

Uint32 SDL_MapRGB(const SDL_PixelFormat* const format, const Uint8 r, const Uint8 g,
                  const Uint8 b) {
    return WebVideo::mapRGB(format, r, g, b);
}

Uint32 SDL_MapRGBA(const SDL_PixelFormat* const format, const Uint8 r, const Uint8 g, const Uint8 b,
                   const Uint8 a) {
    return WebVideo::mapRGBA(format, r, g, b, a);
}

void SDL_GetRGBA(Uint32 pixel, const SDL_PixelFormat* const format, Uint8* r, Uint8* g, Uint8* b,
                 Uint8* a) {
    WebVideo::getRGBA(pixel, format, r, g, b, a);
}

void SDL_GetRGB(Uint32 pixel, const SDL_PixelFormat* const format, Uint8* r, Uint8* g, Uint8* b) {
    // getRGBA is given a place for alpha, and the value is then thrown away.
    Uint8 a;
    WebVideo::getRGBA(pixel, format, r, g, b, &a);
}

SDL_RWops* SDL_RWFromFile(const char* path, const char* mode) {
    return WebRWops::fromFile(path, mode);
}

SDL_RWops* SDL_RWFromFP(FILE* file, int autoclose) {
    return WebRWops::fromFP(file, autoclose != 0);
}

SDL_RWops* SDL_RWFromMem(void* memory, int size) {
    return WebRWops::fromMem(memory, size);
}

SDL_RWops* SDL_RWFromConstMem(const void* memory, int size) {
    return WebRWops::fromConstMem(memory, size);
}

SDL_RWops* SDL_AllocRW(void) {
    return WebRWops::alloc();
}

void SDL_FreeRW(SDL_RWops* source) {
    WebRWops::free(source);
}

SDL_Surface* IMG_Load(const char* path) {
    SDL_Surface* s = WebPicture::load(path);
    if (!s)
        SDL_SetError("Couldn't load %s", path ? path : "(none)");
    return s;
}

SDL_Surface* IMG_Load_RW(SDL_RWops* source, int freeSource) {
    if (!source) {
        SDL_SetError("Passed a NULL data source");
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    // The source is read in full first, so it can be closed before the picture is decoded from
    // bytes.
    const bool read = WebRWops::readAll(source, bytes);
    // Closed whether or not the read worked: a caller who passed freeSource has given the source
    // up. Only a null source returns earlier.
    if (freeSource)
        SDL_RWclose(source);
    // A failed read and an unknown format end alike, in a null surface and the same message.
    SDL_Surface* s =
        read ? WebPicture::fromMemory(bytes.data(), static_cast<int>(bytes.size())) : nullptr;
    if (!s)
        SDL_SetError("Unsupported image format");
    return s;
}

int TTF_Init(void) {
    // Only a flag for TTF_WasInit; opening a font does not look at it.
    ttfReady = true;
    return 0;
}

int TTF_WasInit(void) {
    return ttfReady ? 1 : 0;
}

void TTF_Quit(void) {
    ttfReady = false;
}

TTF_Font* TTF_OpenFont(const char* path, int pointSize) {
    std::unique_ptr<WebFont> font = WebFont::open(path, pointSize);
    // Checked before the handle is made, so a handle from here holds a font, and the text
    // functions test only the handle for null.
    if (!font) {
        SDL_SetError("Couldn't open font %s", path ? path : "(none)");
        return nullptr;
    }
    auto* handle = new _TTF_Font();
    handle->font = std::move(font);
    return handle;
}

TTF_Font* TTF_OpenFontRW(SDL_RWops* source, int freeSource, int pointSize) {
    if (!source) {
        SDL_SetError("Passed a NULL font source");
        return nullptr;
    }
    // The font keeps its own copy: SDL_ttf reads as it draws, the page's
    // font reads from memory it owns.
    std::vector<unsigned char> bytes;
    const bool read = WebRWops::readAll(source, bytes);
    // The source can go now, as the font is built from bytes. It is closed after a failed read
    // too.
    if (freeSource)
        SDL_RWclose(source);
    std::unique_ptr<WebFont> font =
        read ? WebFont::fromBytes(std::move(bytes), pointSize) : nullptr;
    if (!font) {
        SDL_SetError("Couldn't load font file");
        return nullptr;
    }
    auto* handle = new _TTF_Font();
    handle->font = std::move(font);
    return handle;
}

// Deleting null does nothing, so a font that failed to open may be passed.
void TTF_CloseFont(TTF_Font* font) {
    delete font;
}

int TTF_SizeText(TTF_Font* font, const char* text, int* w, int* h) {
    // SDL_ttf's convention is 0 for success and -1 for failure, the reverse of what size returns.
    // A null font counts as a failure.
    return font && font->font->size(text, w, h) ? 0 : -1;
}

SDL_Surface* TTF_RenderText_Blended(TTF_Font* font, const char* text, SDL_Color colour) {
    return font ? font->font->renderBlended(text, colour) : nullptr;
}

// The page has no audio thread: the game and the effects share one.
void SDL_LockAudio(void) {}

void SDL_UnlockAudio(void) {}

// Only the frequency is used. Opens are not counted: a second one succeeds and keeps the first
// rate, and a single Mix_CloseAudio closes the sound.
int Mix_OpenAudio(int frequency, Uint16, int, int) {
    if (WebAudio::open(frequency) < 0) {
        SDL_SetError("No Web Audio in this browser");
        return -1;
    }
    return 0;
}

void Mix_CloseAudio(void) {
    WebAudio::close();
}

// Returns 0 when closed, leaving the outputs alone. When open it reports 16-bit stereo whatever
// Mix_OpenAudio was asked for, and a null output is skipped.
int Mix_QuerySpec(int* frequency, Uint16* format, int* channels) {
    if (!WebAudio::isOpen())
        return 0;
    if (frequency)
        *frequency = WebAudio::frequency();
    if (format)
        *format = AUDIO_S16SYS;
    if (channels)
        *channels = 2;
    return 1;
}

int Mix_AllocateChannels(int count) {
    return WebAudio::allocate(count);
}

int Mix_ReserveChannels(int count) {
    return WebAudio::reserve(count);
}

// Mix_LoadWAV is a macro for this with freeSource set, so its source is closed by the load.
Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* source, int freeSource) {
    return WebAudio::load(source, freeSource);
}

void Mix_FreeChunk(Mix_Chunk* chunk) {
    WebAudio::free(chunk);
}

int Mix_VolumeChunk(Mix_Chunk* chunk, int volume) {
    return WebAudio::volumeOf(chunk, volume);
}

// Mix_PlayChannel is a macro for this. The time limit in the last argument is not used.
int Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int) {
    return WebAudio::play(channel, chunk, loops);
}

int Mix_Volume(int channel, int volume) {
    return WebAudio::volume(channel, volume);
}

int Mix_HaltChannel(int channel) {
    return WebAudio::halt(channel);
}

void Mix_Pause(int channel) {
    WebAudio::pause(channel);
}

void Mix_Resume(int channel) {
    WebAudio::resume(channel);
}

int Mix_Playing(int channel) {
    return WebAudio::playing(channel);
}

int Mix_Paused(int channel) {
    return WebAudio::paused(channel);
}

// Register after Mix_PlayChannelTimed, not before: WebAudio::play removes the channel's effects as
// it starts a sound.
int Mix_RegisterEffect(int channel, Mix_EffectFunc_t effect, Mix_EffectDone_t done,
                       void* argument) {
    return WebEffects::add(channel, effect, done, argument);
}

int Mix_UnregisterEffect(int channel, Mix_EffectFunc_t effect) {
    return WebEffects::remove(channel, effect);
}

int Mix_UnregisterAllEffects(int channel) {
    WebEffects::removeAll(channel);
    // SDL_mixer's nonzero for success, given even if the channel had no effects.
    return 1;
}

// The callback is used by WebAudio::advance, which asks WebEffects for the gain of the whole mix.
void Mix_SetPostMix(void (*mix)(void* argument, Uint8* stream, int bytes), void* argument) {
    WebEffects::setPostMix(mix, argument);
}

} // extern "C"
