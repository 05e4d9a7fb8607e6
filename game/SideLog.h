#pragma once
#include <string>
#include <vector>

// A small file the additions keep beside the record ("daily.log",
// "stats.log"): a header line, then lines of the file's own.
class SideLog {
  public:
    // The file called name beside recordPath; empty when no record is kept.
    static std::string pathBeside(const std::string& recordPath, const char* name);
    // The lines after the first one that is header, each without its line
    // end (LF or CR LF); none without such a line.
    static std::vector<std::string> linesAfter(const std::string& content, const char* header);
};
