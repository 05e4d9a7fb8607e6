#include "PendingSave.h"

#include <cstdio>
#include <utility>

PendingSave::PendingSave(std::string what) : what(std::move(what)) {}

void PendingSave::save(const std::string& savePath, Attempt newAttempt) {
    path = savePath;
    attempt = std::move(newAttempt);
    busy = false;
    tryOnce(0, false);
}

void PendingSave::retry(bool failedToo) {
    if (attempt && (busy || failedToo))
        tryOnce(0, false);
}

void PendingSave::finish() {
    if (attempt)
        tryOnce(RecordFile::lockWaitMs, true);
    attempt = nullptr;
}

void PendingSave::tryOnce(int waitMs, bool last) {
    std::string why;
    const RecordFile::Outcome outcome = attempt(waitMs, why);
    busy = outcome == RecordFile::Outcome::Busy;
    // A lock held elsewhere is only worth a word when there is no later try.
    if (outcome == RecordFile::Outcome::Failed || (busy && last)) {
        std::fprintf(stderr, "%s not saved to %s: %s\n", what.c_str(), path.c_str(), why.c_str());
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
