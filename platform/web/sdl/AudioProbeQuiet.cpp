// The page's sound is its own (Web Audio): no library beneath it probes
// devices or prints anything.
#include "AudioProbeQuiet.h"

struct AudioProbeQuiet::Silence {};

AudioProbeQuiet::AudioProbeQuiet() = default;

AudioProbeQuiet::~AudioProbeQuiet() = default;
