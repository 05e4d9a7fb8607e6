// Data files as a careless or hostile data folder holds them: a FIFO, a
// device, a folder, a file over the bound. Nothing blocks (each case runs
// in a forked child under a time limit, so a load that would wait for ever
// fails the test instead of hanging it), nothing is read that is not a
// regular file, and a sound's length is judged before it is decoded.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "AudioMixer.h"
#include "DataFile.h"
#include "FontManager.h"
#include "Harness.h"
#include "ImageSurface.h"
#include "SoundBound.h"

namespace fs = std::filesystem;

namespace {

// Runs body in a forked child; its exit code, or -1 when it had not ended
// within limitMs (it is then killed).
int inChild(const std::function<int()>& body, int limitMs = 20000) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(limitMs)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

// A WAV header (PCM) whose data chunk claims dataBytes; the samples
// themselves are left to the caller.
std::string wavHeader(int channels, int rate, int bits, std::uint32_t dataBytes,
                      bool formatFirst = true) {
    std::string fmt = "fmt ";
    put32(fmt, 16);
    put16(fmt, bits == 4 ? 0x11 : 1);
    put16(fmt, static_cast<std::uint16_t>(channels));
    put32(fmt, static_cast<std::uint32_t>(rate));
    put32(fmt, static_cast<std::uint32_t>(rate * channels * bits / 8));
    put16(fmt, static_cast<std::uint16_t>(channels * bits / 8));
    put16(fmt, static_cast<std::uint16_t>(bits));
    std::string data = "data";
    put32(data, dataBytes);
    std::string s = "RIFF";
    put32(s, 4 + static_cast<std::uint32_t>(fmt.size() + data.size()) + dataBytes);
    s += "WAVE";
    s += formatFirst ? fmt + data : data + fmt;
    return s;
}

std::string wav(int channels, int rate, int bits, std::uint32_t dataBytes) {
    return wavHeader(channels, rate, bits, dataBytes) + std::string(dataBytes, '\0');
}

double lengthOf(const std::string& bytes, std::string& why) {
    return SoundBound::lengthOf(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                why);
}

// The most memory this process has held so far, in KiB.
long peakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void makeFifo(const std::string& path) {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}

} // namespace

