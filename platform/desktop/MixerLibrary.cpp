/*
 * Defines the Mix_ functions the game calls as thin forwards into an SDL_mixer opened at run time.
 * The first request for the call table builds one static Loaded, which looks up each listed name;
 * later requests reuse that outcome, good or bad, without a second try. When loading failed, the
 * forwards do nothing or return a fixed value, and Mix_OpenAudio also passes the reason to
 * SDL_SetError.
 */
#include "MixerLibrary.h"

#include <dlfcn.h>

namespace {

// ok turns true only after the last name resolves, so calls() never hands out a partly filled
// table.
struct Loaded {
    MixerLibrary::Calls calls;
    std::string why;
    bool ok = false;

    Loaded() {
        // Kept for the process's life, as a linked library is.
        void* library = dlopen("libSDL_mixer-1.2.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // dlerror can return null, which a std::string must not be assigned.
            const char* error = dlerror();
            why = error ? error : "libSDL_mixer-1.2.so.0 did not load";
            return;
        }
// Expands once per listed name. The cast takes its type from SDL_mixer's own declaration, and the
// lookup goes through the library's handle, so it finds the library's function and not the forward
// of the same name below. The return leaves the constructor: why names the first call missing and
// ok stays false.
#define FATHOMDRIFT_MIXER_RESOLVE(name)                                                            \
    calls.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                       \
    if (!calls.name) {                                                                             \
        why = "libSDL_mixer-1.2.so.0 has no " #name;                                               \
        return;                                                                                    \
    }
        FATHOMDRIFT_MIXER_CALLS(FATHOMDRIFT_MIXER_RESOLVE)
#undef FATHOMDRIFT_MIXER_RESOLVE
        ok = true;
    }
};

// Local to the function, so the library is opened at first use and not at program start.
Loaded& loaded() {
    static Loaded once;
    return once;
}

} // namespace

const MixerLibrary::Calls* MixerLibrary::calls() {
    return loaded().ok ? &loaded().calls : nullptr;
}

// Empty after a successful load.
const std::string& MixerLibrary::why() {
    return loaded().why;
}

// The game's Mix_ calls. Every one but Mix_OpenAudio comes only once the
// device opened, so after the library loaded; without it they do nothing.
extern "C" {

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
    const MixerLibrary::Calls* c = MixerLibrary::calls();
    if (!c) {
        // Passed through "%s" because a percent sign in the loader's text would otherwise be read
        // as a format.
        SDL_SetError("%s", MixerLibrary::why().c_str());
        return -1;
    }
    return c->Mix_OpenAudio(frequency, format, channels, chunksize);
}

void Mix_CloseAudio(void) {
    if (const MixerLibrary::Calls* c = MixerLibrary::calls())
        c->Mix_CloseAudio();
}

// On 0 the three outputs are left unwritten.
int Mix_QuerySpec(int* frequency, Uint16* format, int* channels) {
    const MixerLibrary::Calls* c = MixerLibrary::calls();
    return c ? c->Mix_QuerySpec(frequency, format, channels) : 0;
}

int Mix_AllocateChannels(int numchans) {
    const MixerLibrary::Calls* c = MixerLibrary::calls();
    return c ? c->Mix_AllocateChannels(numchans) : 0;
}

int Mix_ReserveChannels(int num) {
    const MixerLibrary::Calls* c = MixerLibrary::calls();
    return c ? c->Mix_ReserveChannels(num) : 0;
}

void Mix_SetPostMix(void (*mixFunc)(void* udata, Uint8* stream, int len), void* arg) {
    if (const MixerLibrary::Calls* c = MixerLibrary::calls())
        c->Mix_SetPostMix(mixFunc, arg);
}

Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* src, int freesrc) {
    if (const MixerLibrary::Calls* c = MixerLibrary::calls())
        return c->Mix_LoadWAV_RW(src, freesrc);
    // With freesrc set the stream is this call's to close, even when nothing can be loaded;
    // otherwise it would leak.
    if (src && freesrc)
        SDL_RWclose(src);
    return nullptr;
}

void Mix_FreeChunk(Mix_Chunk* chunk) {
    if (const MixerLibrary::Calls* c = MixerLibrary::calls())
        c->Mix_FreeChunk(chunk);
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks) {
    const MixerLibrary::Calls* c = MixerLibrary::calls();
    // -1 and not 0, since 0 is a valid channel.
    return c ? c->Mix_PlayChannelTimed(channel, chunk, loops, ticks) : -1;
}

int Mix_HaltChannel(int channel) {
    const MixerLibrary::Calls* c = MixerLibrary::calls();
    return c ? c->Mix_HaltChannel(channel) : 0;
}

void Mix_Pause(int channel) {
    if (const MixerLibrary::Calls* c = MixerLibrary::calls())
        c->Mix_Pause(channel);
}

void Mix_Resume(int channel) {
    if (const MixerLibrary::Calls* c = MixerLibrary::calls())
        c->Mix_Resume(channel);
}

int Mix_Paused(int channel) {
    const MixerLibrary::Calls* c = MixerLibrary::calls();
    return c ? c->Mix_Paused(channel) : 0;
}

int Mix_Playing(int channel) {
    const MixerLibrary::Calls* c = MixerLibrary::calls();
    return c ? c->Mix_Playing(channel) : 0;
}

int Mix_RegisterEffect(int chan, Mix_EffectFunc_t f, Mix_EffectDone_t d, void* arg) {
    const MixerLibrary::Calls* c = MixerLibrary::calls();
    // 0 is SDL_mixer's failure value here, so the caller learns that the effect was not
    // registered.
    return c ? c->Mix_RegisterEffect(chan, f, d, arg) : 0;
}

int Mix_UnregisterEffect(int channel, Mix_EffectFunc_t f) {
    const MixerLibrary::Calls* c = MixerLibrary::calls();
    return c ? c->Mix_UnregisterEffect(channel, f) : 0;
}

} // extern "C"
