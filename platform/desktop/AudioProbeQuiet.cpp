/*
 * Ties an AlsaSilence's life to that of an AudioProbeQuiet object.
 */
#include "AudioProbeQuiet.h"

#include "AlsaSilence.h"

struct AudioProbeQuiet::Silence {
    AlsaSilence alsa;
};

AudioProbeQuiet::AudioProbeQuiet() : silence(std::make_unique<Silence>()) {}

AudioProbeQuiet::~AudioProbeQuiet() = default;
