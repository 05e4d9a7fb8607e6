#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RecordFile.h"

// A save that has not landed yet. The game's thread never waits for another
// program's lock: a save is tried at once without waiting, and while the
// lock is taken it is tried again on later passes. One that failed for
// another reason (a full disk, a missing folder) is tried again at the next
// moment the game saves, and a last time, waiting a bounded time for the
// lock, when the game ends. Failures are told in one line on stderr, and so
// is a save that lands after one was told.
class PendingSave {
  public:
    // One try, waiting up to waitMs for the lock (0: not at all); Failed and
    // Busy leave the reason in why.
    using Attempt = std::function<RecordFile::Outcome(int waitMs, std::string& why)>;

    // what names the file in the lines on stderr ("Highscore"); clock, when
    // given, times each try in milliseconds.
    explicit PendingSave(std::string what, std::uint32_t (*clock)() = nullptr);

    // Replaces anything pending by this save and tries it at once; a what
    // given names it from now on.
    void save(const std::string& path, Attempt attempt, const std::string& newWhat = {});
    // Tries a pending save again without waiting: one that met the lock,
    // and with failedToo one that failed for another reason as well.
    void retry(bool failedToo);
    // The last try, waiting up to waitMs for the lock.
    void finish(int waitMs = RecordFile::lockWaitMs);

    bool pending() const { return static_cast<bool>(attempt); }

    // The time spent in tries that had ended by the clock's tick, forgotten
    // once taken: the game's own work, which is no gap in its play.
    std::uint32_t takeSpentBy(std::uint32_t tick);

  private:
    struct Spent {
        std::uint32_t end;
        std::uint32_t ms;
    };
    void tryOnce(int waitMs, bool last);

    std::string what;
    std::string path;
    Attempt attempt;
    bool busy = false;
    bool toldFailure = false;
    std::uint32_t (*clock)();
    std::vector<Spent> spent;
};
