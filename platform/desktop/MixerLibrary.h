#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

// SDL_mixer, and the thirty-odd libraries it brings (its music decoders,
// FluidSynth with SDL2, JACK, GLib), took a third of the program's loading
// on Linux, though only the sound needs them. So the game is not linked with
// it there: the library is loaded by soname, as the dynamic linker would,
// at the first Mix_OpenAudio (the sound opens after the first frame), and
// the Mix_ calls the game makes (defined in MixerLibrary.cpp) go through to
// it. Windows and the page link their mixer as usual.
class MixerLibrary {
  public:
    // Every call the game makes, under the library's own name.
#define FATHOMDRIFT_MIXER_CALLS(X)                                                                 \
    X(Mix_OpenAudio)                                                                               \
    X(Mix_CloseAudio)                                                                              \
    X(Mix_QuerySpec)                                                                               \
    X(Mix_AllocateChannels)                                                                        \
    X(Mix_ReserveChannels)                                                                         \
    X(Mix_SetPostMix)                                                                              \
    X(Mix_LoadWAV_RW)                                                                              \
    X(Mix_FreeChunk)                                                                               \
    X(Mix_PlayChannelTimed)                                                                        \
    X(Mix_HaltChannel)                                                                             \
    X(Mix_Pause)                                                                                   \
    X(Mix_Resume)                                                                                  \
    X(Mix_Paused)                                                                                  \
    X(Mix_Playing)                                                                                 \
    X(Mix_RegisterEffect)                                                                          \
    X(Mix_UnregisterEffect)

    struct Calls {
#define FATHOMDRIFT_MIXER_FIELD(name) decltype(&::name) name = nullptr;
        FATHOMDRIFT_MIXER_CALLS(FATHOMDRIFT_MIXER_FIELD)
#undef FATHOMDRIFT_MIXER_FIELD
    };

    // The calls, loaded at the first asking (from the main thread only; the
    // mixer's own thread runs the game's callbacks, never these calls), or
    // none when the library or a call is missing: why() says which.
    static const Calls* calls();
    static const std::string& why();
};