TEST(DataFile, OnlyARegularFileWithinTheBoundIsRead) {
    const std::string dir = harness::tempPath("data");
    fs::create_directories(dir);
    std::ofstream(dir + "/plain") << "twelve bytes";
    makeFifo(dir + "/fifo");
    fs::create_directory(dir + "/folder");
    fs::create_symlink("/dev/zero", dir + "/zero");
    fs::create_symlink(dir + "/plain", dir + "/link");
    // Sparse: nothing is written to disk, and nothing may be read.
    std::ofstream(dir + "/huge").close();
    fs::resize_file(dir + "/huge", DataFile::maxSize + 1);
    std::ofstream(dir + "/bound").close();
    fs::resize_file(dir + "/bound", DataFile::maxSize);
    const struct {
        const char* name;
        bool read;
        std::size_t size;
        const char* why;
    } rows[] = {
        {"plain", true, 12, ""},
        {"link", true, 12, ""},
        {"bound", true, DataFile::maxSize, ""},
        {"fifo", false, 0, "not a regular file"},
        {"folder", false, 0, "not a regular file"},
        {"zero", false, 0, "not a regular file"},
        {"huge", false, 0, "larger than 33554432 bytes"},
        {"missing", false, 0, "No such file or directory"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        int code = inChild([&] {
            DataFile file;
            bool read = file.read(dir + "/" + row.name);
            return read == row.read && file.bytes().size() == row.size && file.why() == row.why ? 0
                                                                                                : 1;
        });
        EXPECT_EQ(code, 0);
    }
    DataFile plain;
    ASSERT_TRUE(plain.read(dir + "/plain"));
    SDL_RWops* rw = plain.rwops();
    char text[13] = {};
    EXPECT_EQ(SDL_RWread(rw, text, 1, 12), 12);
    EXPECT_STREQ(text, "twelve bytes");
    SDL_RWclose(rw);
    fs::remove_all(dir);
}

// A FIFO in the data folder as a picture, a sound and the font: each load
// gives up at once, as for a missing file, instead of waiting for a writer.
TEST(DataFile, AFifoBlocksNoLoader) {
    const std::string dir = harness::tempPath("fifos");
    fs::create_directories(dir);
    makeFifo(dir + "/sub.png");
    makeFifo(dir + "/coin.wav");
    makeFifo(dir + "/NotoSans-Regular.ttf");
    EXPECT_EQ(inChild([&] {
                  ImageSurface picture;
                  return !picture.load((dir + "/sub.png").c_str()) && !picture.surface ? 0 : 1;
              }),
              0);
    EXPECT_EQ(inChild([&] {
                  harness::initVideo();
                  AudioMixer mixer;
                  if (!mixer.open(44100, 2, 512, 8, 0))
                      return 2;
                  // The game's own sound loads; the FIFO does not.
                  bool own = mixer.load("../resources/sounds/coin.wav") >= 0;
                  return own && mixer.load(dir + "/coin.wav") < 0 ? 0 : 1;
              }),
              0);
    EXPECT_EQ(inChild([&] {
                  harness::initVideo();
                  TTF_Init();
                  FontManager fonts;
                  fonts.openPendingFonts();
                  bool own = fonts.getFont("../resources/NotoSans-Regular.ttf", 20)->handle;
                  bool fifo = fonts.getFont((dir + "/NotoSans-Regular.ttf").c_str(), 20)->handle;
                  return own && !fifo ? 0 : 1;
              }),
              0);
    fs::remove_all(dir);
}

// The loaders read the copy as they would read SDL's own memory source:
// the same counts and positions for every read and seek, the same bytes;
// what lies past the end reads as zeros instead of leaving the caller's
// buffer as it was.
TEST(DataFile, TheCopyReadsAsSdlsMemorySourceWithZerosPastTheEnd) {
    const std::string bytes = "0123456789";
    struct Step {
        int seek, whence, size, count;
    };
    const Step steps[] = {
        {0, RW_SEEK_SET, 4, 2},   // two whole objects
        {0, RW_SEEK_CUR, 4, 1},   // half an object left: none whole
        {0, RW_SEEK_CUR, 1, 5},   // at the end
        {-3, RW_SEEK_END, 2, 3},  // one whole object of three
        {20, RW_SEEK_SET, 1, 1},  // a seek past the end stops there
        {-20, RW_SEEK_CUR, 3, 1}, // and one before the start at it
        {5, RW_SEEK_SET, 0, 4},   // nothing asked
    };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    SDL_RWops* ours = DataFile::rwopsOver(data, bytes.size());
    SDL_RWops* sdls = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.seek) + " " + std::to_string(step.whence) + " " +
                     std::to_string(step.size) + "x" + std::to_string(step.count));
        EXPECT_EQ(SDL_RWseek(ours, step.seek, step.whence),
                  SDL_RWseek(sdls, step.seek, step.whence));
        std::string got(16, '\xAA'), expected(16, '\xAA');
        const int gotCount = SDL_RWread(ours, got.data(), step.size, step.count);
        const int expectedCount = SDL_RWread(sdls, expected.data(), step.size, step.count);
        EXPECT_EQ(gotCount, expectedCount);
        EXPECT_EQ(SDL_RWtell(ours), SDL_RWtell(sdls));
        const auto asked = static_cast<size_t>(std::max(0, step.size * step.count));
        // What SDL copied (whole objects and the part of one) is the same.
        size_t copied = 0;
        while (copied < asked && expected[copied] != '\xAA')
            ++copied;
        EXPECT_EQ(got.substr(0, copied), expected.substr(0, copied));
        EXPECT_EQ(got.substr(copied, asked - copied), std::string(asked - copied, '\0'));
        EXPECT_EQ(got.substr(asked), expected.substr(asked));
    }
    EXPECT_LT(SDL_RWwrite(ours, "x", 1, 1), 1);
    SDL_RWclose(ours);
    SDL_RWclose(sdls);
}

// GIMP pictures cut short: SDL_image reads on past the end for ever when a
// short read leaves its last value in place. As a class picture each load
// ends in good time: one claims a picture over the bound once its sides
// are read as the decoder reads them, one is cut inside its list of
// properties (and then reads as a blank picture).
TEST(DataFile, APictureCutShortEndsItsLoad) {
    const std::string dir = harness::tempPath("cut");
    fs::create_directories(dir);
    const std::string path = dir + "/coin.png";
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    const std::string cases[] = {
        std::string("gimp xcf ") + std::string("\0\3", 2) + std::string(8, '\xFF') + "\rL",
        std::string("gimp xcf v001", 14) + be32(10) + be32(10) + be32(0) + be32(17) + be32(40),
    };
    for (const std::string& bytes : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(inChild([&] {
                      ImageSurface picture;
                      picture.load(path.c_str());
                      return 0;
                  }),
                  0)
            << bytes.size() << " bytes";
    }
    fs::remove_all(dir);
}

