/*
 * Runs submitted files through the game in child processes and hands each verdict back through a
 * future. submit() queues a job; a worker thread in work() takes the oldest and calls run(), which
 * writes the content to a file, forks, collects the output and turns the exit status into an
 * Outcome. The queue, the stop flag and the file counter are shared under one mutex, which is not
 * held while a game runs. The destructor lets replays under way finish and fails the jobs still
 * queued.
 */
#include "ReplayPool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

extern char** environ;

ReplayPool::ReplayPool(std::string gamePath, std::string replayFolder, Limits limits)
    : bounds(limits) {
    // Absolute: the replay runs from the game's folder.
    std::error_code ignored;
    game = std::filesystem::absolute(gamePath, ignored).string();
    folder = std::filesystem::absolute(replayFolder, ignored).string();
    // Whatever the folder held is deleted at each start, so it must belong to this pool alone.
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    chmod(folder.c_str(), 0700);
    if (bounds.workers < 1)
        bounds.workers = 1;
    // The threads start last, because they read game, folder and bounds without the lock.
    for (int i = 0; i < bounds.workers; ++i)
        workers.emplace_back([this, i] { work(i); });
}

ReplayPool::~ReplayPool() {
    {
        std::lock_guard<std::mutex> held(lock);
        stopping = true;
    }
    ready.notify_all();
    // A worker in the middle of a replay finishes it before it sees stopping. Jobs left in the
    // queue are answered below; otherwise their futures would end in a broken promise.
    for (auto& t : workers)
        t.join();
    for (auto& job : jobs)
        job.done.set_value(Outcome{Outcome::failed, "the board is stopping"});
}

std::optional<std::future<ReplayPool::Outcome>> ReplayPool::submit(std::string content) {
    std::lock_guard<std::mutex> held(lock);
    // Only waiting jobs count: with 1 worker and a queue of 32, 33 files can be in hand.
    if (stopping || static_cast<int>(jobs.size()) >= bounds.queue)
        return std::nullopt;
    jobs.push_back(Job{std::move(content), {}});
    // Taken under the lock: once that is released, a worker may already have moved the job out of
    // the queue.
    auto future = jobs.back().done.get_future();
    ready.notify_one();
    return future;
}

int ReplayPool::waiting() const {
    std::lock_guard<std::mutex> held(lock);
    return static_cast<int>(jobs.size());
}

void ReplayPool::work(int index) {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> held(lock);
            ready.wait(held, [this] { return stopping || !jobs.empty(); });
            // Stopping wins even when jobs are waiting; the destructor answers those.
            if (stopping)
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // Outside the lock, since run() takes it for the counter and would wait for itself, and
        // submit() would be held up for a whole replay.
        job.done.set_value(run(job.content, index));
    }
}

