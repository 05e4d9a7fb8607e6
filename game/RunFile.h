#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A run kept as a file (*.fdrun): a text header of key=value lines, a line
// "---", then what fixes the run: every pass since the scene was last set up
// afresh, each as the actions it brought, the steering when it changed and
// its elapsed milliseconds (docs/RUNFILES.md). The run itself began at pass
// `start` and ended with the last pass.
struct RunFile {
    // The newest format this build reads; it writes version 1 unless a
    // file needs what version 2 adds (exits=).
    static constexpr int formatVersion = 2;
    // Versions what a run's result depends on (the game's rules, its
    // generator, its figures): a build that changes none of it keeps it.
    static constexpr int rulesVersion = 1;
    // Bounds on what a file may hold; recording stops at the same.
    static constexpr std::size_t maxBytes = 4u * 1024 * 1024;
    static constexpr std::size_t maxBodyBytes = 2u * 1024 * 1024;
    static constexpr long long maxPasses = 1000000;
    static constexpr long long maxMs = 3600LL * 1000;

    bool daily = false;
    std::string date; // YYYY-MM-DD, a daily dive's
    std::uint32_t seed = 0;
    long long start = 0;
    long long passes = 0;
    // The run's figures: whole metres, points, seconds to the millisecond.
    int distance = 0;
    int points = 0;
    std::string time = "0.000";
    std::string cause; // crashed, out-of-fuel, quit, menu, restart
    // The pause panel's restart and menu (an addition) were on and taken in
    // the passes: a replay takes R and M in a pause as they were taken.
    bool exits = false;
    std::string check; // 16 hex digits over the run's exact end state
    std::string program;
    // A daily dive's track for its ghost: where the submarine was drawn
    // every trackMs of the run's play time, four base-36 digits a place
    // (x, y); not part of what fixes the run.
    std::string track;
    static constexpr int trackMs = 100;
    std::string body;

    // The whole file.
    std::string text() const;
    // Reads a file's content; false with one line in why when it is not a
    // run this build can replay. The body is decoded once to check it.
    static bool parse(const std::string& content, RunFile& out, std::string& why);
    // Reads path within maxBytes, never blocking on a FIFO or a device.
    static bool load(const std::string& path, RunFile& out, std::string& why);
#ifndef _WIN32
    // The same on a descriptor open for reading (left open).
    static bool loadOpen(int fd, RunFile& out, std::string& why);
#endif

    static bool validDate(const std::string& date);
    // A place of the track in four digits, and back (false: not a place).
    static std::string trackPlace(int x, int y);
    static bool trackPlaceAt(const std::string& track, std::size_t index, int& x, int& y);
    // 16 hex digits of FNV-1a (64-bit) over the exact bits of a run's end.
    static std::string checkOf(double distance, int points, double playTime, double fuel, double x,
                               double y);
};

// The passes of a body, one at a time.
class RunTapeReader {
  public:
    // What one pass brings: its actions in order (P F R M H Z D), the
    // steering when it changed, and its elapsed milliseconds.
    struct Pass {
        std::string actions;
        bool steer = false;
        double steerX = 0.0, steerY = 0.0;
        int elapsed = 0;
    };

    explicit RunTapeReader(const std::string& body);
    // False at the end, or at a fault (then why() says what).
    bool next(Pass& pass);
    const std::string& why() const { return reason; }
    long long passesRead() const { return count; }
    long long msRead() const { return totalMs; }
    // No pass left to read (nor a fault met).
    bool atEnd() const { return repeats == 0 && at >= text.size(); }

  private:
    bool fail(const std::string& what);
    bool number(long long& value, long long bound);
    const std::string& text;
    std::size_t at = 0;
    int lastElapsed = -1;
    long long repeats = 0;
    long long count = 0;
    long long totalMs = 0;
    std::string reason;
};

// Builds a body as the passes come: the tape of a session.
class RunTapeWriter {
  public:
    void action(char code);
    // Ends a pass: steering (when it differs from the last) and elapsed.
    void pass(int elapsed, double steerX, double steerY);
    // The body so far, with any repeat still counted written out.
    std::string body() const;
    long long passes() const { return count; }
    long long ms() const { return totalMs; }
    std::size_t bytes() const { return text.size(); }
    // Actions written that no pass has ended yet.
    bool passOpen() const { return actionsPending; }

  private:
    void flushRepeats();
    static std::string elapsedToken(int elapsed);
    static std::string repeatsText(int elapsed, long long repeats);
    std::string text;
    int lastElapsed = -1;
    long long repeats = 0;
    bool eventsSinceLast = true;
    bool actionsPending = false;
    double lastX = 0.0, lastY = 0.0;
    long long count = 0;
    long long totalMs = 0;
};
