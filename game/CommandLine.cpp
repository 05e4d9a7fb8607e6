/*
 * Reads the program's arguments into plain option fields and composes the texts that answer them.
 * parse first puts the option fields back to their defaults, then takes the arguments from left to
 * right and stops at the first mistake, with the action set to UsageError and the reason in error.
 * When the loop gets to the end, finishParse checks what the options mean together. usage, version
 * and errorText only build strings from that state, and print is the one place that writes,
 * turning a failed write into an exit code.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cstring>

#include "ActionTable.h"
#include "GameConfig.h"
#include "KeyLabel.h"
#include "RunFile.h"
#include "Settings.h"

#ifndef FATHOMDRIFT_VERSION
// Has to be a string literal, since version() joins it to its neighbours at compile time.
#define FATHOMDRIFT_VERSION "0.0.0"
#endif

// program is the one field not reset: it keeps its earlier value when argv[0] gives no name. After
// an early return the options read before the mistake keep their values, so callers must look at
// action first.
void CommandLine::parse(int argc, const char* const* argv) {
    action = Action::Play;
    mute = false;
    passRate = SettingsTable::unsetRate;
    fullscreen = false;
    runFile.clear();
    replay = false;
    daily = false;
    date.clear();
    error.clear();
    // argv[0] may be absent, null or empty. Otherwise the part after the last '/' is the name:
    // "/opt/games/dive" gives "dive".
    if (argc > 0 && argv[0] && *argv[0]) {
        const char* slash = std::strrchr(argv[0], '/');
        program = slash ? slash + 1 : argv[0];
    }
    for (int i = 1; i < argc; ++i) {
        // A null entry is read as an empty argument, which matches no option and ends as an
        // unexpected argument.
        std::string argument = argv[i] ? argv[i] : "";
        if (argument == "--help" || argument == "-h") {
            // The first of --help and --version wins, as in most programs.
            if (action == Action::Play)
                action = Action::Help;
        } else if (argument == "--version") {
            // Only the default Play is replaced, so an earlier --help stays.
            if (action == Action::Play)
                action = Action::Version;
        } else if (argument == "--mute") {
            mute = true;
        } else if (argument == "--fps" || argument.rfind("--fps=", 0) == 0) {
            // Two spellings are taken: "--fps 60" with the value in the next argument, and
            // "--fps=60" with it after the six characters of "--fps=".
            const bool joined = argument != "--fps";
            if (!joined && i + 1 >= argc) {
                action = Action::UsageError;
                error = "option '--fps' needs a value";
                return;
            }
            // The separate form takes the next argument whatever it looks like: "--fps --mute"
            // tries "--mute" as a rate and fails. An empty value also goes to parseValue.
            std::string value = joined ? argument.substr(6) : (argv[++i] ? argv[i] : "");
            // As the settings file's fps= line.
            const auto rate = Settings::parseValue(SettingsTable::row(Setting::Fps), value);
            passRate = rate ? static_cast<int>(*rate) : SettingsTable::unsetRate;
            if (!rate) {
                action = Action::UsageError;
                error = "'--fps' takes 30 to " + std::to_string(SettingsTable::fastestRate) +
                        ", or 0 or max for no cap, not '" + value + "'";
                return;
            }
        } else if (argument == "--fullscreen") {
            fullscreen = true;
        } else if (argument == "--verify" || argument == "--replay" || argument == "--date") {
            // Unlike --fps, an empty value counts as a missing one here.
            if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) {
                action = Action::UsageError;
                error = "option '" + argument + "' needs a value";
                return;
            }
            const std::string value = argv[++i];
            if (argument == "--date") {
                if (!RunFile::validDate(value)) {
                    action = Action::UsageError;
                    error = "'--date' takes a date YYYY-MM-DD, not '" + value + "'";
                    return;
                }
                date = value;
            } else if (!runFile.empty()) {
                // --verify and --replay share runFile, so a second one of either kind is refused
                // instead of replacing the first.
                action = Action::UsageError;
                error = "one run file at a time";
                return;
            } else {
                runFile = value;
                replay = argument == "--replay";
                // A replay leaves the action at Play and is told apart by the replay flag. After
                // --help or --version the file is still stored, but the action stays.
                if (!replay && action == Action::Play)
                    action = Action::Verify;
            }
        } else if (argument == "--daily") {
            daily = true;
        } else {
            // A mistake anywhere is reported, whatever else was asked for.
            action = Action::UsageError;
            // A lone "-" has no option name, so it is reported as an unexpected argument.
            if (argument.size() > 1 && argument[0] == '-')
                error = "unknown option '" + argument + "'";
            else
                error = "unexpected argument '" + argument + "'";
            return;
        }
    }
    // Runs after the loop so that the order of the options does not matter: "--date D --daily" is
    // as good as "--daily --date D".
    finishParse();
}

void CommandLine::finishParse() {
    if (action == Action::UsageError)
        return;
    // Checked whatever the action is, so "--help" with a --date but no --daily ends as a usage
    // error.
    if (!date.empty() && !daily) {
        action = Action::UsageError;
        error = "'--date' goes with '--daily'";
    } else if (daily && !runFile.empty()) {
        action = Action::UsageError;
        error = "'--daily' starts a dive; it does not go with a run file";
    }
}

std::string CommandLine::usage() const {
    // Inside this class Action means CommandLine::Action; the leading :: reaches the game's own
    // actions. The keys shown are the table's defaults, not the player's bindings.
    auto bound = [](::Action action) {
        return KeyLabel::spelled(KeyLabel::of(ActionTable::row(action).defaultKey));
    };
    // The key column is as wide as the options'.
    auto key = [](const std::string& name, const char* what) {
        // Pads the name to 12 characters: "arrows" has 6 and gets 6 spaces. A name of 12 or more
        // still gets one, so it never runs into its description.
        return "  " + name + std::string(name.size() < 12 ? 12 - name.size() : 1, ' ') + what +
               "\n";
    };
    return "Usage: " + program +
           " [--mute] [--fps N] [--fullscreen] [--daily [--date YYYY-MM-DD]]\n"
           "       [--replay FILE] [--verify FILE] [--help] [--version]\n"
           "A side-scrolling underwater game: steer a submarine over the sea floor,\n"
           "collect coins and fuel, keep clear of mines and the torpedo.\n"
           "\n"
           "Options:\n"
           "  --mute        start with sound off for this run\n"
           "  --fps N       passes (window updates) a second, 30 to 1000, or 0 or\n"
           "                max for no cap (default 60, or fps=N in settings.ini)\n"
           "  --fullscreen  start fullscreen for this run\n"
           "  --daily       start today's daily dive (the date in UTC); with\n"
           "                --date YYYY-MM-DD, that day's\n"
           "  --replay FILE show a kept run (*.fdrun) in the window; P pauses\n"
           "  --verify FILE replay a kept run without a display and print its\n"
           "                distance, points, time and cause: exit 0 when they are\n"
           "                the file's, 1 when not, 65 when it is no readable run\n"
           "  -h, --help    show this help and exit\n"
           "  --version     show the version and exit\n"
           "\n"
           "Keys:\n" +
           key("arrows", "steer the submarine") +
           key(bound(::Action::Play), "play, pause and resume") +
           key(bound(::Action::Flare), "release a flare") +
           key(bound(::Action::Help), "help page, and back to the menu") +
           key(bound(::Action::Daily), "today's daily dive, from the menu") +
           key(bound(::Action::Restart), "restart after a run") +
           key(bound(::Action::Menu), "back to the menu after a run") +
           key(bound(::Action::Sound), "sound on and off") +
           key(bound(::Action::Settings), "settings panel, and back (from the menu)") +
           key(bound(::Action::Fullscreen), "fullscreen and back (also Alt+Enter)") +
           key(bound(::Action::Quit), "quit");
}

std::string CommandLine::version() const {
    return "fathomdrift " FATHOMDRIFT_VERSION "\n";
}

std::string CommandLine::errorText() const {
    // These two lines of options repeat the start of usage(); a new option has to be added in
    // both.
    return program + ": " + error + "\nUsage: " + program +
           " [--mute] [--fps N] [--fullscreen] [--daily [--date YYYY-MM-DD]]\n"
           "       [--replay FILE] [--verify FILE] [--help] [--version]\n";
}

int CommandLine::print(std::FILE* stream, const std::string& text, std::FILE* errors) const {
    // Cleared so that an old error is not given as the cause below.
    errno = 0;
    bool written = std::fputs(text.c_str(), stream) >= 0;
    // fputs may only fill the buffer, so a full disk can show first at the flush. The flush stands
    // first in the condition so that it runs even after fputs has failed.
    written = std::fflush(stream) == 0 && written && !std::ferror(stream);
    if (written)
        return 0;
    // Saved before further library calls can change it; 0 means the failure left no cause, and the
    // general wording is used.
    int cause = errno;
    std::fprintf(errors, "%s: cannot write the output: %s\n", program.c_str(),
                 cause ? std::strerror(cause) : "write error");
    return ioErrorCode;
}