namespace {
// write() may take only part of the data or be interrupted by a signal, so this goes on from where
// it got to. Empty data succeeds without a write.
bool writeAll(int fd, const std::string& data) {
    std::size_t at = 0;
    while (at < data.size()) {
        const ssize_t n = write(fd, data.data() + at, data.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

ReplayPool::Outcome ReplayPool::run(const std::string& content, int index) {
    unsigned long long number;
    {
        std::lock_guard<std::mutex> held(lock);
        number = ++counter;
    }
    // A name the board makes: nothing of the sender's reaches a path.
    const std::string path =
        folder + "/replay-" + std::to_string(index) + "-" + std::to_string(number) + ".fdrun";
    // An Outcome starts as failed, so the early returns below set only its output.
    Outcome outcome;
    // O_EXCL and O_NOFOLLOW make the open fail on an existing file or link instead of writing
    // through it.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        outcome.output = "cannot write the file to replay";
        return outcome;
    }
    const bool written = writeAll(fd, content);
    close(fd);
    if (!written) {
        unlink(path.c_str());
        outcome.output = "cannot write the file to replay";
        return outcome;
    }

    int pipeFds[2];
    // Close-on-exec keeps a game that another worker starts at this moment from holding on to this
    // pipe's write end, which would delay the end of output here.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        unlink(path.c_str());
        outcome.output = "no pipe";
        return outcome;
    }
    // Everything the child needs, made before the fork: after it, only
    // calls that are safe in a copy of a threaded process.
    std::vector<std::string> args = {game, "--verify", path};
    // These point into the strings of args, which must stay unchanged until the exec; envp does
    // the same with env.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                    "HOME=" + folder, "FATHOMDRIFT_CLASSIC=1", "LANG=C"};
    // A sanitizer build's options pass through (the tests' game).
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = getenv(name))
            env.push_back(std::string(name) + "=" + value);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // One second above the wall limit, 61 for 60, so a game busy on a single thread meets the wall
    // limit first.
    const rlim_t cpu = static_cast<rlim_t>(bounds.wallSeconds) + 1;
    const rlim_t memory = static_cast<rlim_t>(bounds.memoryBytes);
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    // From its own folder: a game in its build tree finds its pictures at
    // ../resources/ (an installed one finds them wherever it runs).
    const std::string gameFolder = std::filesystem::path(game).parent_path().string();

    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // A process group numbered as the child itself lets kill(-child) below reach the processes
        // it starts as well, as long as they stay in the group.
        setpgid(0, 0);
        // The board's blocked and ignored signals are not the game's.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &plain, nullptr);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = cpu;
        setrlimit(RLIMIT_CPU, &limit);
        if (memory > 0) {
            limit.rlim_cur = limit.rlim_max = memory;
            setrlimit(RLIMIT_AS, &limit);
        }
        limit.rlim_cur = limit.rlim_max = 0;
        setrlimit(RLIMIT_CORE, &limit);
        limit.rlim_cur = limit.rlim_max = 16 * 1024 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        if (!gameFolder.empty() && chdir(gameFolder.c_str()) != 0)
            _exit(127);
        if (devNull >= 0)
            dup2(devNull, STDIN_FILENO);
        // The copies dup2 makes are not close-on-exec, so the game keeps them as its output after
        // the exec.
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        // Nothing of the board's (its clients' sockets, its store) reaches
        // the game, whatever the libraries opened without close-on-exec.
        if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
            for (int fd = 3; fd < 65536; ++fd)
                close(fd);
        limit.rlim_cur = limit.rlim_max = 64;
        setrlimit(RLIMIT_NOFILE, &limit);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and unwritten buffers
        // copied from the board, and the 127 ends as failed.
        _exit(127);
    }
    // As long as the board itself held a write end, read() below would never see the end of the
    // output.
    close(pipeFds[1]);
    if (devNull >= 0)
        close(devNull);
    if (child < 0) {
        close(pipeFds[0]);
        unlink(path.c_str());
        outcome.output = "cannot start the replay";
        return outcome;
    }
    // Read what it says (bounded) until it closes its end or time is up.
    const auto deadline = started + std::chrono::seconds(bounds.wallSeconds);
    bool timedOut = false;
    char buffer[4096];
    for (;;) {
        // Measured anew each round, so a game that keeps printing gains no time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Past the bound the output is still read but dropped, or the game would block on a full
        // pipe. The size is tested before the append, so up to 16383 + 4096 = 20479 bytes can be
        // kept.
        if (outcome.output.size() < 16384)
            outcome.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    if (timedOut)
        kill(-child, SIGKILL);
    // Ended but not yet reaped, so its group's number stays its own: then
    // whatever it left in that group goes too.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    kill(-child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    unlink(path.c_str());
    // Asked first, since a game killed at the deadline also ended by a signal and would otherwise
    // count as crashed.
    if (timedOut) {
        outcome.kind = Outcome::timedOut;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        outcome.kind = Outcome::same;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 1) {
        outcome.kind = Outcome::differs;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 65) {
        outcome.kind = Outcome::unreadable;
    } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
        outcome.kind = Outcome::timedOut;
    } else if (WIFSIGNALED(status)) {
        outcome.kind = Outcome::crashed;
    } else {
        // Any other exit code, among them the 127 of a failed chdir or exec.
        outcome.kind = Outcome::failed;
    }
    return outcome;
}
