#pragma once
#include <string>

// A Windows program without a console has nowhere to write its one-line
// messages: where the standard streams lead nowhere, they go to a log
// beside the record instead, and a start-up that fails shows what it wrote
// in a message box. Started with the streams attached (a console, a pipe,
// a file), nothing changes.
class MessageLog {
  public:
    // True when the standard error stream leads somewhere.
    static bool streamsAttached();
    // Where the streams lead nowhere: from now on they append to path (a
    // log over its bound starts afresh). False when nothing changed.
    static bool keepIn(const std::string& path);
    // What was written to the log since keepIn, or text when nothing was,
    // in a message box: only where the streams lead nowhere.
    static void showFailure(const std::string& text = std::string());

    // Far more than a few sessions' lines.
    static constexpr long maxSize = 64 * 1024;
};
