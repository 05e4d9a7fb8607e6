/*
 * Gives the browser build SDL_mixer-like sound by handing file bytes and channel commands to
 * JavaScript functions. load returns a Mix_Chunk whose address is the key to the JavaScript sound
 * number; play looks that number up and notes the chunk for its channel, so that later volume
 * changes and free can find where it is used. open has to come first, as load and play fail
 * without it. volumes and playingChunk are kept exactly as long as the channel count.
 */
#include "WebAudio.h"

#include <cstdlib>
#include <unordered_map>
#include <vector>

extern "C" {
// In the page's JavaScript (fathomdrift.js).
int fd_audio_open(void);
void fd_audio_close(void);
void fd_audio_unlock(void);
int fd_audio_load(const Uint8* bytes, int length);
void fd_audio_play(int channel, int sound, int loop, double gain);
void fd_audio_gain(int channel, double gain);
void fd_audio_stop(int channel);
void fd_audio_pause(int channel);
void fd_audio_resume(int channel);
int fd_audio_playing(int channel);
}

bool WebAudio::opened = false;
int WebAudio::channels = 0;
int WebAudio::reserved = 0;

namespace {

std::unordered_map<const Mix_Chunk*, int> soundOf;
std::vector<int> volumes;
// The chunk each channel plays, for its gain.
std::vector<const Mix_Chunk*> playingChunk;

// Both volumes scale the gain: a chunk at 64 on a channel at 64 gives 0.5 * 0.5 = 0.25. No chunk
// counts as full volume.
double gainOf(const Mix_Chunk* chunk, int channelVolume) {
    return (chunk ? chunk->volume : MIX_MAX_VOLUME) / double(MIX_MAX_VOLUME) * channelVolume /
           double(MIX_MAX_VOLUME);
}

} // namespace

int WebAudio::open() {
    if (opened)
        return 0;
    if (!fd_audio_open())
        return -1;
    opened = true;
    allocate(MIX_CHANNELS);
    return 0;
}

void WebAudio::close() {
    if (!opened)
        return;
    // Must run before channels is zeroed, as halt(-1) loops up to that count.
    halt(-1);
    fd_audio_close();
    opened = false;
    channels = 0;
    reserved = 0;
    volumes.clear();
    playingChunk.clear();
}

// A negative count only asks. Going from 8 to 4 stops channels 4 to 7 before their entries are
// dropped; added channels start at full volume with no chunk.
int WebAudio::allocate(int count) {
    if (count < 0)
        return channels;
    for (int c = count; c < channels; ++c)
        fd_audio_stop(c);
    channels = count;
    volumes.resize(count, MIX_MAX_VOLUME);
    playingChunk.resize(count, nullptr);
    return channels;
}

// Clamped to the channels there are: with 8, asking for 10 reserves 8, and play(-1) then finds
// none to pick.
int WebAudio::reserve(int count) {
    reserved = count < 0 ? 0 : (count > channels ? channels : count);
    return reserved;
}

Mix_Chunk* WebAudio::load(SDL_RWops* source, int freeSource) {
    if (!source)
        return nullptr;
    std::vector<Uint8> bytes;
    Uint8 buffer[8192];
    int got;
    while ((got = SDL_RWread(source, buffer, 1, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    // Closed ahead of the checks below, so their failure returns still honour freeSource.
    if (freeSource)
        SDL_RWclose(source);
    if (!opened || bytes.empty())
        return nullptr;
    const int sound = fd_audio_load(bytes.data(), static_cast<int>(bytes.size()));
    if (sound < 0)
        return nullptr;
    // calloc leaves abuf null; alen counts the bytes read from the source, not samples. free()
    // pairs this with std::free.
    auto* chunk = static_cast<Mix_Chunk*>(std::calloc(1, sizeof(Mix_Chunk)));
    if (!chunk)
        return nullptr;
    chunk->allocated = 1;
    chunk->alen = static_cast<Uint32>(bytes.size());
    chunk->volume = MIX_MAX_VOLUME;
    soundOf[chunk] = sound;
    return chunk;
}

void WebAudio::free(Mix_Chunk* chunk) {
    if (!chunk)
        return;
    // Halting clears the channel's entry, which gainOf would otherwise read after the chunk is
    // gone.
    for (int c = 0; c < channels; ++c)
        if (playingChunk[c] == chunk)
            halt(c);
    soundOf.erase(chunk);
    std::free(chunk);
}

// Returns the volume from before the call. A negative value only reads it; 200 is stored as 128.
int WebAudio::volumeOf(Mix_Chunk* chunk, int volume) {
    if (!chunk)
        return -1;
    const int previous = chunk->volume;
    if (volume >= 0) {
        chunk->volume = static_cast<Uint8>(volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume);
        for (int c = 0; c < channels; ++c)
            if (playingChunk[c] == chunk)
                fd_audio_gain(c, gainOf(chunk, volumes[c]));
    }
    return previous;
}

int WebAudio::play(int channel, Mix_Chunk* chunk, int loops) {
    // A null or already freed chunk is not in the map, so it ends in -1 too.
    auto found = soundOf.find(chunk);
    if (!opened || found == soundOf.end())
        return -1;
    if (channel < 0) {
        // The first free channel past the reserved ones, as SDL_mixer picks.
        for (int c = reserved; c < channels; ++c)
            if (!fd_audio_playing(c)) {
                channel = c;
                break;
            }
        if (channel < 0)
            return -1;
    }
    if (channel >= channels)
        return -1;
    // Stays set when a sound ends by itself; halt, free or the next play changes it.
    playingChunk[channel] = chunk;
    // loops shrinks to a flag: -1 and 3 both pass 1.
    fd_audio_play(channel, found->second, loops != 0, gainOf(chunk, volumes[channel]));
    return channel;
}

int WebAudio::volume(int channel, int value) {
    // All channels at once: each is set, and the average of their previous volumes comes back, so
    // 128 and 64 give 96.
    if (channel < 0) {
        int sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += volume(c, value);
        return channels ? sum / channels : 0;
    }
    if (channel >= channels)
        return 0;
    const int previous = volumes[channel];
    if (value >= 0) {
        volumes[channel] = value > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : value;
        fd_audio_gain(channel, gainOf(playingChunk[channel], volumes[channel]));
    }
    return previous;
}

int WebAudio::halt(int channel) {
    if (channel < 0) {
        for (int c = 0; c < channels; ++c)
            halt(c);
        return 0;
    }
    if (channel < channels) {
        fd_audio_stop(channel);
        playingChunk[channel] = nullptr;
    }
    return 0;
}

void WebAudio::pause(int channel) {
    if (channel < 0) {
        for (int c = 0; c < channels; ++c)
            pause(c);
        return;
    }
    if (channel < channels)
        fd_audio_pause(channel);
}

void WebAudio::resume(int channel) {
    if (channel < 0) {
        for (int c = 0; c < channels; ++c)
            resume(c);
        return;
    }
    if (channel < channels)
        fd_audio_resume(channel);
}

int WebAudio::playing(int channel) {
    if (!opened)
        return 0;
    // The sum is a count as long as each call answers 0 or 1.
    if (channel < 0) {
        int count = 0;
        for (int c = 0; c < channels; ++c)
            count += fd_audio_playing(c);
        return count;
    }
    return channel < channels ? fd_audio_playing(channel) : 0;
}

void WebAudio::unlock() {
    fd_audio_unlock();
}
