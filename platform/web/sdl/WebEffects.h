#pragma once
#include <SDL_mixer.h>

// SDL_mixer's effect hooks (per-channel effects, post effects and the
// post-mix) for the page. Web Audio mixes the page's sound, so these
// functions never see its samples; instead they are run, as many frames as
// have been played since the last time, over a probe of constant samples,
// and the gain they applied is what Web Audio is given. Their own state
// moves as on the desktop: a glide reaches silence, a mute fades the mix.
class WebEffects {
  public:
    // As Mix_RegisterEffect (channel MIX_CHANNEL_POST for the whole mix): 1, or 0.
    static int add(int channel, Mix_EffectFunc_t effect, Mix_EffectDone_t done, void* argument);
    // The first registration of effect on channel; its done callback is
    // called. 1, or 0 when there was none.
    static int remove(int channel, Mix_EffectFunc_t effect);
    // Every effect of channel, each done callback called: a sound that
    // ends, is halted or is replaced drops its channel's effects.
    static void removeAll(int channel);
    static void setPostMix(void (*mix)(void* argument, Uint8* stream, int bytes), void* argument);

    // Runs channel's effects over `frames` stereo frames; false, gains
    // untouched, when it has none.
    static bool channelGains(int channel, int frames, double& left, double& right);
    // Runs the post effects and the post-mix over `frames` stereo frames:
    // the gain the whole mix is given (1 with none).
    static double mixGain(int frames);
};
