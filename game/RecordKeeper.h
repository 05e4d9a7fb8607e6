#pragma once
#include <SDL.h>

#include <string>
#include <utility>

#include "BaseEngine.h"
#include "DataFolder.h"
#include "GameConfig.h"
#include "PendingSave.h"
#include "Settings.h"
#include "SettingsFile.h"

struct RunModel;

// What the game keeps on disk: the record of the best run, and the settings
// file beside it. Saves never hold up play: one that meets another
// program's lock waits pending and is tried again on later passes, and a
// last time at the end. Each file has one pending save; the settings' holds
// every line changed since the file last took them.
class RecordKeeper {
  public:
    RecordKeeper();
    RecordKeeper(const RecordKeeper&) = delete;
    RecordKeeper& operator=(const RecordKeeper&) = delete;

    // An empty path keeps no record: nothing is read or written.
    void setPath(std::string path) { recordPath = std::move(path); }
    const std::string& path() const { return recordPath; }
    // The settings file beside the record; empty when no record is kept.
    std::string settingsPath() const { return settingsBeside(recordPath); }
    // The settings file in the folder of the given record.
    static std::string settingsBeside(const std::string& record);

    // The best points on record, read from the file (none without one); a
    // damaged (negative) one counts as none.
    int readBest();

    void writeHighscore(int distance, int points, const char* time);
    void readHighscore(int& distance, int& points, std::string& time);
    // Saves the run's figures when its shown highscore beats its best on
    // record, without waiting for another program's lock; false when not beaten.
    bool writeIfBeaten(const RunModel& run);
    // A run paused or over: its record saved if beaten, else a save that
    // failed earlier tried again.
    void keepAfterRun(const RunModel& run);
    // At the end, however it comes: the record of a run still under way
    // (none when null), then every pending save, each waiting at most
    // RecordFile::lockWaitMs for another program's lock and all of them
    // together at most exitWaitMs.
    void keepAtExit(const RunModel* runUnderWay);
    static constexpr int exitWaitMs = 2 * RecordFile::lockWaitMs;

    // The settings, read from the file beside the record at the first ask
    // (once, unless the record's path changes); their changes are saved.
    Settings& settings();

    // Per pass: saves that met a lock tried again without waiting.
    void retryPending();
    bool hasPending() const { return record.pending() || setting.pending(); }
    // The time every save spent by the tick, forgotten once taken.
    Uint32 takeSpentBy(Uint32 tick);

    const PendingSave& recordSave() const { return record; }
    const PendingSave& settingSave() const { return setting; }

  private:
    std::string recordPath = DataFolder::file(config::files::record);
    PendingSave record{"Highscore", &BaseEngine::ticks};
    PendingSave setting{"Settings", &BaseEngine::ticks};

    void saveSettings(const SettingsFile::Entries& entries, const char* what);
    Settings values;
    bool settingsRead = false;
    std::string settingsReadFrom;
    // Lines changed and not on file yet, and what they name together.
    SettingsFile::Entries unsaved;
    std::string unsavedWhat;
};
