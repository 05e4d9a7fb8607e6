#pragma once
#include <cstdint>

// Keeps a mixed stereo stream under full scale. Each buffer is looked at
// whole before it is played, so the gain has come down before the loud
// part arrives (over `attack` frames), and it comes back up slowly (over
// `release` frames for the whole way), so nothing pumps or clicks; a sample
// still over the ceiling inside the attack is held at the ceiling.
class PeakLimiter {
  public:
    explicit PeakLimiter(int ceiling = 30800, int attack = 64, int release = 6615)
        : ceiling(ceiling), attack(attack), release(release) {}

    // Interleaved stereo in (any scale), 16-bit out.
    void process(const float* in, int16_t* out, int frames);

    double gain() const { return current; }
    int limit() const { return ceiling; }

  private:
    int ceiling;
    int attack;
    int release;
    double current = 1.0;
};
