#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "RunFile.h"

// The folder runs/ beside the record, where every run that ends is kept as
// a file, written as the record is (a fresh file renamed into place, under
// the folder's lock), and kept bounded: the best runs by points and the
// last ones by time stay, older ones go.
class RunFolder {
  public:
    static constexpr int keepLast = 100;
    static constexpr int keepBest = 10;

    // The folder beside recordPath ("" when no record is kept).
    explicit RunFolder(const std::string& recordPath);
    const std::string& path() const { return folder; }

    // Writes the run under a name from its end time (UTC) and points; the
    // name written, or empty with why saying what went wrong.
    std::string keep(const RunFile& run, std::time_t endedAt, std::string& why);
    // The track of the best daily dive kept for date (most points, the
    // earliest of equals); empty when there is none with a track.
    std::string bestTrack(const std::string& date) const;
    // The run files held, oldest first (names only).
    std::vector<std::string> names() const;
    // The run file name held here, read as keep wrote it.
    bool load(const std::string& name, RunFile& run, std::string& why) const;
    // Whether name is one this folder writes: YYYYMMDD-HHMMSS-NNN-free|daily-PPPPPP.fdrun
    static bool isRunName(const std::string& name);
    static int pointsOfName(const std::string& name);
    // Where a path's folder ends: its last separator (either one on
    // Windows, whose own paths come with backslashes), npos for none.
    static std::size_t lastSeparator(const std::string& path) {
#ifdef _WIN32
        return path.find_last_of("/\\");
#else
        return path.find_last_of('/');
#endif
    }

  private:
#ifndef _WIN32
    // runs/ opened through the record's folder (the one held open since
    // start-up when the record is there), made first (0700) when make, never
    // a link; -1 (why says) when there is none.
    int openRuns(bool make, std::string& why) const;
    std::vector<std::string> namesIn(int runsFd) const;
    void prune(int runsFd);
#else
    void prune();
#endif
    std::string recordFolder;
    std::string folder;
};
