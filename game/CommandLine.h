#pragma once
#include <string>

// The program's options. None of them changes the game itself.
class CommandLine {
  public:
    enum class Action { Play, Help, Version, UsageError };

    // The exit code for a command line that cannot be understood (EX_USAGE).
    static constexpr int usageErrorCode = 64;

    void parse(int argc, const char* const* argv);

    // The texts main prints for each action.
    std::string usage() const;
    std::string version() const;
    // One line naming the problem, then the short usage.
    std::string errorText() const;

    Action action = Action::Play;
    // Start with sound off for this run.
    bool mute = false;
    std::string program = "fathomdrift";
    std::string error;
};
