/*
 * Reads the headers of a RIFF WAVE held in memory and works out how long its samples last, without
 * decoding them. lengthOf walks the chunks in order, remembers the format and answers at the first
 * data chunk; fits compares that answer with maxSeconds. A negative length is the refusal passed
 * between the two, with the reason already in why.
 */
#include "SoundBound.h"

#include <cstdint>
#include <cstring>

namespace {

std::uint32_t le32(const unsigned char* p) {
    // The top byte is widened before its shift: as an int, a byte of 128 or more would run into
    // the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

double SoundBound::lengthOf(const unsigned char* data, std::size_t size, std::string& why) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        why = "not a WAV sound";
        return -1;
    }
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bits = 0;
    bool format = false;
    // The condition keeps a whole chunk header readable and body within size, so size - body below
    // cannot wrap.
    for (std::size_t at = 12; at + 8 <= size;) {
        const std::uint32_t length = le32(data + at + 4);
        const std::size_t body = at + 8;
        // A chunk that claims more than the file holds would be allocated
        // at its claimed size by the decoder.
        if (length > size - body) {
            why = "a chunk runs past the end of the file";
            return -1;
        }
        if (std::memcmp(data + at, "fmt ", 4) == 0 && length >= 16) {
            channels = le16(data + body + 2);
            rate = le32(data + body + 4);
            bits = le16(data + body + 14);
            format = true;
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            if (!format || channels == 0 || rate == 0) {
                why = "no usable format before the samples";
                return -1;
            }
            // Compressed formats (ADPCM) name 4 bits a sample: the most
            // samples a byte can give.
            const double bitsPerSample = bits < 4 ? 4.0 : bits;
            // One second of 16-bit stereo at 44100: 176400 bytes * 8 / (2 * 16) is 44100 frames.
            const double frames = length * 8.0 / (channels * bitsPerSample);
            return frames / rate;
        }
        // Chunks start at even offsets: with at 12 and length 5, the next is at 26, not 25.
        at = body + length + (length & 1);
    }
    why = "no samples";
    return -1;
}

bool SoundBound::fits(const unsigned char* data, std::size_t size, std::string& why) {
    const double seconds = lengthOf(data, size, why);
    if (seconds < 0)
        return false;
    if (seconds > maxSeconds) {
        why = "longer than " + std::to_string(static_cast<int>(maxSeconds)) + " seconds";
        return false;
    }
    return true;
}
