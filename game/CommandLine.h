#pragma once
#include <cstdio>
#include <string>

// The program's options. None of them changes the game itself.
class CommandLine {
  public:
    enum class Action { Play, Help, Version, UsageError, Verify };

    // The exit code for a command line that cannot be understood (EX_USAGE).
    static constexpr int usageErrorCode = 64;
    // The exit code when the help or the version cannot be written (EX_IOERR).
    static constexpr int ioErrorCode = 74;

    void parse(int argc, const char* const* argv);

    // The texts main prints for each action.
    std::string usage() const;
    std::string version() const;
    // One line naming the problem, then the short usage.
    std::string errorText() const;
    // Writes text to stream and flushes it: 0, or ioErrorCode after one line
    // on errors saying why (a full disk, a closed pipe).
    int print(std::FILE* stream, const std::string& text, std::FILE* errors = stderr) const;

    Action action = Action::Play;
    // Start with sound off for this run.
    bool mute = false;
    // Passes a second from --fps (SettingsTable::unsetRate when not given; 0 is
    // no cap).
    int passRate = -1;
    // Start fullscreen, whatever the settings file says.
    bool fullscreen = false;
    // --verify FILE, --replay FILE: the run file.
    std::string runFile;
    bool replay = false;
    // --daily [--date YYYY-MM-DD]: that day's dive (today's, UTC, when no date).
    bool daily = false;
    std::string date;
    std::string program = "fathomdrift";
    std::string error;

  private:
    // What the options say together.
    void finishParse();
};
