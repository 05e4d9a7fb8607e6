/*
 * Holds at most one save as a callable and runs it on the caller's thread. The calls save, retry
 * and finish all go through tryOnce, which clears attempt on any outcome but Failed or Busy, so an
 * attempt still set is a save still owed. Timed tries also collect in spent until takeSpentBy
 * drains them.
 */
#include "PendingSave.h"

#include <cstdio>
#include <utility>

PendingSave::PendingSave(std::string what, std::uint32_t (*clock)())
    : what(std::move(what)), clock(clock) {}

std::uint32_t PendingSave::takeSpentBy(std::uint32_t tick) {
    std::uint32_t total = 0;
    std::size_t kept = 0;
    // Entries that end after tick move to the front and wait for a later call. With tick 5 and end
    // 0xFFFFFFFE the difference is 7, so that entry counts.
    for (const Spent& entry : spent) {
        // Modulo 2^32, as the tick count wraps.
        if (static_cast<std::int32_t>(tick - entry.end) >= 0)
            total += entry.ms;
        else
            spent[kept++] = entry;
    }
    spent.resize(kept);
    return total;
}

void PendingSave::save(const std::string& savePath, Attempt newAttempt,
                       const std::string& newWhat) {
    if (!newWhat.empty())
        what = newWhat;
    path = savePath;
    attempt = std::move(newAttempt);
    busy = false;
    tryOnce(0, false);
}

void PendingSave::retry(bool failedToo) {
    if (attempt && (busy || failedToo))
        tryOnce(0, false);
}

void PendingSave::finish(int waitMs) {
    if (attempt)
        tryOnce(waitMs, true);
    // Dropped even if the last try failed, so a second finish does nothing.
    attempt = nullptr;
}

void PendingSave::tryOnce(int waitMs, bool last) {
    std::string why;
    const std::uint32_t start = clock ? clock() : 0;
    const RecordFile::Outcome outcome = attempt(waitMs, why);
    if (clock) {
        const std::uint32_t end = clock();
        if (end != start)
            spent.push_back({end, end - start});
    }
    busy = outcome == RecordFile::Outcome::Busy;
    // A lock held elsewhere is only worth a word when there is no later try.
    if (outcome == RecordFile::Outcome::Failed || (busy && last)) {
        std::fprintf(stderr, "%s not saved to %s: %s\n", what.c_str(), path.c_str(), why.c_str());
        // The attempt stays set, so retry(true) can run it again.
        toldFailure = true;
        return;
    }
    if (busy)
        return;
    if (outcome == RecordFile::Outcome::Written && toldFailure)
        std::fprintf(stderr, "%s saved to %s after all.\n", what.c_str(), path.c_str());
    toldFailure = false;
    attempt = nullptr;
}
