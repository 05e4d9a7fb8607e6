#pragma once
#include <string>

#include "RecordFile.h"

// The highscore log: four text lines (header, distance, points, time) in a
// RecordFile. Reading never blocks or swamps the game, a log that is not a
// plain readable file is never replaced, and a save keeps whichever record
// on file has more points. A log that cannot be read is told in one line on
// stderr; a save's outcome goes to the caller, who tells it.
class HighscoreFile {
  public:
    explicit HighscoreFile(std::string path);

    // Fills the destinations whose keys the log holds; leaves them alone
    // when there is no usable log.
    void read(int& distance, int& points, std::string& time);
    // Replaces the log with this run's figures unless the log on file holds
    // more points by now, waiting up to waitMs for another program's lock.
    // Failed and Busy leave the reason in why().
    RecordFile::Outcome write(int distance, int points, const char* time,
                              int waitMs = RecordFile::lockWaitMs);
    const std::string& why() const { return reason; }

    // The log's rules, on its content.
    static void parse(const std::string& content, int& distance, int& points, std::string& time);
    static std::string compose(int distance, int points, const char* time);

  private:
    std::string path;
    std::string reason;
};
