/*
 * Turns the board's command line into a filled BoardOptions, or gives a reason in words when it
 * cannot. parse() walks the arguments as pairs of option and value, puts the numeric ones through
 * number() for syntax and range, and stores each value as it goes, so a false return can leave
 * earlier options already set. What depends on the whole command line, the data folder and the
 * fallback for the store, is settled after the loop.
 */
#include "BoardOptions.h"

#include <cstdlib>
#include <fstream>

namespace {
// Succeeds only when strtod has read the whole text and the value lies within both bounds;
// otherwise out is left alone. The range test is a negated "inside", so "nan", which compares
// false with everything, is refused too. Empty text needs its own test, because end then points at
// the terminator just as it does after a complete number.
bool number(const std::string& text, double low, double high, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= low && v <= high))
        return false;
    out = v;
    return true;
}
} // namespace

// The text is kept by hand beside parse(): an option added to one has to be added to the other.
const char* BoardOptions::usage() {
    return "usage: fathomdrift-board --data DIR [--host ADDR] [--port N] [--store URL]\n"
           "         [--pages DIR] [--game FILE] [--workers N] [--queue N]\n"
           "         [--replay-seconds N] [--replay-memory MB] [--posts-per-minute N]\n"
           "         [--reads-per-second N] [--threads N] [--trust-proxy ADDR]\n"
           "         [--refused FILE] [--port-file FILE]\n"
           "       fathomdrift-board --data DIR [--store URL] --hide ID | --remove ID\n"
           "  --data DIR          the board's folder: its SQLite store, its secret\n"
           "  --store URL         sqlite (default: DIR/board.sqlite), FILE.sqlite, or\n"
           "                      postgresql://... (else store= in DIR/board.ini)\n"
           "  --pages DIR         serve the page's files from DIR (build-web/)\n"
           "  --game FILE         the fathomdrift that replays (default: beside this one)\n"
           "  --port 0            any free port, printed and written to --port-file\n"
           "  --trust-proxy ADDR  take the client's address from X-Forwarded-For when\n"
           "                      the connection comes from ADDR (a reverse proxy)\n"
           "  --hide ID           show that listed run's name as Anonymous from now on\n"
           "  --remove ID         remove that listed run\n";
}

bool BoardOptions::parse(int argc, char** argv, std::string& why, bool& help) {
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Tested before the rule that an option needs a value, and it returns before --data is
        // asked for. A mistake earlier on the command line is still reported first.
        if (a == "--help" || a == "-h") {
            help = true;
            return true;
        }
        if (i + 1 >= argc) {
            why = a + " needs a value, or is not an option";
            return false;
        }
        // The next argument is taken as the value whatever it looks like: "--data --port" makes
        // "--port" the data folder.
        const std::string v = argv[++i];
        double n = 0;
        // Leaves the number in n for the branch that called it. The integer options then cast it,
        // which drops a fraction: "--port 80.9" gives 80.
        auto bounded = [&](double low, double high) {
            if (number(v, low, high, n))
                return true;
            why = a + " " + v + " is not a number from " +
                  std::to_string(static_cast<long long>(low)) + " to " +
                  std::to_string(static_cast<long long>(high));
            return false;
        };
        if (a == "--host")
            host = v;
        else if (a == "--port") {
            if (!bounded(0, 65535))
                return false;
            port = static_cast<int>(n);
        } else if (a == "--data")
            dataDir = v;
        else if (a == "--store")
            store = v;
        else if (a == "--pages")
            pages = v;
        else if (a == "--game")
            game = v;
        else if (a == "--refused")
            refusedWords = v;
        else if (a == "--trust-proxy")
            trustProxy = v;
        else if (a == "--port-file")
            portFile = v;
        else if (a == "--workers") {
            if (!bounded(1, 256))
                return false;
            workers = static_cast<int>(n);
        } else if (a == "--queue") {
            if (!bounded(1, 10000))
                return false;
            queue = static_cast<int>(n);
        } else if (a == "--replay-seconds") {
            if (!bounded(1, 3600))
                return false;
            replaySeconds = static_cast<int>(n);
        } else if (a == "--replay-memory") {
            if (!bounded(0, 1 << 20))
                return false;
            replayMemoryMb = static_cast<long long>(n);
        } else if (a == "--posts-per-minute") {
            if (!bounded(0, 1e6))
                return false;
            postsPerMinute = n;
        } else if (a == "--reads-per-second") {
            if (!bounded(0, 1e6))
                return false;
            readsPerSecond = n;
        } else if (a == "--threads") {
            // An explicit 0 is refused here; the automatic choice comes only from leaving the
            // option out.
            if (!bounded(4, 4096))
                return false;
            threads = static_cast<int>(n);
        } else if (a == "--hide")
            hide = v;
        else if (a == "--remove")
            remove = v;
        else {
            why = "unknown option " + a;
            return false;
        }
    }
    if (dataDir.empty()) {
        why = "--data DIR is needed";
        return false;
    }
    if (store.empty()) {
        // The store's URL (a password in it, say) kept out of the command
        // line, where every user can read it.
        std::ifstream ini(dataDir + "/board.ini");
        // The last line starting with store= wins, and a missing or unreadable file leaves store
        // empty.
        std::string line;
        while (std::getline(ini, line))
            if (line.rfind("store=", 0) == 0)
                store = line.substr(6);
    }
    return true;
}
