#pragma once
#include <memory>

// While one lives, the sound libraries beneath SDL keep their own messages
// about the devices SDL probes to themselves, so a machine without sound
// shows the one line the program writes itself.
class AudioProbeQuiet {
  public:
    AudioProbeQuiet();
    ~AudioProbeQuiet();
    AudioProbeQuiet(const AudioProbeQuiet&) = delete;
    AudioProbeQuiet& operator=(const AudioProbeQuiet&) = delete;

  private:
    // The platform's own means, none where it needs none.
    struct Silence;
    std::unique_ptr<Silence> silence;
};
