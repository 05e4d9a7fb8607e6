// The real mixer and the game's sound files through SDL's disk audio
// driver, which writes the mixed stream to a file: every start and stop of
// a loop, every pause, resume, mute and unmute glides instead of stepping,
// the pings do not cut one another, paused and muted are exact silence,
// the pings come from the left, and nothing reaches full scale, not even
// every sound of a run at its peak at once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ChannelEnvelope.h"
#include "GameConfig.h"
#include "Harness.h"
#include "MixerSoundPlayer.h"
#include "PeakLimiter.h"
#include "SoundTable.h"

namespace {

constexpr int kRate = MixerSoundPlayer::kRate;
// A step no larger than this (of full scale) is not heard as a click.
constexpr double kClickFloor = 0.01;

const Sound kRunSounds[] = {Sound::RunBed, Sound::FuelLow, Sound::Ping, Sound::DecoyPing,
                            Sound::Flare};

// One session on the disk driver; time is counted in the stream's frames,
// which the driver writes as it mixes them.
struct DiskSession {
    std::string path = harness::tempPath("stream.raw");
    MixerSoundPlayer player;
    std::map<std::string, long> marks;

    DiskSession() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        EXPECT_TRUE(player.open("../resources/sounds/"));
    }
    ~DiskSession() {
        player.close();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }

    long frames() const {
        std::error_code error;
        auto size = std::filesystem::file_size(path, error);
        return error ? 0 : static_cast<long>(size / 4);
    }

    // Waits until ms more of the stream is written; the game's once-a-pass
    // service runs meanwhile, as it would.
    void flow(int ms) {
        const long target = frames() + static_cast<long>(ms) * kRate / 1000;
        const Uint32 deadline = SDL_GetTicks() + 120000;
        while (frames() < target) {
            player.service();
            SDL_Delay(1);
            ASSERT_LT(SDL_GetTicks(), deadline) << "the stream stopped at " << frames();
        }
        player.service();
    }

    void mark(const std::string& name) { marks[name] = frames(); }

    std::vector<int16_t> finish() {
        player.close();
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }
};

// Single-sample steps at least kClickFloor high and three times larger
// than every other step within 2 ms around them, on one side (0 left, 1
// right) of a stereo stream between two frames: (frame, step of full scale).
std::vector<std::pair<long, double>> clicks(const std::vector<int16_t>& s, int side, long from,
                                            long to) {
    const long frames = static_cast<long>(s.size() / 2);
    from = std::max(1L, from);
    to = std::min(frames, to);
    const long reach = kRate * 2 / 1000;
    auto step = [&](long i) { return std::abs(s[2 * i + side] - s[2 * (i - 1) + side]); };
    std::vector<std::pair<long, double>> found;
    for (long i = from; i < to; ++i) {
        const int here = step(i);
        if (here < kClickFloor * 32768)
            continue;
        int others = 0;
        for (long k = std::max(1L, i - reach); k < std::min(frames, i + reach + 1); ++k)
            if (k != i)
                others = std::max(others, step(k));
        if (here >= 3 * others)
            found.push_back({i, here / 32768.0});
    }
    return found;
}

