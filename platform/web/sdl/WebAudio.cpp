/*
 * Keeps SDL_mixer's channel state in vectors indexed by channel and passes changes to the browser
 * through the fd_audio functions. load makes a browser sound and a Mix_Chunk whose address is the
 * key to it; play looks the sound up and leaves the channel waiting. advance then runs the
 * effects, begins waiting channels and sends the gains that changed, so a played sound needs a
 * later advance to begin. open has to succeed before load or play can work.
 */
#include "WebAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "WebEffects.h"

extern "C" {
// In the page's JavaScript (fathomdrift.js).
int fd_audio_open(void);
void fd_audio_close(void);
void fd_audio_unlock(void);
void fd_audio_rest(int rest);
int fd_audio_load(const Uint8* bytes, int length);
void fd_audio_play(int channel, int sound, int loop, double gain);
void fd_audio_begin(int channel, double left, double right);
void fd_audio_gain(int channel, double gain);
void fd_audio_stop(int channel);
void fd_audio_pause(int channel);
void fd_audio_resume(int channel);
int fd_audio_playing(int channel);
int fd_audio_paused(int channel);
int fd_audio_looping(int channel);
void fd_audio_pan(int channel, double left, double right, double seconds);
void fd_audio_master(double gain, double seconds);
}

bool WebAudio::opened = false;
int WebAudio::channels = 0;
int WebAudio::reserved = 0;
int WebAudio::rate = MIX_DEFAULT_FREQUENCY;

