/*
 * Scales each stereo buffer by a gain kept in current between calls, which ramps down to what the
 * buffer's peak allows and climbs back in small steps.
 */
#include "PeakLimiter.h"

#include <algorithm>
#include <cmath>

#include "SampleRound.h"

void PeakLimiter::process(const float* in, int16_t* out, int frames) {
    float peak = 0.0f;
    for (int i = 0; i < 2 * frames; ++i)
        peak = std::max(peak, std::fabs(in[i]));
    // The gain this whole buffer may have at most.
    double allowed = peak > ceiling ? ceiling / static_cast<double>(peak) : 1.0;
    double start = current;
    double upStep = 1.0 / release;
    for (int i = 0; i < frames; ++i) {
        double gain;
        // With ceiling 30800 and a peak of 61600, allowed is 0.5; from gain 1 and attack 64, frame
        // 0 gets about 0.992 and frame 63 reaches 0.5.
        if (allowed < start)
            gain = i < attack ? start + (allowed - start) * (i + 1) / attack : allowed;
        else
            gain = std::min(allowed, start + upStep * (i + 1));
        current = gain;
        for (int side = 0; side < 2; ++side) {
            double value = std::clamp(in[2 * i + side] * gain, -static_cast<double>(ceiling),
                                      static_cast<double>(ceiling));
            out[2 * i + side] = static_cast<int16_t>(SampleRound::nearest(value));
        }
    }
}
