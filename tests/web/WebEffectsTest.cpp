// The page runs SDL_mixer's effect hooks over a probe instead of the sound:
// the gains it reads must be the ones the effects apply, their glides must
// move on as on the desktop, and their done callbacks must be called.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include "ChannelEnvelope.h"
#include "WebEffects.h"

namespace {

void envelopeEffect(int, void* stream, int bytes, void* data) {
    static_cast<ChannelEnvelope*>(data)->apply(static_cast<int16_t*>(stream), bytes / 4);
}

void halve(int, void* stream, int bytes, void*) {
    auto* s = static_cast<int16_t*>(stream);
    for (int i = 0; i < bytes / 2; ++i)
        s[i] = static_cast<int16_t>(s[i] / 2);
}

int doneCalls = 0;
void countDone(int, void*) {
    ++doneCalls;
}

// Brings the channels' headroom back and fades the mix, as a post-mix does.
struct PostMix {
    ChannelEnvelope master;
    static void mix(void* data, Uint8* stream, int bytes) {
        auto* s = reinterpret_cast<int16_t*>(stream);
        for (int i = 0; i < bytes / 2; ++i)
            s[i] = static_cast<int16_t>(s[i] * 8);
        static_cast<PostMix*>(data)->master.apply(s, bytes / 4);
    }
};

TEST(WebEffectsTest, GainsOfAChannelsEffectsAsTheyGlide) {
    ChannelEnvelope envelope;
    envelope.setPan(0.75 / 8, 0.5 / 8);
    envelope.set(1.0);
    ASSERT_EQ(WebEffects::add(3, envelopeEffect, countDone, &envelope), 1);
    double left = -1, right = -1;
    ASSERT_TRUE(WebEffects::channelGains(3, 100, left, right));
    EXPECT_NEAR(left, 0.75 / 8, 1e-4);
    EXPECT_NEAR(right, 0.5 / 8, 1e-4);

    // A glide to silence over 441 frames: half way after 220, silent after.
    envelope.rampTo(0.0, 441);
    ASSERT_TRUE(WebEffects::channelGains(3, 220, left, right));
    EXPECT_NEAR(left, 0.75 / 8 * (1 - 220 / 441.0), 1e-3);
    EXPECT_FALSE(envelope.silent());
    ASSERT_TRUE(WebEffects::channelGains(3, 300, left, right));
    EXPECT_EQ(left, 0.0);
    EXPECT_TRUE(envelope.silent());

    // Effects chain in order; another channel has none.
    ASSERT_EQ(WebEffects::add(3, halve, nullptr, nullptr), 1);
    envelope.set(1.0);
    ASSERT_TRUE(WebEffects::channelGains(3, 10, left, right));
    EXPECT_NEAR(left, 0.75 / 16, 1e-4);
    EXPECT_FALSE(WebEffects::channelGains(4, 10, left, right));

    doneCalls = 0;
    WebEffects::removeAll(3);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_FALSE(WebEffects::channelGains(3, 10, left, right));
}

TEST(WebEffectsTest, RemovingCallsDoneOnceAndOnlyForWhatWasThere) {
    ChannelEnvelope envelope;
    doneCalls = 0;
    ASSERT_EQ(WebEffects::add(1, envelopeEffect, countDone, &envelope), 1);
    EXPECT_EQ(WebEffects::remove(1, halve), 0);
    EXPECT_EQ(WebEffects::remove(2, envelopeEffect), 0);
    EXPECT_EQ(doneCalls, 0);
    EXPECT_EQ(WebEffects::remove(1, envelopeEffect), 1);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(WebEffects::remove(1, envelopeEffect), 0);
    EXPECT_EQ(WebEffects::add(-5, envelopeEffect, nullptr, nullptr), 0);
    EXPECT_EQ(WebEffects::add(1, nullptr, nullptr, nullptr), 0);
}

TEST(WebEffectsTest, TheMixsGainFromPostEffectsAndThePostMix) {
    EXPECT_EQ(WebEffects::mixGain(64), 1.0);
    PostMix post;
    post.master.set(1.0);
    WebEffects::setPostMix(PostMix::mix, &post);
    EXPECT_NEAR(WebEffects::mixGain(64), 8.0, 1e-3);
    // A mute glides the whole mix to nothing over 15 ms at 44.1 kHz.
    post.master.rampTo(0.0, 661);
    EXPECT_GT(WebEffects::mixGain(330), 3.9);
    EXPECT_EQ(WebEffects::mixGain(400), 0.0);
    post.master.set(1.0);
    ASSERT_EQ(WebEffects::add(MIX_CHANNEL_POST, halve, nullptr, nullptr), 1);
    EXPECT_NEAR(WebEffects::mixGain(64), 4.0, 1e-3);
    WebEffects::removeAll(MIX_CHANNEL_POST);
    WebEffects::setPostMix(nullptr, nullptr);
    EXPECT_EQ(WebEffects::mixGain(64), 1.0);
}

} // namespace