// SDL_image reads a cut XPM past its end (a crash) and an extension of a
// cut GIF for ever. Each is refused before decoding, in good time.
TEST(DataFile, CutXpmAndGifPicturesAreRefused) {
    const std::string dir = harness::tempPath("cut-xpm-gif");
    fs::create_directories(dir);
    const std::string path = dir + "/coin.png";
    std::string gif = std::string("GIF89a\x18\0\x18\0\x80\0\0", 13) +
                      std::string("\0\0\0\xFF\xFF\xFF", 6) + std::string("\x21\xF9\x04\x01\x00", 5);
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"xpm of 10 x 10 with one row",
         "/* XPM */\nstatic char *p[] = {\n\"10 10 1 1\",\n\". c #FF0000\",\n\"..........\","},
        {"xpm of 4 x 4 cut in its last row",
         "/* XPM */\nstatic char *p[] = {\n\"4 4 1 1\",\n\". c #FF0000\",\n\"....\",\n\"....\",\n"
         "\"....\",\n\".."},
        {"gif cut in its graphic-control extension", gif},
    };
    for (const auto& row : rows) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << row.bytes;
        EXPECT_EQ(inChild(
                      [&] {
                          ImageSurface picture;
                          return picture.load(path.c_str()) ? 1 : 0;
                      },
                      10000),
                  0)
            << row.name;
    }
    fs::remove_all(dir);
}

TEST(SoundBound, TheLengthComesFromTheHeaderBeforeDecoding) {
    std::string withFormatLast = wavHeader(1, 8000, 8, 8000, false) + std::string(8000, '\0');
    std::string shortData = wavHeader(2, 44100, 16, 1000000) + std::string(100, '\0');
    std::string riffOnly = "RIFF\x04\0\0\0WAVE";
    const struct {
        const char* name;
        std::string bytes;
        double seconds; // negative: refused
    } rows[] = {
        {"one second, 44.1 kHz stereo 16 bits", wav(2, 44100, 16, 176400), 1.0},
        {"half a second, 8 kHz mono 8 bits", wav(1, 8000, 8, 4000), 0.5},
        {"ADPCM counts 4 bits a sample", wavHeader(1, 8000, 4, 4000) + std::string(4000, '\0'),
         1.0},
        {"data before the format", withFormatLast, -1},
        {"data claims more than the file holds", shortData, -1},
        {"no samples", riffOnly, -1},
        {"not a WAV", std::string("OggS") + std::string(60, '\0'), -1},
        {"empty", std::string(), -1},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string why;
        double seconds = lengthOf(row.bytes, why);
        if (row.seconds < 0) {
            EXPECT_LT(seconds, 0);
            EXPECT_FALSE(why.empty());
        } else {
            EXPECT_DOUBLE_EQ(seconds, row.seconds);
        }
    }
    // The bound itself, in 8 kHz mono 8 bits: 300 s pass, a byte more does not.
    std::string why;
    std::string atBound = wav(1, 8000, 8, 8000 * 300);
    EXPECT_TRUE(SoundBound::fits(reinterpret_cast<const unsigned char*>(atBound.data()),
                                 atBound.size(), why));
    std::string over = wav(1, 8000, 8, 8000 * 300 + 1);
    EXPECT_FALSE(
        SoundBound::fits(reinterpret_cast<const unsigned char*>(over.data()), over.size(), why));
    EXPECT_EQ(why, "longer than 300 seconds");
    // The game's own sounds are far within it.
    for (auto& entry : fs::directory_iterator("../resources/sounds")) {
        DataFile file;
        ASSERT_TRUE(file.read(entry.path().string()));
        std::string reason;
        double seconds = SoundBound::lengthOf(file.bytes().data(), file.bytes().size(), reason);
        EXPECT_GT(seconds, 0) << entry.path() << ": " << reason;
        EXPECT_LT(seconds, 30) << entry.path();
    }
}

// A 30 MB WAV of 8 kHz mono 8-bit samples: an hour, 660 MB once converted
// to the device's 44.1 kHz stereo. It is refused from its header, and the
// memory held stays far below what decoding it would take.
TEST(SoundBound, AnOverLongSoundIsRefusedWithoutDecodingIt) {
    const std::string path = harness::tempPath("long") + ".wav";
    const std::uint32_t bytes = 30000000;
    {
        std::ofstream out(path, std::ios::binary);
        out << wavHeader(1, 8000, 8, bytes);
    }
    fs::resize_file(path, fs::file_size(path) + bytes);
    int code = inChild([&] {
        harness::initVideo();
        AudioMixer mixer;
        if (!mixer.open(44100, 2, 512, 8, 0))
            return 2;
        const long before = peakKiB();
        if (mixer.load(path) >= 0)
            return 3;
        const long grown = peakKiB() - before;
        std::printf("peak memory grew by %ld KiB for a sound of 660 MB decoded\n", grown);
        return grown < 200 * 1024 ? 0 : 4;
    });
    EXPECT_EQ(code, 0);
    fs::remove(path);
}
