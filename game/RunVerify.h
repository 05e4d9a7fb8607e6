#pragma once
#include <cstdio>
#include <optional>
#include <string>

#include "RunFile.h"

// Replays a run file headless (the dummy display, no sound, no record, no
// font: text moves nothing) and
// compares what it recomputes with what the file says.
class RunVerify {
  public:
    // The exit codes of --verify: the same figures, others, no run.
    static constexpr int same = 0;
    static constexpr int differs = 1;
    static constexpr int unreadable = 65;

    // The run as the replay made it; none (why says) when the game did not start.
    static std::optional<RunFile> replay(const RunFile& file, std::string& why);
    // Reads, replays and compares; prints the recomputed distance=, points=,
    // time=, cause= to out, and one line on err for a file that is no run
    // or figures that differ. Returns same, differs or unreadable.
    static int verify(const std::string& path, std::FILE* out, std::FILE* err,
                      const std::string& program = "fathomdrift");
    // The same on a file already read (the page's, under node).
    static int verifyContent(const std::string& name, const std::string& content, std::FILE* out,
                             std::FILE* err, const std::string& program = "fathomdrift");

  private:
    static int compare(const std::string& name, const RunFile& file, std::FILE* out, std::FILE* err,
                       const std::string& program);
};
