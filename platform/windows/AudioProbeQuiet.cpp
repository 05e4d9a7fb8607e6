#include "AudioProbeQuiet.h"

// Windows' sound drivers write nothing of their own while SDL probes them.
struct AudioProbeQuiet::Silence {};

AudioProbeQuiet::AudioProbeQuiet() : silence(std::make_unique<Silence>()) {}

AudioProbeQuiet::~AudioProbeQuiet() = default;