int peakOf(const std::vector<int16_t>& s, long from, long to) {
    int peak = 0;
    for (long i = std::max(0L, 2 * from); i < std::min<long>(s.size(), 2 * to); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

double energy(const std::vector<int16_t>& s, int side, long from, long to) {
    double sum = 0.0;
    for (long i = std::max(0L, from); i < std::min<long>(s.size() / 2, to); ++i)
        sum += static_cast<double>(s[2 * i + side]) * s[2 * i + side];
    return sum;
}

long ms(int m) {
    return static_cast<long>(m) * kRate / 1000;
}

} // namespace

TEST(MixerStream, NothingStepsNothingClipsAndPausedAndMutedAreSilent) {
    DiskSession d;
    auto& p = d.player;
    p.loop(Sound::MenuBed);
    d.flow(300);
    d.mark("run start");
    p.stop(Sound::MenuBed);
    p.play(Sound::MenuBlip);
    p.loop(Sound::RunBed);
    d.flow(300);
    // The fastest pings: each still rings when the next comes.
    d.mark("pings");
    for (int i = 0; i < 10; ++i) {
        p.play(Sound::Ping);
        d.flow(config::sound::fastestPing);
    }
    d.mark("pings end");
    // A burning flare hides a click in its hiss, so it burns out on its own
    // before the moments looked at.
    p.play(Sound::Flare);
    d.flow(4000);
    d.mark("pause");
    for (Sound sound : kRunSounds)
        p.pause(sound);
    p.play(Sound::PauseBlip);
    d.flow(500);
    d.mark("resume");
    for (Sound sound : kRunSounds)
        p.resume(sound);
    p.play(Sound::ResumeBlip);
    d.flow(300);
    d.mark("mute");
    p.setMuted(true);
    d.flow(400);
    d.mark("unmute");
    p.setMuted(false);
    d.flow(300);
    p.loop(Sound::FuelLow);
    p.play(Sound::Ping);
    d.flow(200);
    d.mark("crash");
    for (Sound sound : kRunSounds)
        p.stop(sound);
    p.play(Sound::Crash);
    d.flow(2000);
    d.mark("end");
    std::vector<int16_t> s = d.finish();
    const long frames = static_cast<long>(s.size() / 2);
    ASSERT_GE(frames, d.marks["end"]);

    // The largest click near each moment (the stream runs a buffer or two
    // ahead of the file's size), and none anywhere.
    for (const auto& [name, at] : d.marks) {
        double largest = 0.0;
        for (int side = 0; side < 2; ++side)
            for (auto [frame, size] : clicks(s, side, at - ms(50), at + ms(150)))
                largest = std::max(largest, size);
        std::printf("largest click near %s: %.4f of full scale\n", name.c_str(), largest);
    }
    for (int side = 0; side < 2; ++side) {
        auto found = clicks(s, side, 1, frames);
        EXPECT_TRUE(found.empty()) << found.size() << " clicks, the first at frame "
                                   << found.front().first << ": " << found.front().second;
    }

    // A ping cut by the next shows as a kink in the tone: the largest second
    // difference while they ring together stays within what the pings and
    // the loop make themselves (a 1320 Hz tone at its peak: 0.016).
    double kink = 0.0;
    for (long i = d.marks["pings"] + 1; i + 1 < d.marks["pings end"]; ++i)
        kink = std::max(kink, std::abs(s[2 * (i + 1)] - 2.0 * s[2 * i] + s[2 * (i - 1)]) / 32768.0);
    std::printf("largest kink while the pings ring: %.4f of full scale\n", kink);
    EXPECT_LT(kink, 0.03);

    // Paused: the run's sounds and the blip over, exactly nothing.
    EXPECT_EQ(peakOf(s, d.marks["pause"] + ms(250), d.marks["resume"]), 0);
    // Muted: exactly nothing once the glide is over.
    EXPECT_EQ(peakOf(s, d.marks["mute"] + ms(150), d.marks["unmute"]), 0);
    // Heard again after each.
    EXPECT_GT(peakOf(s, d.marks["resume"] + ms(100), d.marks["mute"]), 0);
    EXPECT_GT(peakOf(s, d.marks["unmute"] + ms(100), d.marks["crash"]), 0);
    // The limiter's ceiling holds everywhere.
    EXPECT_LE(peakOf(s, 0, frames), PeakLimiter().limit());
    // The torpedo's pings come from behind, on the left.
    const double left = energy(s, 0, d.marks["pings"], d.marks["pings end"]);
    const double right = energy(s, 1, d.marks["pings"], d.marks["pings end"]);
    std::printf("pings: left %.1f dB over right\n", 10.0 * std::log10(left / right));
    EXPECT_GT(left, 1.5 * right);
}

// Quitting while a loop plays: the stream glides to exact silence before
// the device closes, instead of stopping mid-waveform.
TEST(MixerStream, ClosingGlidesToSilenceFirst) {
    DiskSession d;
    d.player.loop(Sound::MenuBed);
    d.player.loop(Sound::RunBed);
    d.flow(300);
    d.mark("close");
    std::vector<int16_t> s = d.finish();
    const long frames = static_cast<long>(s.size() / 2);
    ASSERT_GT(frames, d.marks["close"]);
    EXPECT_GT(peakOf(s, d.marks["close"] - ms(100), d.marks["close"]), 0);
    EXPECT_EQ(s[2 * frames - 2], 0);
    EXPECT_EQ(s[2 * frames - 1], 0);
    for (int side = 0; side < 2; ++side) {
        auto found = clicks(s, side, d.marks["close"] - ms(50), frames);
        EXPECT_TRUE(found.empty()) << found.size() << " clicks, the first at frame "
                                   << found.front().first << " of " << frames;
    }
}

TEST(MixerStream, TheWorstSumOfARunsSoundsHasRoomAndTheLimiterHoldsIt) {
    // Every sound that may ring during a run, each ping voice once, all at
    // their peaks in the same instant: the worst case, mixed as the mixer
    // does (at the channel volume the headroom leaves, then added up).
    std::vector<Sound> together;
    for (const SoundRow& row : kSoundTable) {
        if (row.sound == Sound::MenuBed || row.sound == Sound::MenuBlip ||
            row.sound == Sound::GameOverPhrase)
            continue;
        for (int voice = 0; voice < row.voices; ++voice)
            together.push_back(row.sound);
    }
    const int window = 4096;
    std::vector<long> sum(2 * window, 0);
    double peaks = 0.0;
    for (Sound sound : together) {
        const SoundRow& row = rowOf(sound);
        SDL_AudioSpec format;
        Uint8* data = nullptr;
        Uint32 bytes = 0;
        std::string path = std::string("../resources/sounds/") + row.file;
        ASSERT_NE(SDL_LoadWAV(path.c_str(), &format, &data, &bytes), nullptr) << path;
        const auto* samples = reinterpret_cast<const int16_t*>(data);
        const long count = bytes / 2;
        long top = 0;
        for (long i = 0; i < count; ++i)
            if (std::abs(samples[i]) > std::abs(samples[top]))
                top = i;
        peaks += std::abs(samples[top]) / 32768.0 * row.volume / 128.0;
        // Each channel at its volume and the mixer's headroom.
        const double volume = row.volume / 128.0 / AudioMixer::kHeadroom;
        // Peaks of either sign add up: each sound turned so its peak is positive.
        const int sign = samples[top] < 0 ? -1 : 1;
        for (long i = 0; i < window; ++i) {
            long at = top - window / 2 + i;
            if (at < 0 || at >= count)
                continue;
            const long value = std::lround(sign * samples[at] * volume);
            sum[2 * i] += value;
            sum[2 * i + 1] += value;
        }
        SDL_FreeWAV(data);
    }
    long worst = 0;
    for (long v : sum)
        worst = std::max(worst, std::abs(v));
    std::printf("%zu sounds at their peaks at once: %.2f of full scale at their volumes, "
                "%.2f after the mixer's headroom\n",
                together.size(), peaks, worst / 32768.0);
    // The mixed sum never clips before the limiter sees it...
    EXPECT_LT(worst, 32767);
    // ...and the limiter, brought back up, holds it under full scale without steps.
    std::vector<float> in(sum.size());
    for (size_t i = 0; i < sum.size(); ++i)
        in[i] = static_cast<float>(sum[i] * AudioMixer::kHeadroom);
    PeakLimiter limiter;
    std::vector<int16_t> out(sum.size());
    for (int at = 0; at < window; at += 512)
        limiter.process(in.data() + 2 * at, out.data() + 2 * at, 512);
    int loudest = 0;
    for (int16_t v : out)
        loudest = std::max(loudest, std::abs(static_cast<int>(v)));
    EXPECT_LE(loudest, limiter.limit());
    EXPECT_GT(loudest, limiter.limit() / 2);
}

TEST(MixerStream, AnEnvelopeGlidesInAStraightLineAndLandsOnExactSilence) {
    const struct {
        double from, to;
        int frames;
    } rows[] = {{1.0, 0.0, 441}, {0.0, 1.0, 441}, {0.0, 1.0, 661}, {0.4, 0.0, 100}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frames);
        ChannelEnvelope envelope;
        envelope.set(row.from);
        envelope.rampTo(row.to, row.frames);
        // A full-scale steady signal shows the gain frame by frame.
        std::vector<int16_t> samples(2 * (row.frames + 50), 30000);
        envelope.apply(samples.data(), row.frames + 50);
        const double most = 30000.0 * std::abs(row.to - row.from) / row.frames;
        for (int i = 1; i < row.frames + 50; ++i)
            ASSERT_LE(std::abs(samples[2 * i] - samples[2 * i - 2]), most + 1.0) << i;
        EXPECT_EQ(samples[2 * (row.frames - 1)], std::lround(30000 * row.to));
        EXPECT_EQ(samples.back(), std::lround(30000 * row.to));
        EXPECT_EQ(envelope.silent(), row.to == 0.0);
    }
    // Muted or stopped is exact silence, whatever comes in.
    ChannelEnvelope off;
    off.set(0.0);
    std::vector<float> loud(64, 32000.0f);
    off.apply(loud.data(), 32);
    EXPECT_EQ(*std::max_element(loud.begin(), loud.end()), 0.0f);
}

