/*
 * Both apply overloads draw one gain per stereo frame from next(), so a glide begun by rampTo
 * carries on across buffers of any size.
 */
#include "ChannelEnvelope.h"

#include <algorithm>
#include <cmath>

#include "SampleRound.h"

void ChannelEnvelope::set(double gain) {
    now = goal = gain;
    step = 0.0;
}

void ChannelEnvelope::rampTo(double target, int frames) {
    goal = target;
    // Also keeps the division below from seeing zero frames.
    if (frames <= 0 || now == goal) {
        now = goal;
        step = 0.0;
        return;
    }
    // From 1.0 to 0.0 over 4 frames the step is -0.25, so the first frame already plays at 0.75.
    step = (goal - now) / frames;
}

void ChannelEnvelope::setPan(double leftGain, double rightGain) {
    left = leftGain;
    right = rightGain;
}

double ChannelEnvelope::next() {
    if (now != goal) {
        now += step;
        // Land exactly on the goal, so zero is true silence.
        if ((step > 0.0 && now >= goal) || (step < 0.0 && now <= goal) || step == 0.0)
            now = goal;
    }
    return now;
}

void ChannelEnvelope::apply(int16_t* samples, int frames) {
    for (int i = 0; i < frames; ++i) {
        double gain = next();
        for (int side = 0; side < 2; ++side) {
            double value = samples[2 * i + side] * gain * (side ? right : left);
            // Clamped before narrowing, so 30000 at gain 1.5 gives 32767 instead of wrapping.
            samples[2 * i + side] =
                static_cast<int16_t>(std::clamp(SampleRound::nearest(value), -32768L, 32767L));
        }
    }
}

void ChannelEnvelope::apply(float* samples, int frames) {
    for (int i = 0; i < frames; ++i) {
        double gain = next();
        // Float samples are not clamped and may leave this loop beyond full scale.
        samples[2 * i] = static_cast<float>(samples[2 * i] * gain * left);
        samples[2 * i + 1] = static_cast<float>(samples[2 * i + 1] * gain * right);
    }
}
