// The music and effects levels of settings.ini through the real mixer and
// SDL's disk audio driver: both at 0 with the sound on is silence, a level
// scales its own sounds by its curve and leaves the others, and a missing
// or unusable line keeps today's mix.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameSound.h"
#include "Harness.h"
#include "MixerSoundPlayer.h"
#include "Settings.h"

namespace {

constexpr int kRate = MixerSoundPlayer::kRate;

long ms(int m) {
    return static_cast<long>(m) * kRate / 1000;
}

// SDL's disk driver: what the device plays goes into path, 16-bit stereo.
void playToFile(const std::string& path) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
}

// The frames played into path so far.
long framesIn(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0L : static_cast<long>(size / 4);
}

// Every sample played into path; the file is removed.
std::vector<int16_t> samplesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    in.close(); // Windows removes no open file.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return s;
}

// The music (the menu's bed) and then an effect (a coin), each alone, at
// the levels of a settings file's text; the loudness of each.
struct Heard {
    double music = 0.0;
    double effects = 0.0;
};

Heard listen(const std::string& settingsText) {
    Settings settings;
    settings.parse(settingsText);
    const std::string path = harness::tempPath("volume.raw");
    playToFile(path);
    auto owned = std::make_unique<MixerSoundPlayer>();
    MixerSoundPlayer* player = owned.get();
    EXPECT_TRUE(player->open("../resources/sounds/"));
    // As the game starts its sound: the levels, then the device, sound on.
    GameSound sound;
    sound.usePlayer(std::move(owned));
    sound.setLevels(settings.whole(Setting::MusicVolume), settings.whole(Setting::EffectsVolume));
    auto frames = [&] { return framesIn(path); };
    auto flow = [&](int milliseconds) {
        const long target = frames() + ms(milliseconds);
        const Uint32 deadline = SDL_GetTicks() + 120000;
        while (frames() < target && SDL_GetTicks() < deadline) {
            player->service();
            SDL_Delay(1);
        }
        player->service();
    };
    player->setMuted(false);
    player->loop(Sound::MenuBed);
    flow(50);
    const long musicFrom = frames();
    flow(400);
    const long musicTo = frames();
    player->stop(Sound::MenuBed);
    flow(60);
    player->play(Sound::Coin);
    const long effectFrom = frames();
    flow(120);
    const long effectTo = frames();
    sound.close();

    const std::vector<int16_t> s = samplesOf(path);
    auto rms = [&](long from, long to) {
        double sum = 0.0;
        long n = 0;
        for (long i = 2 * from; i < std::min<long>(s.size(), 2 * to); ++i, ++n)
            sum += double(s[i]) * s[i];
        return n ? std::sqrt(sum / n) : 0.0;
    };
    // Each sound measured from where it begins in the file, so every level
    // hears the same part of the bed and of the coin, however late the
    // device took it up on a loaded machine.
    const long frameCount = static_cast<long>(s.size() / 2);
    auto audible = [&](long i) { return s[2 * i] != 0 || s[2 * i + 1] != 0; };
    auto onsetFrom = [&](long from) {
        for (long i = std::max(0L, from); i < frameCount; ++i)
            if (audible(i))
                return i;
        return -1L;
    };
    const long musicStart = onsetFrom(0);
    // The coin comes after the bed has stopped: its onset follows the
    // first stretch of silence after the bed's window.
    long silentFrom = -1;
    for (long i = musicTo, quiet = 0; i < frameCount && silentFrom < 0; ++i) {
        quiet = audible(i) ? 0 : quiet + 1;
        if (quiet >= ms(10))
            silentFrom = i;
    }
    const long coinStart = silentFrom < 0 ? -1 : onsetFrom(silentFrom);
    const long musicLength = std::min(ms(350), musicTo - musicFrom);
    const long coinLength = std::min(ms(90), effectTo - effectFrom);
    return {musicStart < 0 ? 0.0 : rms(musicStart + ms(20), musicStart + ms(20) + musicLength),
            coinStart < 0 ? 0.0 : rms(coinStart, coinStart + coinLength)};
}

TEST(VolumeCurve, EvenStepsOfFourDecibelsFromFullToSilent) {
    EXPECT_EQ(GameSound::gainOf(100), 1.0);
    EXPECT_EQ(GameSound::gainOf(0), 0.0);
    for (int level = 10; level < 100; level += 10)
        EXPECT_NEAR(20 * std::log10(GameSound::gainOf(level) / GameSound::gainOf(level + 10)), -4.0,
                    1e-9)
            << level;
}

TEST(VolumeSettings, LevelsReadAsWrittenOrTheDefault) {
    struct Case {
        const char* text;
        int music;
        int effects;
    };
    const Case cases[] = {
        {"music.volume=0\neffects.volume=0\n", 0, 0},
        {"music.volume=40\neffects.volume=100\n", 40, 100},
        {"music.volume=100\neffects.volume=40\n", 100, 40},
        {"", 100, 100},
        {"music.volume=loud\neffects.volume=45\n", 100, 100},
        {"music.volume=110\neffects.volume=-10\n", 100, 100},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.parse(c.text);
        EXPECT_EQ(settings.whole(Setting::MusicVolume), c.music) << c.text;
        EXPECT_EQ(settings.whole(Setting::EffectsVolume), c.effects) << c.text;
    }
}

TEST(VolumeStream, TheLevelsScaleTheMixAndBothAtZeroAreSilent) {
    const Heard full = listen("sound=on\n");
    ASSERT_GT(full.music, 50.0);
    ASSERT_GT(full.effects, 50.0);
    struct Case {
        const char* text;
        double music; // of the full level's loudness
        double effects;
    };
    const Case cases[] = {
        {"music.volume=0\neffects.volume=0\n", 0.0, 0.0},
        {"music.volume=40\neffects.volume=100\n", GameSound::gainOf(40), 1.0},
        {"music.volume=100\neffects.volume=40\n", 1.0, GameSound::gainOf(40)},
        {"music.volume=100\neffects.volume=100\n", 1.0, 1.0},
        {"effects.volume=garbage\n", 1.0, 1.0},
    };
    for (const Case& c : cases) {
        const Heard heard = listen(c.text);
        if (c.music == 0.0 && c.effects == 0.0) {
            EXPECT_EQ(heard.music, 0.0) << c.text;
            EXPECT_EQ(heard.effects, 0.0) << c.text;
            continue;
        }
        // Within a tenth: the limiter and the samples' rounding.
        EXPECT_NEAR(heard.music / full.music, c.music, 0.1 * c.music + 0.01) << c.text;
        EXPECT_NEAR(heard.effects / full.effects, c.effects, 0.1 * c.effects + 0.01) << c.text;
    }
}

TEST(VolumeStream, ALevelChangedWhileTheMusicPlaysReachesItAtOnce) {
    const std::string path = harness::tempPath("volume-change.raw");
    playToFile(path);
    MixerSoundPlayer player;
    ASSERT_TRUE(player.open("../resources/sounds/"));
    player.loop(Sound::MenuBed);
    SDL_Delay(200);
    player.setLevels(0.0, 1.0);
    const long from = framesIn(path) + ms(50);
    const Uint32 deadline = SDL_GetTicks() + 120000;
    while (framesIn(path) < from + ms(200) && SDL_GetTicks() < deadline)
        SDL_Delay(1);
    player.close();
    const std::vector<int16_t> s = samplesOf(path);
    int peak = 0;
    for (long i = 2 * from; i < std::min<long>(s.size(), 2 * (from + ms(200))); ++i)
        peak = std::max(peak, std::abs(int(s[i])));
    EXPECT_EQ(peak, 0);
}

} // namespace
