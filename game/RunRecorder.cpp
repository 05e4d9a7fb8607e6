#include "RunRecorder.h"

#include <cstdio>

void RunRecorder::origin(std::uint32_t newSeed, const std::string& date) {
    tape = RunTapeWriter{};
    seed = newSeed;
    dailyOrigin = !date.empty();
    dailyDate = date;
    stopped = false;
    runStart = -1;
    runDaily = false;
    exitsTaken = false;
    track.clear();
    if (dailyOrigin) {
        tape.action('D');
        runStart = 0;
        runDaily = true;
    }
}

bool RunRecorder::action(Action action, GameState state, bool pauseExits) {
    // A replay is only ever in these states: the panels of keys and of
    // records change nothing of a run, and what is pressed there is theirs.
    const bool replayed = state == GameState::Menu || state == GameState::Help ||
                          state == GameState::Playing || state == GameState::Paused ||
                          state == GameState::GameOver;
    if (stopped || !replayed)
        return false;
    // Without the exits R and M do nothing in a pause: not kept, so an R
    // or M in a pause on the tape is always one that left it.
    const bool leaves =
        state == GameState::Paused && (action == Action::Restart || action == Action::Menu);
    if (leaves && !pauseExits)
        return false;
    exitsTaken = exitsTaken || leaves;
    char code = 0;
    bool begins = false;
    switch (action) {
    case Action::Play:
        code = 'P';
        begins = state == GameState::Menu;
        break;
    case Action::Flare:
        code = 'F';
        break;
    case Action::Restart:
        code = 'R';
        begins = state == GameState::GameOver;
        break;
    case Action::Menu:
        code = 'M';
        break;
    case Action::Help:
        code = 'H';
        break;
    default:
        return false;
    }
    tape.action(code);
    if (begins)
        beginRun();
    return begins;
}

void RunRecorder::beginRun() {
    if (stopped)
        return;
    runStart = tape.passes();
    runDaily = false;
    track.clear();
}

void RunRecorder::place(double playTime, int x, int y) {
    if (stopped || !runDaily || runStart < 0)
        return;
    // Bounded as the passes are: an hour of places.
    const std::size_t due = static_cast<std::size_t>(playTime * 1000.0 / RunFile::trackMs) + 1;
    while (track.size() / 4 < due && track.size() < 4 * 36000)
        track += RunFile::trackPlace(x, y);
}

void RunRecorder::pause() {
    if (!stopped)
        tape.action('Z');
}

void RunRecorder::pass(int elapsed, Steering steering) {
    if (stopped)
        return;
    tape.pass(elapsed, steering.x, steering.y);
    stopIfLong();
}

void RunRecorder::stopIfLong() {
    if (tape.passes() < RunFile::maxPasses && tape.ms() < RunFile::maxMs &&
        tape.bytes() < RunFile::maxBodyBytes - 64)
        return;
    stopped = true;
    runStart = -1;
    if (!told)
        std::fprintf(stderr, "fathomdrift: over an hour of play since the game began; "
                             "runs are no longer kept as run files until a daily dive\n");
    told = true;
}

std::optional<RunFile> RunRecorder::takeRun() {
    if (stopped || runStart < 0 || tape.passes() <= runStart)
        return std::nullopt;
    RunFile file;
    file.daily = runDaily;
    file.date = runDaily ? dailyDate : std::string();
    file.seed = seed;
    file.start = runStart;
    file.passes = tape.passes();
    file.body = tape.body();
    file.exits = exitsTaken;
    // Taken between passes (a pause left by R or M): the actions end a
    // pass of their own, of no time, as the replay takes them.
    if (tape.passOpen()) {
        file.body += '0';
        ++file.passes;
    }
    file.track = runDaily ? track : std::string();
    runStart = -1;
    return file;
}
