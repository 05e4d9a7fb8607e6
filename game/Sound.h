#pragma once

// The sounds the game asks for. Ping, Flare, FuelLow, RunBed and MenuBed
// each have a channel of their own so they can be paused, resumed and
// stopped; the rest are one-shot effects on any free channel.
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
};

constexpr int kSoundCount = static_cast<int>(Sound::MenuBed) + 1;
