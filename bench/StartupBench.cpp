// Start-up to the first frame on the real window system, beside a minimal
// SDL program that opens a window of the same size, fills it and shows it:
// the floor any SDL 1.2 game pays. Each is started in turn (the game with
// FATHOMDRIFT_UPDATE_LOG, which records its window updates), from just
// before the spawn to its first window update; medians of the runs.
//
// Usage: StartupBench path/to/fathomdrift [runs [game options...]]  (from a
// directory beside resources/, with DISPLAY set)
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

long long monotonicMicros() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

// The minimal program: its moment of showing goes to standard output.
int minimalChild() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 1;
    SDL_Surface* screen = SDL_SetVideoMode(1100, 750, 32, 0);
    if (!screen)
        return 1;
    SDL_WM_SetCaption("Minimal", nullptr);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0x2F, 0x76, 0xA2));
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    std::printf("%lld\n", monotonicMicros());
    std::fflush(stdout);
    SDL_Quit();
    return 0;
}

// Milliseconds from the spawn to the first frame, or a negative value.
double startMinimal(const char* self) {
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(self), const_cast<char*>("--minimal"), nullptr};
    const long long spawned = monotonicMicros();
    pid_t pid;
    const int failed = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[64];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const long long shown = std::atoll(text.c_str());
    return shown > 0 ? (shown - spawned) / 1000.0 : -1;
}

double startGame(char** argv, const std::string& log) {
    std::remove(log.c_str());
    setenv("FATHOMDRIFT_UPDATE_LOG", log.c_str(), 1);
    const char* game = argv[0];
    const long long spawned = monotonicMicros();
    // Its lines (the font cache's) are not the figure's.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int failed = posix_spawn(&pid, game, &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (failed)
        return -1;
    // The log is written when the game ends: it is given a second and a
    // half to show its menu, then asked to end.
    usleep(1500 * 1000);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    unsetenv("FATHOMDRIFT_UPDATE_LOG");
    std::ifstream in(log);
    long long first = 0;
    if (!(in >> first) || first <= 0)
        return -1;
    return (first - spawned) / 1000.0;
}

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--minimal") == 0)
        return minimalChild();
    if (argc < 2) {
        std::fprintf(stderr, "usage: StartupBench path/to/fathomdrift [runs]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    // The game's path, then its options, in place of the run count.
    if (argc > 2)
        argv[2] = argv[1];
    char** command = argc > 2 ? argv + 2 : argv + 1;
    const std::string log = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                            "/startup-" + std::to_string(getpid()) + ".log";
    std::vector<double> game, minimal;
    for (int i = 0; i < runs; ++i) {
        const double m = startMinimal("/proc/self/exe");
        const double g = startGame(command, log);
        if (m > 0)
            minimal.push_back(m);
        if (g > 0)
            game.push_back(g);
    }
    std::remove(log.c_str());
    const double gm = median(game), mm = median(minimal);
    std::printf("start-up to the first frame (median of %zu and %zu runs): game %.1f ms, "
                "minimal SDL program %.1f ms, %.2fx\n",
                game.size(), minimal.size(), gm, mm, gm / mm);
    return game.empty() || minimal.empty() ? 1 : 0;
}
