#pragma once
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Replays run files off the request path: a bounded queue and a fixed
// number of workers, each running the game's own `fathomdrift --verify
// FILE` as a child process (SDL 1.2 has one game per process, and a file
// that crashes a replay takes only that child down), with a wall-time
// limit (then the child is killed) and resource limits.
class ReplayPool {
  public:
    struct Limits {
        int workers = 1;
        int queue = 32;
        int wallSeconds = 60;
        // 0: none (a sanitizer build of the game needs its huge address space).
        long long memoryBytes = 1024LL * 1024 * 1024;
    };
    struct Outcome {
        // crashed: the game died of a signal; failed: it could not be run.
        enum Kind { same, differs, unreadable, timedOut, crashed, failed } kind = failed;
        // What the replay printed (bounded).
        std::string output;
    };

    // game: the fathomdrift executable; folder: where the files replayed
    // are written (made 0700).
    ReplayPool(std::string game, std::string folder, Limits limits);
    ~ReplayPool();
    ReplayPool(const ReplayPool&) = delete;
    ReplayPool& operator=(const ReplayPool&) = delete;

    // None when the queue is full.
    std::optional<std::future<Outcome>> submit(std::string content);
    int waiting() const;
    const Limits& limits() const { return bounds; }

  private:
    struct Job {
        std::string content;
        std::promise<Outcome> done;
    };
    void work(int index);
    Outcome run(const std::string& content, int index);

    std::string game;
    std::string folder;
    Limits bounds;
    mutable std::mutex lock;
    std::condition_variable ready;
    std::deque<Job> jobs;
    bool stopping = false;
    std::vector<std::thread> workers;
    unsigned long long counter = 0;
};
