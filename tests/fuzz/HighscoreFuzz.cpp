// Fuzzes the highscore log reader with arbitrary file contents and compares
// what it reads with a small reference reader written straight from the
// log's rules. Then writes a log from the input's bytes over that content
// and reads it back: the new log, or the old one when it holds more points.
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "RecordKeeper.h"

namespace {

std::string scratchDir;
std::string logPath;

// What the scratch directory holds besides the log (a save's leftovers).
std::vector<std::string> strayFiles() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(scratchDir.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "highscore.log")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

void removeScratch() {
    std::remove(logPath.c_str());
    for (const std::string& name : strayFiles())
        std::remove((scratchDir + "/" + name).c_str());
    rmdir(scratchDir.c_str());
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        }
    }
    return out;
}

[[noreturn]] void mismatch(const char* what, const std::string& expected, const std::string& got) {
    std::fprintf(stderr, "highscore reader: %s: expected '%s', got '%s'\n", what,
                 printable(expected).c_str(), printable(got).c_str());
    std::abort();
}

// The reference: blanks, optional sign, digits; no digits or a value that
// does not fit an int leaves the destination alone.
void referenceInteger(const std::string& v, int& out) {
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || (v[i] >= '\t' && v[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+'))
        negative = v[i++] == '-';
    size_t first = i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9')
        ++i;
    if (i == first)
        return;
    std::string digits = v.substr(first, i - first);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // Compared as text so the reference has no overflow of its own.
    const std::string limit = negative ? "2147483648" : "2147483647";
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return;
    long long value = std::stoll(digits);
    out = static_cast<int>(negative ? -value : value);
}

struct Values {
    int distance;
    int points;
    std::string time;
};

Values reference(const uint8_t* data, size_t size, Values v) {
    // A file over 64 KiB is no log at all.
    if (size > 64 * 1024)
        return v;
    std::string text(reinterpret_cast<const char*>(data), size);
    bool header = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!header) {
            header = line == "[HIGHSCORE]";
            continue;
        }
        size_t eq = line.find('=');
        std::string key = line.substr(0, eq);
        std::string value;
        if (eq != std::string::npos) {
            size_t eq2 = line.find('=', eq + 1);
            value = line.substr(eq + 1, eq2 == std::string::npos ? eq2 : eq2 - eq - 1);
        }
        if (key == "distance")
            referenceInteger(value, v.distance);
        else if (key == "points")
            referenceInteger(value, v.points);
        else if (key == "time")
            v.time = value;
    }
    return v;
}

void compare(const Values& expected, int distance, int points, const std::string& time) {
    if (expected.distance != distance)
        mismatch("distance", std::to_string(expected.distance), std::to_string(distance));
    if (expected.points != points)
        mismatch("points", std::to_string(expected.points), std::to_string(points));
    if (expected.time != time)
        mismatch("time", expected.time, time);
}

RecordKeeper& records() {
    // The game's own record keeper; one instance serves every input.
    static RecordKeeper instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A memory file system when there is one: the writer syncs every log to
    // disk, which would otherwise bound the fuzzer to a few hundred inputs a second.
    const char* tmp = std::getenv("FATHOMDRIFT_FUZZ_DIR");
    if (!tmp || !*tmp)
        tmp = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fathomdrift-fuzz.XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    scratchDir = pattern;
    logPath = scratchDir + "/highscore.log";
    std::atexit(removeScratch);
    records().setPath(logPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecordKeeper& r = records();

    // 1. Any content: the reader must follow the rules exactly.
    writeFile(logPath, data, size);
    const Values before{-7, -9, "untouched"};
    int distance = before.distance;
    int points = before.points;
    std::string time = before.time;
    r.readHighscore(distance, points, time);
    compare(reference(data, size, before), distance, points, time);

    // 2. What the writer writes over that content is read back unchanged,
    // unless the content held more points: numbers from the first bytes, the
    // time text from the rest up to a line end, "=" or NUL.
    if (size >= 8) {
        int d = 0;
        int p = 0;
        std::memcpy(&d, data, 4);
        std::memcpy(&p, data + 4, 4);
        std::string t(reinterpret_cast<const char*>(data + 8), size - 8);
        t = t.substr(0, t.find_first_of(std::string("\n=\0", 3)));
        r.writeHighscore(d, p, t.c_str());
        int rd = 0;
        int rp = 0;
        std::string rt;
        r.readHighscore(rd, rp, rt);
        // The reader takes a carriage return before the line end for part of it.
        if (!t.empty() && t.back() == '\r')
            t.pop_back();
        const Values old = reference(data, size, Values{0, 0, ""});
        bool kept = old.points > p && old.points > 0;
        compare(kept ? old : Values{d, p, t}, rd, rp, rt);
        const std::vector<std::string> stray = strayFiles();
        if (!stray.empty())
            ::mismatch("scratch file", "absent", stray.front());
    }
    return 0;
}
