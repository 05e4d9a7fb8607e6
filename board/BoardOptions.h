#pragma once
#include <string>

// What fathomdrift-board is asked to do, from its command line (and the
// store from DIR/board.ini when the command line names none).
struct BoardOptions {
    std::string host = "127.0.0.1";
    int port = 8019; // 0: any free port (printed, and written to portFile)
    std::string dataDir;
    std::string store; // "", "sqlite", FILE.sqlite or postgresql://...
    std::string pages; // build-web/: the page's files, served beside the API
    std::string game;  // the fathomdrift executable that replays
    std::string refusedWords;
    std::string trustProxy;
    std::string portFile;
    int workers = 0; // 0: half the cores
    int queue = 32;
    int replaySeconds = 60;
    long long replayMemoryMb = 1024;
    double postsPerMinute = 6; // per address; 0: no limit
    double readsPerSecond = 20;
    int threads = 0;          // 0: enough for the waiting submissions and as many readers
    std::string hide, remove; // the operator's commands

    // False with why (a line for stderr) when the command line is wrong;
    // help set when --help was asked.
    bool parse(int argc, char** argv, std::string& why, bool& help);
    static const char* usage();
};
