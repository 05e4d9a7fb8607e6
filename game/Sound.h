#pragma once

// The sounds the game asks for. The loops, the pings, the flare and the
// game-over phrase have channels of their own so they can be paused,
// resumed and stopped; the rest are one-shot effects on any free channel.
enum class Sound {
    Coin,
    Fuel,
    Milestone,
    Flare,
    Ping,
    MineBoom,
    Crash,
    OutOfFuel,
    FuelLow,
    MenuBlip,
    PauseBlip,
    ResumeBlip,
    RunBed,
    MenuBed,
    // The torpedo's ping while it chases a flare.
    DecoyPing,
    RecordSting,
    GameOverPhrase,
};

constexpr int kSoundCount = static_cast<int>(Sound::GameOverPhrase) + 1;
