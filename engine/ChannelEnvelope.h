#pragma once
#include <cstdint>

// A gain that moves in a straight line to where it is sent, one step a
// frame, and a fixed left/right balance: a sound that starts, stops, pauses
// or is muted glides over a few milliseconds instead of jumping. Used on
// the audio thread; the caller keeps the two threads apart.
class ChannelEnvelope {
  public:
    // Straight to a gain, no glide.
    void set(double gain);
    // Glides from the present gain to target over `frames` frames.
    void rampTo(double target, int frames);
    void setPan(double left, double right);

    // Scales interleaved stereo frames in place.
    void apply(int16_t* samples, int frames);
    void apply(float* samples, int frames);

    double gain() const { return now; }
    double target() const { return goal; }
    // Arrived at zero and staying there: the sound is exactly silent.
    bool silent() const { return now == 0.0 && goal == 0.0; }

  private:
    double next();

    double now = 1.0;
    double goal = 1.0;
    double step = 0.0;
    double left = 1.0;
    double right = 1.0;
};
