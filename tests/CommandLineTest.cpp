// The command line: what each argument asks for, and the texts printed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "KeyLabel.h"
#include "SettingsTable.h"

namespace {

// Takes the list by value because the program path is inserted at its front and the callers' rows
// are const. The array dies on return, but its entries are string literals, so a pointer to one of
// them stays valid in the returned object.
CommandLine parsed(std::vector<const char*> arguments) {
    // Stands where main gets argv[0]. The folder is there on purpose: a later test expects the
    // program name to be just "fathomdrift".
    arguments.insert(arguments.begin(), "/usr/bin/fathomdrift");
    CommandLine line;
    // The count includes the program path, so {"--verify"} is parsed with 2. Unlike main's argv,
    // no null pointer follows the last entry, so the count alone marks the end.
    line.parse(static_cast<int>(arguments.size()), arguments.data());
    return line;
}

} // namespace

// Rows pin how arguments combine: switches add up and may repeat, the first of --version and
// --help wins, and a mistake overrides an action already chosen. Dates are checked against the
// calendar: 2027 is no leap year, so its 29 February is refused while the 28th passes.
TEST(CommandLine, EachArgumentAsksForItsAction) {
    using Action = CommandLine::Action;
    const struct {
        std::vector<const char*> arguments;
        Action action;
        bool mute;
        // Empty when no mistake is expected. It is compared on those rows too, so a stray message
        // beside a valid action fails.
        const char* error;
    } rows[] = {
        {{}, Action::Play, false, ""},
        {{"--mute"}, Action::Play, true, ""},
        {{"--fullscreen", "--mute"}, Action::Play, true, ""},
        {{"--mute", "--mute"}, Action::Play, true, ""},
        {{"--help"}, Action::Help, false, ""},
        {{"-h"}, Action::Help, false, ""},
        {{"--version"}, Action::Version, false, ""},
        {{"--version", "--help"}, Action::Version, false, ""},
        {{"--mute", "--help"}, Action::Help, true, ""},
        {{"--bogus"}, Action::UsageError, false, "unknown option '--bogus'"},
        {{"-x"}, Action::UsageError, false, "unknown option '-x'"},
        {{"--Mute"}, Action::UsageError, false, "unknown option '--Mute'"},
        {{"--mute=yes"}, Action::UsageError, false, "unknown option '--mute=yes'"},
        // A mistake is reported even beside --help.
        {{"--help", "level2"}, Action::UsageError, false, "unexpected argument 'level2'"},
        {{"-"}, Action::UsageError, false, "unexpected argument '-'"},
        {{""}, Action::UsageError, false, "unexpected argument ''"},
        {{"--verify", "a.fdrun"}, Action::Verify, false, ""},
        {{"--verify"}, Action::UsageError, false, "option '--verify' needs a value"},
        {{"--replay", "a.fdrun"}, Action::Play, false, ""},
        {{"--replay", "a.fdrun", "--verify", "b.fdrun"},
         Action::UsageError,
         false,
         "one run file at a time"},
        {{"--daily"}, Action::Play, false, ""},
        {{"--daily", "--date", "2027-02-28"}, Action::Play, false, ""},
        {{"--daily", "--date", "2027-02-29"},
         Action::UsageError,
         false,
         "'--date' takes a date YYYY-MM-DD, not '2027-02-29'"},
        {{"--date", "2027-02-28"}, Action::UsageError, false, "'--date' goes with '--daily'"},
        {{"--daily", "--replay", "a.fdrun"},
         Action::UsageError,
         false,
         "'--daily' starts a dive; it does not go with a run file"},
    };
    for (const auto& row : rows) {
        CommandLine line = parsed(row.arguments);
        // Names the failing row in each message. The quotes keep an empty argument visible as ''.
        std::string shown;
        for (const char* a : row.arguments)
            shown += std::string(" '") + a + "'";
        EXPECT_EQ(line.action, row.action) << shown;
        EXPECT_EQ(line.mute, row.mute) << shown;
        EXPECT_EQ(line.error, row.error) << shown;
        // The table has no fullscreen column; the expected value comes from the first argument
        // alone. A new row using --fullscreen must therefore put it first. The size check keeps
        // the row without arguments from being indexed.
        EXPECT_EQ(line.fullscreen,
                  row.arguments.size() > 0 && std::string(row.arguments[0]) == "--fullscreen")
            << shown;
    }
}

