/*
 * A linear congruential generator: next steps the 32-bit state and returns bits 16 to 30.
 */
#include "Random.h"

unsigned long long Random::state = 1;

void Random::seed(unsigned int value) {
    state = value;
}

int Random::next() {
    state = (state * 1103515245ULL + 12345ULL) & 0xFFFFFFFFULL;
    return static_cast<int>((state / 65536) % 32768);
}
