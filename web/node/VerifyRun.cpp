// The page's game under node verifying a run file, as `fathomdrift --verify`
// does on the desktop: the same lines, the same exit codes. The file comes
// from the host through verify-pre.js (read within the bound, never
// blocking), since the page's files are its own.
#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "RunVerify.h"

namespace {
std::string whole(const char* path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: node fathomdrift_verify.js FILE\n");
        return 64;
    }
    bool failed = false;
    const std::string why = whole("/host/error", failed);
    if (failed) {
        std::fprintf(stderr, "fathomdrift: %s: not a readable run: %s\n", argv[1], why.c_str());
        return RunVerify::unreadable;
    }
    bool read = false;
    const std::string content = whole("/host/run.fdrun", read);
    return RunVerify::verifyContent(argv[1], content, stdout, stderr);
}
