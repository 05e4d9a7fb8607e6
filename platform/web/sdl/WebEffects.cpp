/*
 * Measures the gain that sound effects apply by running them over constant samples and dividing
 * what comes out by what went in. Registration edits one list shared by all channels, kept in the
 * order of adding, and the post-mix is a single separate callback that runs after the post
 * effects. Both measurements refill the same probe buffer and let the callbacks change it in
 * place, so one measurement must not start inside another.
 */
#include "WebEffects.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct Effect {
    int channel;
    Mix_EffectFunc_t effect;
    Mix_EffectDone_t done;
    void* argument;
};

std::vector<Effect> effects;
void (*postMix)(void*, Uint8*, int) = nullptr;
void* postMixArgument = nullptr;
std::vector<int16_t> probe;

// Loud enough to measure a gain of a few thousandths, below full scale for
// a gain of 1. The whole mix is probed lower: the game's post-mix brings
// its channels back up eightfold before its limiter.
constexpr int16_t kChannelProbe = 32000;
// 3000 brought up eightfold is 24000, still within 16 bits, where 32000 would become 256000.
constexpr int16_t kMixProbe = 3000;

int16_t* fill(int frames, int16_t value) {
    probe.assign(static_cast<size_t>(frames) * 2, value);
    return probe.data();
}

// The last frame is read because a gliding gain has got furthest there. With 2 frames that is
// samples 2 and 3, and 16000 left of a 32000 probe gives 0.5. Needs at least one frame, which both
// callers check.
void gainsOfLastFrame(int frames, int16_t value, double& left, double& right) {
    left = probe[static_cast<size_t>(frames - 1) * 2] / double(value);
    right = probe[static_cast<size_t>(frames - 1) * 2 + 1] / double(value);
}

} // namespace

int WebEffects::add(int channel, Mix_EffectFunc_t effect, Mix_EffectDone_t done, void* argument) {
    if (!effect || (channel < 0 && channel != MIX_CHANNEL_POST)) {
        Mix_SetError(effect ? "Invalid channel number" : "NULL effect callback");
        return 0;
    }
    effects.push_back({channel, effect, done, argument});
    return 1;
}

int WebEffects::remove(int channel, Mix_EffectFunc_t effect) {
    auto found = std::find_if(effects.begin(), effects.end(), [&](const Effect& e) {
        return e.channel == channel && e.effect == effect;
    });
    if (found == effects.end()) {
        Mix_SetError("No such effect registered");
        return 0;
    }
    // Copied and erased before the callback, which may itself change the list and move its
    // entries.
    const Effect gone = *found;
    effects.erase(found);
    if (gone.done)
        gone.done(gone.channel, gone.argument);
    return 1;
}

void WebEffects::removeAll(int channel) {
    std::vector<Effect> gone;
    for (auto e = effects.begin(); e != effects.end();) {
        if (e->channel == channel) {
            gone.push_back(*e);
            e = effects.erase(e);
        } else {
            ++e;
        }
    }
    for (const Effect& e : gone)
        if (e.done)
            e.done(e.channel, e.argument);
}

void WebEffects::setPostMix(void (*mix)(void*, Uint8*, int), void* argument) {
    postMix = mix;
    postMixArgument = argument;
}

bool WebEffects::channelGains(int channel, int frames, double& left, double& right) {
    if (frames <= 0 || std::none_of(effects.begin(), effects.end(),
                                    [&](const Effect& e) { return e.channel == channel; }))
        return false;
    int16_t* samples = fill(frames, kChannelProbe);
    // A copy: an effect may unregister itself while it runs.
    const std::vector<Effect> chain = effects;
    // Each effect works on what the one before it left, so gains multiply. A stereo frame is two
    // 16-bit samples, hence 4 bytes.
    for (const Effect& e : chain)
        if (e.channel == channel)
            e.effect(channel, samples, frames * 4, e.argument);
    gainsOfLastFrame(frames, kChannelProbe, left, right);
    return true;
}

double WebEffects::mixGain(int frames) {
    if (frames <= 0)
        return 1.0;
    int16_t* samples = fill(frames, kMixProbe);
    const std::vector<Effect> chain = effects;
    for (const Effect& e : chain)
        if (e.channel == MIX_CHANNEL_POST)
            e.effect(MIX_CHANNEL_POST, samples, frames * 4, e.argument);
    if (postMix)
        postMix(postMixArgument, reinterpret_cast<Uint8*>(samples), frames * 4);
    double left, right;
    gainsOfLastFrame(frames, kMixProbe, left, right);
    // One gain stands for both sides: 0.2 left and 1 right give 1, so the louder side keeps its
    // level.
    return std::max(left, right);
}