namespace {

// The browser's number for each chunk that load made. play refuses a chunk not listed here; free
// removes the entry, and close leaves it.
std::unordered_map<const Mix_Chunk*, int> soundOf;
// Each channel's own volume, 0 to MIX_MAX_VOLUME. This vector, playingChunk and pans are resized
// together in allocate, so an index below channels is valid in all three.
std::vector<int> volumes;
// The chunk each channel plays, for its gain.
std::vector<const Mix_Chunk*> playingChunk;
// The gains last given to Web Audio, so that a steady one is not sent again.
struct Pan {
    double left = 1.0;
    double right = 1.0;
    // Asked to play, not yet begun: its effects are registered after the
    // play call, so it begins at the next advance, at their gain.
    bool waiting = false;
};
std::vector<Pan> pans;
// The post-mix gain last sent, kept so that advance sends only a change.
double master = 1.0;
// Frames owed to the effects from the parts of a frame left over.
double owed = 0.0;

// Ogg Vorbis in a WAV container (format 0x674F): the page's own sounds,
// staged so, as the game reads only WAV files. Browsers decode the Ogg
// stream, not the container: the stream inside is what they are given.
bool oggInside(const std::vector<Uint8>& bytes, size_t& at, size_t& length) {
    // Reads four bytes, lowest first; the caller must know that i + 3 is inside the file.
    auto le32 = [&](size_t i) {
        return bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | (Uint32(bytes[i + 3]) << 24);
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    bool ogg = false;
    // The first chunk follows the 12-byte header, and the condition leaves room for a chunk's
    // 8-byte name and size.
    for (size_t chunk = 12; chunk + 8 <= bytes.size();) {
        const size_t size = le32(chunk + 4);
        const size_t body = chunk + 8;
        // Compared by subtraction, so a huge size cannot overflow the sum. body is never past the
        // end here, so the difference is not negative.
        if (size > bytes.size() - body)
            return false;
        if (std::memcmp(bytes.data() + chunk, "fmt ", 4) == 0 && size >= 2)
            ogg = (bytes[body] | (bytes[body + 1] << 8)) == 0x674F;
        else if (std::memcmp(bytes.data() + chunk, "data", 4) == 0) {
            // The format has to come before the data; a data chunk with another format, or none
            // yet, ends the search.
            if (!ogg)
                return false;
            at = body;
            length = size;
            return true;
        }
        // Chunks are padded to an even length: a body of 5 bytes is followed by one byte of
        // padding, so the next chunk starts 6 bytes on.
        chunk = body + size + (size & 1);
    }
    return false;
}

// Both volumes are scaled to 0 to 1 and multiplied: 64 and 64 of 128 give 0.25. Without a chunk
// the channel's volume counts alone.
double gainOf(const Mix_Chunk* chunk, int channelVolume) {
    return (chunk ? chunk->volume : MIX_MAX_VOLUME) / double(MIX_MAX_VOLUME) * channelVolume /
           double(MIX_MAX_VOLUME);
}

} // namespace

int WebAudio::open(int frequency) {
    // Already open: the rate, channels and gains stay as they are.
    if (opened)
        return 0;
    if (!fd_audio_open())
        return -1;
    opened = true;
    rate = frequency > 0 ? frequency : MIX_DEFAULT_FREQUENCY;
    master = 1.0;
    owed = 0.0;
    fd_audio_master(master, 0);
    // After opened and the rate are set, the channels get their default count, at full volume.
    allocate(MIX_CHANNELS);
    return 0;
}

void WebAudio::close() {
    if (!opened)
        return;
    // Halting comes first, while channels still has its count and the browser's audio is open, so
    // that the effects are removed too.
    halt(-1);
    fd_audio_close();
    opened = false;
    channels = 0;
    reserved = 0;
    volumes.clear();
    playingChunk.clear();
    pans.clear();
}

int WebAudio::allocate(int count) {
    if (count < 0)
        return channels;
    // Channels about to disappear are stopped and lose their effects before the vectors shrink.
    // Going from 8 to 4 stops 4 to 7; growing skips the loop, and new channels start at full
    // volume with no chunk.
    for (int c = count; c < channels; ++c) {
        fd_audio_stop(c);
        WebEffects::removeAll(c);
    }
    channels = count;
    volumes.resize(count, MIX_MAX_VOLUME);
    playingChunk.resize(count, nullptr);
    pans.resize(count);
    return channels;
}

int WebAudio::reserve(int count) {
    // Kept between 0 and channels. The reserved channels are the lowest ones, which play passes
    // over when it picks a channel itself.
    reserved = count < 0 ? 0 : (count > channels ? channels : count);
    return reserved;
}

Mix_Chunk* WebAudio::load(SDL_RWops* source, int freeSource) {
    if (!source)
        return nullptr;
    std::vector<Uint8> bytes;
    Uint8 buffer[8192];
    int got;
    // Reads up to 8192 bytes at a time until the source gives nothing more; an error ends the loop
    // like the end of the file.
    while ((got = SDL_RWread(source, buffer, 1, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    // Before the checks below, so that the source is closed even when the load fails.
    if (freeSource)
        SDL_RWclose(source);
    if (!opened || bytes.empty())
        return nullptr;
    // Any other sound (a plain WAV among them) goes to the browser whole.
    size_t at = 0, length = bytes.size();
    // The result is not needed: at and length are written only when a stream is found, and
    // otherwise still cover the whole file.
    oggInside(bytes, at, length);
    const int sound = fd_audio_load(bytes.data() + at, static_cast<int>(length));
    if (sound < 0)
        return nullptr;
    // calloc, to match std::free in free; the fields not set below are zero.
    auto* chunk = static_cast<Mix_Chunk*>(std::calloc(1, sizeof(Mix_Chunk)));
    if (!chunk)
        return nullptr;
    chunk->allocated = 1;
    // The length of the file as read, not of the decoded sound; abuf stays null, so the samples
    // cannot be read from the chunk.
    chunk->alen = static_cast<Uint32>(bytes.size());
    chunk->volume = MIX_MAX_VOLUME;
    soundOf[chunk] = sound;
    return chunk;
}

void WebAudio::free(Mix_Chunk* chunk) {
    if (!chunk)
        return;
    // Channels playing the chunk are halted before it is freed, as playingChunk would otherwise
    // keep its address and gainOf would read it.
    for (int c = 0; c < channels; ++c)
        if (playingChunk[c] == chunk)
            halt(c);
    soundOf.erase(chunk);
    std::free(chunk);
}

int WebAudio::volumeOf(Mix_Chunk* chunk, int volume) {
    if (!chunk)
        return -1;
    const int previous = chunk->volume;
    // A negative volume only asks for the current one. A new one reaches the channels already
    // playing this chunk at once.
    if (volume >= 0) {
        chunk->volume = static_cast<Uint8>(volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume);
        for (int c = 0; c < channels; ++c)
            if (playingChunk[c] == chunk)
                fd_audio_gain(c, gainOf(chunk, volumes[c]));
    }
    return previous;
}

int WebAudio::play(int channel, Mix_Chunk* chunk, int loops) {
    // Looked up by address alone, so null or a foreign chunk is refused without being read.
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
    // What SDL_mixer does to a channel whose sound ended or is replaced.
    WebEffects::removeAll(channel);
    playingChunk[channel] = chunk;
    // The sound begins in advance, once the effects registered after this call can give its first
    // left and right gains.
    pans[channel].waiting = true;
    fd_audio_play(channel, found->second, loops != 0, gainOf(chunk, volumes[channel]));
    return channel;
}

int WebAudio::volume(int channel, int value) {
    // All channels: each is set, and the average of their previous volumes is returned. 128 and 64
    // give 96.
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
        // Sent even when nothing plays; playingChunk is then null and gainOf uses the channel's
        // volume alone.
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
        // Cleared so that a later volumeOf or free does not act on this channel for a chunk it no
        // longer plays.
        playingChunk[channel] = nullptr;
        WebEffects::removeAll(channel);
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
    // A negative channel asks how many channels are playing, not whether one is.
    if (channel < 0) {
        int count = 0;
        for (int c = 0; c < channels; ++c)
            count += fd_audio_playing(c);
        return count;
    }
    return channel < channels ? fd_audio_playing(channel) : 0;
}

int WebAudio::paused(int channel) {
    if (!opened)
        return 0;
    if (channel < 0) {
        int count = 0;
        for (int c = 0; c < channels; ++c)
            count += fd_audio_paused(c);
        return count;
    }
    return channel < channels ? fd_audio_paused(channel) : 0;
}

bool WebAudio::isStarting() {
    // A paused channel does not count, since advance skips it and it stays waiting until resumed.
    for (int c = 0; c < channels && c < static_cast<int>(pans.size()); ++c)
        if (pans[c].waiting && fd_audio_playing(c) && !fd_audio_paused(c))
            return true;
    return false;
}

void WebAudio::advance(double milliseconds) {
    if (!opened || milliseconds <= 0)
        return;
    // At most a quarter second at once: after a hidden page, a glide still
    // ends, but no huge probe is made.
    owed += rate * std::min(milliseconds, 250.0) / 1000.0;
    // Effects work in whole frames. At 44100 Hz, 16 ms is 705.6 frames: 705 are run now and 0.6
    // stays in owed, so no time is lost over many calls.
    const int frames = static_cast<int>(owed);
    if (frames <= 0)
        return;
    owed -= frames;
    // The time of the frames really run, used below as the length of the gain changes.
    const double seconds = frames / double(rate);
    // As SDL_mixer: the effects of the channels being mixed, then the post-mix.
    for (int c = 0; c < channels; ++c) {
        if (!fd_audio_playing(c) || fd_audio_paused(c))
            continue;
        // Starts at full gain on both sides and not waiting, so storing it below also ends the
        // wait.
        Pan now;
        WebEffects::channelGains(c, frames, now.left, now.right);
        // A waiting sound begins directly at its first gains. One already playing moves to changed
        // gains over the time just run.
        if (pans[c].waiting)
            fd_audio_begin(c, now.left, now.right);
        else if (now.left != pans[c].left || now.right != pans[c].right)
            fd_audio_pan(c, now.left, now.right, seconds);
        pans[c] = now;
    }
    // Runs even when no channel plays, so a post-mix fade still makes progress in silence.
    const double gain = WebEffects::mixGain(frames);
    if (gain != master) {
        master = gain;
        fd_audio_master(gain, seconds);
    }
}

bool WebAudio::isAudible() {
    for (int c = 0; c < channels; ++c)
        if (fd_audio_playing(c) && !fd_audio_paused(c))
            return true;
    return false;
}

bool WebAudio::isEnding() {
    // Looping and paused channels are left out, as neither will reach an end by itself.
    for (int c = 0; c < channels; ++c)
        if (fd_audio_playing(c) && !fd_audio_paused(c) && !fd_audio_looping(c))
            return true;
    return false;
}

void WebAudio::rest(bool resting) {
    // Ignored while closed, when there is no output to stop or start.
    if (opened)
        fd_audio_rest(resting ? 1 : 0);
}

void WebAudio::unlock() {
    fd_audio_unlock();
}
