#pragma once
#include <SDL_mixer.h>

// SDL_mixer's channels over the browser's Web Audio: each chunk is the
// browser's decoding of its file, each channel one playing source with its
// gain (the chunk's volume times the channel's), then a left and a right
// gain from the channel's effects, then the whole mix's gain from the
// post-mix (see WebEffects). The sound starts with the first key press, as
// browsers require.
class WebAudio {
  public:
    static int open(int frequency);
    static int frequency() { return rate; }
    static void close();
    static bool isOpen() { return opened; }
    static int allocate(int channels);
    static int reserve(int channels);
    static Mix_Chunk* load(SDL_RWops* source, int freeSource);
    static void free(Mix_Chunk* chunk);
    static int volumeOf(Mix_Chunk* chunk, int volume);
    static int play(int channel, Mix_Chunk* chunk, int loops);
    static int volume(int channel, int volume);
    static int halt(int channel);
    static void pause(int channel);
    static void resume(int channel);
    static int playing(int channel);
    static int paused(int channel);
    // Runs the effects over the time played since the last call (once a
    // browser frame) and hands their gains to Web Audio.
    static void advance(double milliseconds);
    // A sound was started that the next advance begins.
    static bool isStarting();
    // Any channel playing, not paused.
    static bool isAudible();
    // A sound playing that will end by itself (not a loop).
    static bool isEnding();
    // While resting the browser's audio output stops (it costs a share of
    // a core even when silent); it starts again when the rest ends.
    static void rest(bool resting);
    static void unlock();

  private:
    static int channelVolume(int channel);
    static bool opened;
    static int channels;
    static int reserved;
    static int rate;
};