TEST(MixerStream, TheLimiterLeavesQuietSoundAloneAndGlidesBackAfterALoudOne) {
    PeakLimiter limiter;
    const int frames = 512;
    auto block = [&](float level) {
        std::vector<float> in(2 * frames);
        for (int i = 0; i < frames; ++i)
            in[2 * i] = in[2 * i + 1] = level * std::sin(2.0 * M_PI * 440.0 * i / kRate);
        std::vector<int16_t> out(2 * frames);
        limiter.process(in.data(), out.data(), frames);
        return std::pair{in, out};
    };
    // Under the ceiling: untouched.
    auto [quietIn, quietOut] = block(20000.0f);
    for (int i = 0; i < 2 * frames; ++i)
        ASSERT_EQ(quietOut[i], std::lround(quietIn[i])) << i;
    // Four times over: held under, the gain down within the attack.
    auto [loudIn, loudOut] = block(4 * 32768.0f);
    for (int16_t v : loudOut)
        ASSERT_LE(std::abs(static_cast<int>(v)), limiter.limit());
    EXPECT_LT(limiter.gain(), 0.3);
    // Quiet again: the gain climbs back over some blocks, never jumping.
    double last = limiter.gain();
    for (int i = 0; i < 20; ++i) {
        block(8000.0f);
        EXPECT_GE(limiter.gain(), last);
        EXPECT_LE(limiter.gain() - last, frames * 1.0 / 6615 + 1e-9);
        last = limiter.gain();
    }
    EXPECT_EQ(limiter.gain(), 1.0);
}