TEST(CommandLine, TextsNameTheProgramTheOptionsAndTheKeys) {
    CommandLine line = parsed({"--what"});
    EXPECT_EQ(line.program, "fathomdrift");
    EXPECT_EQ(line.errorText(),
              "fathomdrift: unknown option '--what'\n"
              "Usage: fathomdrift [--mute] [--fps N] [--fullscreen] [--daily [--date YYYY-MM-DD]]\n"
              "       [--replay FILE] [--verify FILE] [--help] [--version]\n");
    // regex_match must cover the whole text, so the closing newline is required and nothing may
    // follow it. The digits stay open, and a new version number does not break the test.
    EXPECT_TRUE(
        std::regex_match(line.version(), std::regex("fathomdrift [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << line.version();

    std::string usage = line.usage();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // "starts with" check.
    EXPECT_EQ(usage.rfind("Usage: fathomdrift ", 0), 0u);
    for (const char* item : {"--mute", "--fps N", "--help", "--version",
                             "start with sound off for this run", "arrows", "Escape"})
        EXPECT_NE(usage.find(item), std::string::npos) << item;
    // The line break, indent and trailing blank tie the letter to a row of its own: "F" is not
    // satisfied by the F11 row, nor "P" by a capital inside a sentence.
    for (const char* key : {"P", "F", "H", "R", "M", "S"})
        EXPECT_NE(usage.find(std::string("\n  ") + key + " "), std::string::npos) << key;
}

// --fps sets the pass rate: 30 and up, or 0 or max for no cap; anything
// else is a mistake named with its value.
TEST(CommandLine, FpsTakesARateOrNoCap) {
    using Action = CommandLine::Action;
    // Both sides of each bound are tried: 29 and 30, 1000 and 1001. "--fps=" carries an empty
    // value and is refused as a bad rate, while a bare "--fps" has no value at all and gets
    // another message. The eleven-digit row exceeds a 32-bit int and must be refused, not wrapped
    // into range.
    const struct {
        std::vector<const char*> arguments;
        Action action;
        // 0 is a real choice, no cap, so "not given" needs its own marker, unsetRate. Refused
        // values must leave that marker in place.
        int rate;
        const char* error;
    } rows[] = {
        {{}, Action::Play, SettingsTable::unsetRate, ""},
        {{"--fps", "60"}, Action::Play, 60, ""},
        {{"--fps=30"}, Action::Play, 30, ""},
        {{"--fps", "1000", "--mute"}, Action::Play, 1000, ""},
        {{"--fps", "0"}, Action::Play, 0, ""},
        {{"--fps=max"}, Action::Play, 0, ""},
        {{"--fps", "29"},
         Action::UsageError,
         SettingsTable::unsetRate,
         "'--fps' takes 30 to 1000, or 0 or max for no cap, not '29'"},
        {{"--fps", "1001"},
         Action::UsageError,
         SettingsTable::unsetRate,
         "'--fps' takes 30 to 1000, or 0 or max for no cap, not '1001'"},
        {{"--fps=-60"},
         Action::UsageError,
         SettingsTable::unsetRate,
         "'--fps' takes 30 to 1000, or 0 or max for no cap, not '-60'"},
        {{"--fps", "sixty"},
         Action::UsageError,
         SettingsTable::unsetRate,
         "'--fps' takes 30 to 1000, or 0 or max for no cap, not 'sixty'"},
        {{"--fps="},
         Action::UsageError,
         SettingsTable::unsetRate,
         "'--fps' takes 30 to 1000, or 0 or max for no cap, not ''"},
        {{"--fps"}, Action::UsageError, SettingsTable::unsetRate, "option '--fps' needs a value"},
        {{"--fps", "99999999999"},
         Action::UsageError,
         SettingsTable::unsetRate,
         "'--fps' takes 30 to 1000, or 0 or max for no cap, not '99999999999'"},
    };
    for (const auto& row : rows) {
        CommandLine line = parsed(row.arguments);
        std::string shown;
        for (const char* a : row.arguments)
            shown += std::string(" '") + a + "'";
        EXPECT_EQ(line.action, row.action) << shown;
        EXPECT_EQ(line.passRate, row.rate) << shown;
        EXPECT_EQ(line.error, row.error) << shown;
    }
}

// The keys' part of --help is spelled from the bindings; the text stays
// what the manual page and the players know.
TEST(CommandLine, HelpListsTheBoundKeysInItsFixedLayout) {
    const std::string usage = parsed({"--help"}).usage();
    const std::string keys = "Keys:\n"
                             "  arrows      steer the submarine\n"
                             "  P           play, pause and resume\n"
                             "  F           release a flare\n"
                             "  H           help page, and back to the menu\n"
                             "  D           today's daily dive, from the menu\n"
                             "  R           restart after a run\n"
                             "  M           back to the menu after a run\n"
                             "  S           sound on and off\n"
                             "  O           settings panel, and back (from the menu)\n"
                             "  F11         fullscreen and back (also Alt+Enter)\n"
                             "  Escape      quit\n";
    // The sizes are unsigned: with a shorter usage text the subtraction below would wrap and
    // substr would throw, so the test stops here instead.
    ASSERT_GE(usage.size(), keys.size());
    // Compares the tail only, so the options above may change freely, but nothing may be printed
    // after the Escape row.
    EXPECT_EQ(usage.substr(usage.size() - keys.size()), keys);
}

TEST(KeyLabel, NamesKeysAsThePlayerSeesThem) {
    // Letters come out in upper case although SDL's codes for them are the lower-case characters.
    // F1 has no name at this stage and shows as its key number, 282.
    const struct {
        int key;
        const char* label;
    } cases[] = {{SDLK_p, "P"},           {SDLK_a, "A"},   {SDLK_z, "Z"},       {SDLK_0, "0"},
                 {SDLK_ESCAPE, "Escape"}, {SDLK_UP, "UP"}, {SDLK_LEFT, "LEFT"}, {SDLK_F1, "282"}};
    for (const auto& c : cases)
        EXPECT_EQ(KeyLabel::of(c.key), c.label) << c.key;
    // Lists of actions spell function keys; other labels pass unchanged.
    EXPECT_EQ(KeyLabel::spelled(KeyLabel::of(SDLK_F11)), "F11");
    // Two steps: of() gives "282", and spelled() turns that into "F1".
    EXPECT_EQ(KeyLabel::spelled(KeyLabel::of(SDLK_F1)), "F1");
    EXPECT_EQ(KeyLabel::spelled("7"), "7");
    // Compared with its own label, so the test holds whatever of() calls this key.
    EXPECT_EQ(KeyLabel::spelled(KeyLabel::of(SDLK_KP5)), KeyLabel::of(SDLK_KP5));
}

TEST(CommandLine, AFailedWriteIsReportedWithItsOwnExitCode) {
    CommandLine line = parsed({"--help"});
    // open_memstream allocates this buffer and sets pointer and size on a flush or close; the
    // caller frees it.
    char* errorText = nullptr;
    size_t errorSize = 0;
    std::FILE* errors = open_memstream(&errorText, &errorSize);
    ASSERT_NE(errors, nullptr);

    // This Linux device opens normally but fails every write with "no space left". Short output
    // may sit in the stdio buffer, so print has to flush before it can see the failure.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(line.print(full, line.usage(), errors), CommandLine::ioErrorCode);
    std::fclose(full);
    // The check above would hold for any value of the constant; this one pins the number the shell
    // sees.
    EXPECT_EQ(CommandLine::ioErrorCode, 74);

    char* outText = nullptr;
    size_t outSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(line.print(out, line.version(), errors), 0);
    // Closing first brings outText and outSize up to date for the comparison.
    std::fclose(out);
    EXPECT_EQ(std::string(outText, outSize), line.version());
    std::free(outText);

    // Left open across both print calls, so the exact match below also proves that the successful
    // one reported nothing.
    std::fclose(errors);
    EXPECT_EQ(std::string(errorText, errorSize),
              "fathomdrift: cannot write the output: No space left on device\n");
    std::free(errorText);
}
