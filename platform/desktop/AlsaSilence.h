#pragma once

// While one lives, the ALSA library keeps its own error messages to itself.
// SDL probes ALSA for a sound device; on a machine without one ALSA would
// print a line for every configuration it tries, on top of the one line the
// program writes itself. Reached through the already loaded library, so
// nothing links against ALSA and nothing happens where it is absent.
class AlsaSilence {
  public:
    AlsaSilence();
    ~AlsaSilence();
    AlsaSilence(const AlsaSilence&) = delete;
    AlsaSilence& operator=(const AlsaSilence&) = delete;

    // True when ALSA was found and its messages are silenced.
    bool active() const { return setHandler != nullptr; }

  private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);

    void* library = nullptr;
    SetHandler setHandler = nullptr;
};
