#pragma once
#include <cstddef>
#include <string>

// Bounds a sound before it is decoded: only a RIFF WAVE whose chunks lie
// within the file and whose length is at most maxSeconds is let through,
// so that decoding (and converting to the device's rate and channels)
// cannot take more than about 53 MB, whatever the file says.
class SoundBound {
  public:
    // Far above the game's own sounds (the longest lasts a few seconds).
    static constexpr double maxSeconds = 300.0;

    // The sound's length in seconds from its header, or a negative value
    // (the reason in why) when it is no WAV sound this bound can judge.
    static double lengthOf(const unsigned char* data, std::size_t size, std::string& why);
    // True when the sound may be decoded; else the reason in why.
    static bool fits(const unsigned char* data, std::size_t size, std::string& why);
};
