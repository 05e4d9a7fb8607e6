/*
 * Plays a run file through a whole game object and compares the outcome with the file's own
 * figures. verify and verifyContent differ only in where the content comes from; both end in
 * compare, which calls replay, prints the new figures and then names what differs. A replay
 * borrows the engine's tick source and the process's standard output and gives both back, so
 * replays must run one at a time.
 */
#include "RunVerify.h"

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "BaseEngine.h"
#include "GameConfig.h"
#include "MyProjectMain.h"

namespace {
// Standard output goes nowhere while it lives (the page's build under node
// keeps its own).
class QuietOutput {
  public:
    QuietOutput() {
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
        // Text buffered earlier is written out first, or it would follow the descriptor to
        // /dev/null.
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int none = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // If either descriptor is missing, the output stays as it was.
        if (saved >= 0 && none >= 0)
            dup2(none, STDOUT_FILENO);
        // The standard descriptor now has its own hold on /dev/null, so this one can go.
        if (none >= 0)
            close(none);
#endif
    }
    ~QuietOutput() {
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
        // What was printed meanwhile has to leave the buffer before the real output is back, or it
        // would appear there.
        std::fflush(stdout);
        if (saved >= 0) {
            dup2(saved, STDOUT_FILENO);
            close(saved);
        }
#endif
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

  private:
    int saved = -1;
};

// The replay's own clock: each pass as far on as the file says.
Uint32 replayTicks = 1000;
Uint32 replayClock() {
    return replayTicks;
}
} // namespace

std::optional<RunFile> RunVerify::replay(const RunFile& file, std::string& why) {
    // Set back for each replay, so a second one in the same process starts from the same tick.
    replayTicks = 1000;
    BaseEngine::setTickSource(replayClock);
    std::optional<RunFile> result;
    // What the game says on its way (the font cache's lines) is not the
    // verification's output.
    QuietOutput quiet;
    {
        // The block ends the game before the tick source is given back, and quiet, declared
        // outside it, outlives the game too.
        MyProjectMain game;
        game.playBack(file);
        const int code = game.start(config::window::caption, config::window::width,
                                    config::window::height, "", config::fontSize::normal);
        if (code != 0 || game.hasSetupFailed()) {
            why = "the game could not start to replay it (code " + std::to_string(code) + ")";
            game.shutDown();
            // This early way out has to give the clock back as the normal one does.
            BaseEngine::setTickSource(nullptr);
            return std::nullopt;
        }
        // Nothing the display queued reaches the replay.
        SDL_Event drained;
        while (SDL_PollEvent(&drained)) {
        }
        while (!game.playbackFinished()) {
            // The clock moves by a fixed amount before each pass, not with real time: the first
            // pass sees 1016, the second 1032, on every machine.
            replayTicks += 16;
            game.runPass();
        }
        game.finishPlayback();
        // Taken out before the game is shut down and destroyed.
        result = game.replayedRun();
        game.shutDown();
    }
    BaseEngine::setTickSource(nullptr);
    if (!result)
        why = "no run began in its passes";
    return result;
}

int RunVerify::verify(const std::string& path, std::FILE* out, std::FILE* err,
                      const std::string& program) {
    RunFile file;
    std::string why;
    if (!RunFile::load(path, file, why)) {
        std::fprintf(err, "%s: %s: not a readable run: %s\n", program.c_str(), path.c_str(),
                     why.c_str());
        return unreadable;
    }
    return compare(path, file, out, err, program);
}

int RunVerify::verifyContent(const std::string& name, const std::string& content, std::FILE* out,
                             std::FILE* err, const std::string& program) {
    RunFile file;
    std::string why;
    if (!RunFile::parse(content, file, why)) {
        std::fprintf(err, "%s: %s: not a readable run: %s\n", program.c_str(), name.c_str(),
                     why.c_str());
        return unreadable;
    }
    return compare(name, file, out, err, program);
}

int RunVerify::compare(const std::string& name, const RunFile& file, std::FILE* out, std::FILE* err,
                       const std::string& program) {
    std::string why;
    const std::optional<RunFile> again = replay(file, why);
    // A file that parses but yields no run gets the same code as one that cannot be read.
    if (!again) {
        std::fprintf(err, "%s: %s: not a readable run: %s\n", program.c_str(), name.c_str(),
                     why.c_str());
        return unreadable;
    }
    std::fprintf(out, "distance=%d\npoints=%d\ntime=%s\ncause=%s\n", again->distance, again->points,
                 again->time.c_str(), again->cause.c_str());
    // The figures go out before the verdict is written to err, and they are printed even when they
    // differ.
    std::fflush(out);
    std::string differences;
    // Collects every difference into one line: 12 points on file against 11 now gives "points 12
    // on file, 11 replayed", with a comma before the next.
    auto differ = [&](const char* what, const std::string& onFile, const std::string& now) {
        if (onFile != now)
            differences += std::string(differences.empty() ? "" : ", ") + what + " " + onFile +
                           " on file, " + now + " replayed";
    };
    differ("distance", std::to_string(file.distance), std::to_string(again->distance));
    differ("points", std::to_string(file.points), std::to_string(again->points));
    differ("time", file.time, again->time);
    differ("cause", file.cause, again->cause);
    differ("start", std::to_string(file.start), std::to_string(again->start));
    // Compared only when all the figures agree, so the check is named only when it is the sole
    // difference.
    if (differences.empty())
        differ("check", file.check, again->check);
    if (differences.empty())
        return same;
    std::fprintf(err, "%s: %s: the run differs from its file: %s\n", program.c_str(), name.c_str(),
                 differences.c_str());
    return differs;
}
