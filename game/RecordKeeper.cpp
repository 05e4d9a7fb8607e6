/*
 * Hands the best run and the changed settings to one pending save each, as closures that can be
 * run again later. The record's closure carries copies of its figures, while the settings' closure
 * reads the shared list of unsaved lines at the moment it runs. Both files hang on recordPath: the
 * settings path is derived from it, and while it is empty neither pending save is given work.
 */
#include "RecordKeeper.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "HighscoreFile.h"
#include "RunModel.h"
#include "StatusBar.h"

// The callback holds this, so the object has to stay where it was built.
RecordKeeper::RecordKeeper() {
    values.onSave([this](const SettingsFile::Entries& entries, const char* what) {
        saveSettings(entries, what);
    });
}

std::string RecordKeeper::settingsBeside(const std::string& record) {
    // No record folder means no settings file either.
    if (record.empty())
        return std::string();
#ifdef _WIN32
    // Either separator: Windows' own paths come with backslashes.
    const size_t slash = record.find_last_of("/\\");
#else
    const size_t slash = record.find_last_of('/');
#endif
    // The separator is kept, so "data/best" gives "data/" plus the settings name; a record without
    // a folder gives the bare name, relative to the working directory.
    return (slash == std::string::npos ? std::string() : record.substr(0, slash + 1)) +
           config::files::settings;
}

Settings& RecordKeeper::settings() {
    const std::string file = settingsPath();
    if (!settingsRead || file != settingsReadFrom) {
        values.load(file);
        settingsRead = true;
        settingsReadFrom = file;
    }
    return values;
}

int RecordKeeper::readBest() {
    int distance = 0;
    int points = 0;
    std::string time;
    if (!recordPath.empty())
        readHighscore(distance, points, time);
    return points < 0 ? 0 : points;
}

void RecordKeeper::writeHighscore(int distance, int points, const char* time) {
    HighscoreFile file(recordPath);
    RecordFile::Outcome outcome = file.write(distance, points, time);
    if (outcome == RecordFile::Outcome::Failed || outcome == RecordFile::Outcome::Busy)
        std::fprintf(stderr, "Highscore not saved to %s: %s\n", recordPath.c_str(),
                     file.why().c_str());
}

void RecordKeeper::readHighscore(int& distance, int& points, std::string& time) {
    HighscoreFile(recordPath).read(distance, points, time);
}

// True means that a save was handed over, not that it reached the disk. A best of -1 reads as
// 4294967295 unsigned, which no highscore exceeds.
bool RecordKeeper::writeIfBeaten(const RunModel& run) {
    // Unsigned, so a negative best on record is never beaten.
    if (static_cast<unsigned>(run.highscore) <= static_cast<unsigned>(run.best))
        return false;
    // Copied, because the closure may run again on a later pass, when the run's own figures may
    // have moved on.
    const int distance = static_cast<int>(std::trunc(run.distance));
    const int points = run.points;
    const std::string time = StatusBar::formatTime(run.playTime);
    record.save(
        recordPath, [path = recordPath, distance, points, time](int waitMs, std::string& why) {
            HighscoreFile file(path);
            RecordFile::Outcome outcome = file.write(distance, points, time.c_str(), waitMs);
            why = file.why();
            return outcome;
        });
    return true;
}

void RecordKeeper::keepAfterRun(const RunModel& run) {
    // A save that failed earlier is tried again with the new one.
    if (!recordPath.empty() && !writeIfBeaten(run))
        record.retry(true);
}

void RecordKeeper::keepAtExit(const RunModel* runUnderWay) {
    if (runUnderWay && !recordPath.empty())
        writeIfBeaten(*runUnderWay);
    // One budget for every last try, so the waits add up to what quitting
    // promises however many saves are pending.
    using Clock = std::chrono::steady_clock;
    // left() is asked anew for each finish: after 1500 ms of the 4000, 2500 remain but the
    // settings get the cap of 2000; after 2600 they get 1400.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(exitWaitMs);
    auto left = [&] {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(ms, 0, RecordFile::lockWaitMs));
    };
    record.finish(left());
    setting.finish(left());
}

void RecordKeeper::saveSettings(const SettingsFile::Entries& entries, const char* what) {
    const std::string file = settingsPath();
    if (file.empty())
        return;
    // A key already waiting takes the newer value in place, so a late retry cannot put an old
    // value back.
    for (const auto& [key, value] : entries) {
        bool found = false;
        for (auto& [oldKey, oldValue] : unsaved)
            if (oldKey == key) {
                oldValue = value;
                found = true;
            }
        if (!found)
            unsaved.emplace_back(key, value);
    }
    // Two different names waiting together, say "Sound" and "Music", become "Settings"; a repeated
    // one keeps its name.
    unsavedWhat = unsavedWhat.empty() || unsavedWhat == what ? what : "Settings";
    // One try writes every line still unsaved; landing clears them.
    setting.save(
        file,
        [this, file](int waitMs, std::string& why) {
            // Reads unsaved as it is now, so a retry also takes lines changed since. After Failed
            // or Busy they stay for the next try.
            const auto outcome = SettingsFile::update(file, unsaved, waitMs, why);
            if (outcome == RecordFile::Outcome::Written || outcome == RecordFile::Outcome::Kept) {
                unsaved.clear();
                unsavedWhat.clear();
            }
            return outcome;
        },
        unsavedWhat);
}

void RecordKeeper::retryPending() {
    record.retry(false);
    setting.retry(false);
}

Uint32 RecordKeeper::takeSpentBy(Uint32 tick) {
    // Both are taken, whatever the first gave: every save's time is the game's own.
    const Uint32 recordMs = record.takeSpentBy(tick);
    return recordMs + setting.takeSpentBy(tick);
}
