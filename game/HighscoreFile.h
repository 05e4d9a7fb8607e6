#pragma once
#include <string>

// The highscore log: four text lines (header, distance, points, time) in a
// RecordFile. Reading never blocks or swamps the game, a log that is not a
// plain readable file is never replaced, and a save keeps whichever record
// on file has more points. Problems are told in one line on stderr.
class HighscoreFile {
  public:
    explicit HighscoreFile(std::string path);

    // Fills the destinations whose keys the log holds; leaves them alone
    // when there is no usable log.
    void read(int& distance, int& points, std::string& time);
    // Replaces the log with this run's figures unless the log on file holds
    // more points by now.
    void write(int distance, int points, const char* time);

    // The log's rules, on its content.
    static void parse(const std::string& content, int& distance, int& points, std::string& time);
    static std::string compose(int distance, int points, const char* time);

  private:
    std::string path;
};
