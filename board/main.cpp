// fathomdrift-board: a shared board of daily dives, each run replayed by
// the game's own code before it is ranked (docs/BOARD.md).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "BoardOptions.h"
#include "BoardServer.h"

namespace fs = std::filesystem;

namespace {
// Builds the path of a file in the running program's own folder, so the defaults do not depend on
// the working folder. If the link cannot be read, the bare name is returned and is then relative
// to the working folder.
std::string besideMe(const std::string& name) {
    std::error_code failed;
    const fs::path me = fs::read_symlink("/proc/self/exe", failed);
    return failed ? name : (me.parent_path() / name).string();
}

int fail(const std::string& why) {
    std::fprintf(stderr, "fathomdrift-board: %s\n", why.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    BoardOptions options;
    std::string why;
    bool help = false;
    if (!options.parse(argc, argv, why, help)) {
        std::fprintf(stderr, "fathomdrift-board: %s\n%s", why.c_str(), BoardOptions::usage());
        // The conventional exit status for a wrong command line, distinct from the 1 of fail().
        return 64;
    }
    if (help) {
        std::fputs(BoardOptions::usage(), stdout);
        return 0;
    }
    std::error_code ignored;
    // The error is dropped because the lstat below decides: a folder that already exists is fine,
    // while a symbolic link is refused even if it leads to one.
    fs::create_directories(options.dataDir, ignored);
    struct stat info {};
    if (lstat(options.dataDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return fail(options.dataDir + " is not a folder");
    chmod(options.dataDir.c_str(), 0700);

    const bool operatorCommand = !options.hide.empty() || !options.remove.empty();
    auto store = RunStore::open(options.store, options.dataDir, why, operatorCommand ? 1 : 8);
    if (!store)
        return fail("cannot open the store: " + why);

    // The operator's commands.
    if (operatorCommand) {
        // Handled before the word list, secret and game are looked for, so these commands work
        // without them.
        const bool hiding = !options.hide.empty();
        const std::string id = hiding ? options.hide : options.remove;
        if (!(hiding ? store->hide(id, why) : store->removeRun(id, why)))
            return fail(why);
        std::printf("fathomdrift-board: %s %s\n", hiding ? "hid the name of" : "removed",
                    id.c_str());
        return 0;
    }

    PlayerName names;
    const std::string words =
        options.refusedWords.empty() ? besideMe("refused-words.txt") : options.refusedWords;
    if (!names.loadRefused(words))
        return fail("cannot read the refused words " + words + " (--refused FILE)");
    const std::string secret = StartToken::loadSecret(options.dataDir + "/secret", why);
    if (secret.empty())
        return fail(why);

    const std::string game = options.game.empty() ? besideMe("fathomdrift") : options.game;
    // Tested at start-up, so a missing game stops the service here and not at the first replay.
    if (access(game.c_str(), X_OK) != 0)
        return fail("cannot run the game " + game + " to replay runs (--game FILE)");
    ReplayPool::Limits limits;
    // hardware_concurrency() may return 0 when the count is unknown. Half the cores are used, but
    // at least one: 8 cores give 4 workers, and 1 or 0 gives 1.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    limits.workers =
        options.workers > 0 ? options.workers : static_cast<int>(std::max(1u, cores / 2));
    limits.queue = options.queue;
    limits.wallSeconds = options.replaySeconds;
    limits.memoryBytes = options.replayMemoryMb * 1024 * 1024;
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer build's game reserves terabytes of address space.
    limits.memoryBytes = 0;
#endif

    // SIGINT and SIGTERM end the service (the listener stops, the answers
    // under way finish); a peer gone mid-answer is no signal.
    signal(SIGPIPE, SIG_IGN);
    // Blocked before the pool, server and watcher are made, since new threads inherit the mask. A
    // signal then waits for sigwait() below; a thread started earlier could take it with the
    // default action and end the process at once.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    auto pool = std::make_unique<ReplayPool>(game, options.dataDir + "/replays", limits);
    // The store, pool and names are moved into the server and are not to be used here afterwards.
    BoardServer server(options, std::move(store), std::move(pool), std::move(names), secret);
    // The lambda holds references to server and stopping, so the thread must be joined before main
    // returns.
    std::thread watcher([&] {
        int signal = 0;
        sigwait(&stopping, &signal);
        server.stop();
    });
    const bool served = server.run(why);
    // Without a signal the join would wait for ever. SIGTERM is blocked, so it wakes sigwait() and
    // does not kill the process; stop() is then called after run() has returned.
    if (!served) {
        // The watcher waits for a signal: send it one of ours.
        kill(getpid(), SIGTERM);
    }
    watcher.join();
    return served ? 0 : fail(why);
}
