#include "RecordKeeper.h"

#include <cmath>
#include <cstdio>

#include "HighscoreFile.h"
#include "RunModel.h"
#include "ScreenSettings.h"
#include "SoundSettings.h"
#include "StatusBar.h"

std::string RecordKeeper::settingsPath() const {
    return SoundSettings::pathBeside(recordPath);
}

void RecordKeeper::loadBest() {
    int distance = 0;
    std::string time;
    if (!recordPath.empty())
        readHighscore(distance, bestPoints, time);
    if (bestPoints < 0)
        bestPoints = 0;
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

bool RecordKeeper::writeIfBeaten(const RunModel& run) {
    // Unsigned, so a negative best on record is never beaten.
    if (static_cast<unsigned>(run.highscore) <= static_cast<unsigned>(bestPoints))
        return false;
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
    record.finish();
    setting.finish();
    keys.finish();
    screen.finish();
}

void RecordKeeper::saveSoundOn(bool on) {
    const std::string file = settingsPath();
    if (file.empty())
        return;
    setting.save(file, [file, on](int waitMs, std::string& why) {
        return SoundSettings::saveSoundOn(file, on, waitMs, why);
    });
}

void RecordKeeper::saveFullscreen(bool on) {
    const std::string file = settingsPath();
    if (file.empty())
        return;
    screen.save(file, [file, on](int waitMs, std::string& why) {
        return ScreenSettings::saveFullscreen(file, on, waitMs, why);
    });
}

void RecordKeeper::saveKeys(SettingsFile::Entries entries) {
    const std::string file = settingsPath();
    if (file.empty())
        return;
    keys.save(file, [file, entries = std::move(entries)](int waitMs, std::string& why) {
        return SettingsFile::update(file, entries, waitMs, why);
    });
}

void RecordKeeper::retryPending() {
    record.retry(false);
    setting.retry(false);
    keys.retry(false);
    screen.retry(false);
}

Uint32 RecordKeeper::takeSpentBy(Uint32 tick) {
    // Both are taken, whatever the first gave.
    const Uint32 recordMs = record.takeSpentBy(tick);
    return recordMs + setting.takeSpentBy(tick);
}
