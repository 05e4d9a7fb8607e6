#pragma once

// The game's one source of random numbers: 0 to 32767 inclusive, the same
// sequence on every machine for a given seed (the platform rand() is wider).
class Random {
  public:
    static constexpr int max = 32767;
    static void seed(unsigned int value);
    static int next();
    // The generator's state: seeding with it goes on from here, drawing nothing.
    static unsigned int current() { return static_cast<unsigned int>(state); }

  private:
    static unsigned long long state;
};
