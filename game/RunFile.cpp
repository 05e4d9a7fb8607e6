/*
 * Turns a run into text and back: a key=value header, a "---" line, then a tape of elapsed times,
 * actions and steering. RunTapeWriter builds the tape pass by pass, RunFile::text wraps it into
 * lines, and load hands a bounded file to parse, which checks the header and then decodes the
 * whole tape once with RunTapeReader. Writer and reader share one grammar, so a new mark has to be
 * added to both. What parse and load put in out counts only when they return true, as a failure
 * can leave it partly filled.
 */
#include "RunFile.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <filesystem>
#include <fstream>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr const char* formatName = "fathomdrift-run";
constexpr const char* separator = "---";
constexpr int lineWidth = 100;
// A pass's elapsed milliseconds 0 to 35 in one character; actions and the
// steering are capitals, so they never read as one.
constexpr const char* digitsOf = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr int singleDigits = 36;

int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

bool isAction(char c) {
    // strchr also matches the string's own terminator, so '\0' has to be ruled out first.
    return c != '\0' && std::strchr("PFRMHZD", c) != nullptr;
}

// memcpy keeps the bits unchanged, the sign of -0.0 included, without the undefined behaviour of a
// pointer cast; doubleOf is the exact inverse.
std::uint64_t bitsOf(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

double doubleOf(std::uint64_t bits) {
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// One axis as the body spells it: - 0 + for the full leans and none, else
// 16 hex digits of the double's bits.
bool shortAxis(double v, char& c) {
    // -0.0 equals 0.0, so the sign bit is asked too; otherwise it would be written as '0' and come
    // back as plain zero. On false c is left unset.
    if (v == 1.0)
        c = '+';
    else if (v == -1.0)
        c = '-';
    else if (v == 0.0 && !std::signbit(v))
        c = '0';
    else
        return false;
    return true;
}

std::string hex16(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Takes the 16 characters from at, lower case as hex16 writes them, and checks the length before
// reading the first. After a bad digit v holds a partial value.
bool parseHex16(const std::string& s, std::size_t at, std::uint64_t& v) {
    if (at + 16 > s.size())
        return false;
    v = 0;
    for (std::size_t i = at; i < at + 16; ++i) {
        const char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0)
            return false;
        v = v << 4 | static_cast<unsigned>(d);
    }
    return true;
}

// A plain decimal (digits only, no sign, no leading zeros but 0) within bound.
bool decimal(const std::string& s, long long bound, long long& v) {
    // The bound is tested after each digit, so v cannot overflow as long as bound stays below
    // about 9e17. Refusing "007" leaves one spelling per number. On false v may hold part of the
    // number.
    if (s.empty() || s.size() > 19 || (s.size() > 1 && s[0] == '0'))
        return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        if (v > bound)
            return false;
    }
    return true;
}

bool signedDecimal(const std::string& s, int& v) {
    long long magnitude = 0;
    const bool negative = !s.empty() && s[0] == '-';
    // Refuses "-0", so zero has one spelling, and a lone "-", whose rest is empty. The bound is
    // the same on both sides of zero, so -2147483648 is refused too.
    if (!decimal(negative ? s.substr(1) : s, 2147483647LL, magnitude) ||
        (negative && magnitude == 0))
        return false;
    v = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

// Seconds to the millisecond: digits, a point, three digits.
bool seconds(const std::string& s) {
    // "12.345" has its point at 2 and a size of 6, so 4 characters from the point on; ".345" fails
    // because its whole part is empty.
    const std::size_t dot = s.find('.');
    long long whole = 0;
    if (dot == std::string::npos || s.size() - dot != 4 ||
        !decimal(s.substr(0, dot), 1LL << 40, whole))
        return false;
    for (std::size_t i = dot + 1; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

} // namespace

bool RunFile::validDate(const std::string& d) {
    if (d.size() != 10 || d[4] != '-' || d[7] != '-')
        return false;
    // The digits are proven before stoi, which would throw on text that is no number.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (d[i] < '0' || d[i] > '9')
            return false;
    const int year = std::stoi(d.substr(0, 4)), month = std::stoi(d.substr(5, 2)),
              day = std::stoi(d.substr(8, 2));
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1970 || month < 1 || month > 12 || day < 1)
        return false;
    // 2000 and 2024 are leap years, 2100 is not; so 2024-02-29 passes with 28 + 1 days.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string RunFile::checkOf(double distance, int points, double playTime, double fuel, double x,
                             double y) {
    std::uint64_t h = 1469598103934665603ULL;
    // Mixes eight bytes in, lowest first and by shifts, so the result does not depend on the
    // machine's byte order. The order of the calls below is part of the result: changing it would
    // give the same run another check.
    auto add = [&](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ULL;
        }
    };
    add(bitsOf(distance));
    // Through 32 bits first, so a negative count is not sign-extended: -1 goes in as
    // 0x00000000FFFFFFFF.
    add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(points)));
    add(bitsOf(playTime));
    add(bitsOf(fuel));
    add(bitsOf(x));
    add(bitsOf(y));
    return hex16(h);
}

std::string RunFile::trackPlace(int x, int y) {
    std::string out;
    for (int v : {x, y}) {
        // Two base-36 digits hold 0 to 1295, and a value outside is moved to the nearest end. 100
        // is 2 * 36 + 28 and becomes "2s".
        const int c = std::clamp(v, 0, 36 * 36 - 1);
        out += digitsOf[c / 36];
        out += digitsOf[c % 36];
    }
    return out;
}

bool RunFile::trackPlaceAt(const std::string& t, std::size_t index, int& x, int& y) {
    const std::size_t at = index * 4;
    // False past the last whole place, so a caller can count index up until it fails. x and y are
    // untouched on false.
    if (at + 4 > t.size())
        return false;
    int d[4];
    for (int i = 0; i < 4; ++i)
        if ((d[i] = digitValue(t[at + i])) < 0)
            return false;
    x = d[0] * 36 + d[1];
    y = d[2] * 36 + d[3];
    return true;
}

std::string RunFile::text() const {
    std::string out;
    auto line = [&](const char* key, const std::string& value) {
        out += key;
        out += '=';
        out += value;
        out += '\n';
    };
    // This line has to come first, as parse accepts nothing else there; the order of the later
    // keys is free. Optional keys are left out when unset.
    line("format", formatName);
    // Version 1 unless the file needs exits=: builds before it would take
    // it, ignoring the key, and replay the run wrongly.
    line("version", exits ? "2" : "1");
    line("rules", std::to_string(rulesVersion));
    if (!program.empty())
        line("program", program);
    line("mode", daily ? "daily" : "free");
    if (daily)
        line("date", date);
    line("seed", std::to_string(seed));
    line("start", std::to_string(start));
    line("passes", std::to_string(passes));
    line("distance", std::to_string(distance));
    line("points", std::to_string(points));
    line("time", time);
    line("cause", cause);
    line("check", check);
    if (exits)
        line("exits", "1");
    if (!track.empty())
        line("track", track);
    out += separator;
    out += '\n';
    for (std::size_t i = 0; i < body.size(); i += lineWidth) {
        out.append(body, i, lineWidth);
        out += '\n';
    }
    return out;
}

bool RunFile::parse(const std::string& content, RunFile& out, std::string& why) {
    out = RunFile{};
    if (content.size() > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    if (content.find('\0') != std::string::npos) {
        why = "not a run file (it holds NUL bytes)";
        return false;
    }
    // Keys are gathered before they are judged, so unknown ones are ignored; a key that older
    // builds must not ignore needs a higher format version.
    std::map<std::string, std::string> keys;
    std::size_t at = 0;
    bool first = true, separated = false;
    while (at < content.size()) {
        std::size_t end = content.find('\n', at);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(at, end - at);
        // After a last line without a line break this is size + 1, which is why the reserve below
        // takes the smaller of at and the size.
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first) {
            if (line != std::string("format=") + formatName) {
                why = "not a run file (no format=fathomdrift-run line first)";
                return false;
            }
            first = false;
            continue;
        }
        if (line == separator) {
            separated = true;
            break;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) {
            why = "the header line '" + line.substr(0, 40) + "' is not key=value";
            return false;
        }
        if (!keys.emplace(line.substr(0, eq), line.substr(eq + 1)).second) {
            why = "the header names " + line.substr(0, eq) + " twice";
            return false;
        }
    }
    if (first) {
        why = "not a run file (empty)";
        return false;
    }
    if (!separated) {
        why = "cut short: no '---' line ends the header";
        return false;
    }
    auto need = [&](const char* key, std::string& value) {
        auto it = keys.find(key);
        if (it == keys.end()) {
            why = std::string("the header has no ") + key + "=";
            return false;
        }
        value = it->second;
        return true;
    };
    std::string v;
    long long n = 0;
    if (!need("version", v))
        return false;
    if (!decimal(v, 1000000, n)) {
        why = "version=" + v.substr(0, 20) + " is not a number";
        return false;
    }
    if (n > formatVersion) {
        why = "made by a later build (format version " + v + "; this build reads " +
              std::to_string(formatVersion) + ")";
        return false;
    }
    const long long version = n;
    if (!need("rules", v))
        return false;
    if (!decimal(v, 1000000, n) || n != rulesVersion) {
        why = "recorded under other rules (rules=" + v.substr(0, 20) +
              "; this build plays rules=" + std::to_string(rulesVersion) + ")";
        return false;
    }
    if (!need("mode", v))
        return false;
    if (v != "free" && v != "daily") {
        why = "mode=" + v.substr(0, 20) + " is neither free nor daily";
        return false;
    }
    out.daily = v == "daily";
    if (out.daily) {
        if (!need("date", out.date))
            return false;
        if (!validDate(out.date)) {
            why = "date=" + out.date.substr(0, 20) + " is not a date YYYY-MM-DD";
            return false;
        }
    }
    if (!need("seed", v))
        return false;
    if (!decimal(v, 0xFFFFFFFFLL, n)) {
        why = "seed=" + v.substr(0, 20) + " is not a 32-bit number";
        return false;
    }
    out.seed = static_cast<std::uint32_t>(n);
    if (!need("passes", v))
        return false;
    // passes has to be read before start, whose bound is the last pass: with passes=10, start may
    // be 0 to 9.
    if (!decimal(v, maxPasses, out.passes) || out.passes < 1) {
        why = "passes=" + v.substr(0, 20) + " is not 1 to " + std::to_string(maxPasses);
        return false;
    }
    if (!need("start", v))
        return false;
    if (!decimal(v, out.passes - 1, out.start)) {
        why = "start=" + v.substr(0, 20) + " is not a pass of the run";
        return false;
    }
    if (!need("distance", v))
        return false;
    if (!signedDecimal(v, out.distance)) {
        why = "distance=" + v.substr(0, 20) + " is not a number";
        return false;
    }
    if (!need("points", v))
        return false;
    if (!signedDecimal(v, out.points)) {
        why = "points=" + v.substr(0, 20) + " is not a number";
        return false;
    }
    if (!need("time", out.time))
        return false;
    if (!seconds(out.time)) {
        why = "time=" + out.time.substr(0, 20) + " is not seconds to the millisecond";
        return false;
    }
    if (!need("cause", out.cause))
        return false;
    if (out.cause != "crashed" && out.cause != "out-of-fuel" && out.cause != "quit" &&
        out.cause != "menu" && out.cause != "restart") {
        why = "cause=" + out.cause.substr(0, 20) + " is not a way a run ends";
        return false;
    }
    if (!need("check", out.check))
        return false;
    std::uint64_t checkValue = 0;
    if (out.check.size() != 16 || !parseHex16(out.check, 0, checkValue)) {
        why = "check=" + out.check.substr(0, 20) + " is not 16 hex digits";
        return false;
    }
    if (auto it = keys.find("program"); it != keys.end())
        out.program = it->second;
    // A version 1 file means the same to every build: exits= is not its key.
    if (auto it = keys.find("exits"); it != keys.end() && version >= 2) {
        if (it->second != "0" && it->second != "1") {
            why = "exits=" + it->second.substr(0, 20) + " is neither 0 nor 1";
            return false;
        }
        out.exits = it->second == "1";
    }
    if (auto it = keys.find("track"); it != keys.end()) {
        out.track = it->second;
        int x = 0, y = 0;
        // The length test comes first, as the division would hide one to three leftover
        // characters. x and y are thrown away: decoding just proves the digits.
        bool usable = out.track.size() % 4 == 0;
        for (std::size_t i = 0; usable && i < out.track.size() / 4; ++i)
            usable = trackPlaceAt(out.track, i, x, y);
        if (!usable) {
            why = "its track is not places of four digits 0-9a-z";
            return false;
        }
    }

    // The body without its line breaks.
    out.body.reserve(content.size() - std::min(at, content.size()));
    for (std::size_t i = at; i < content.size(); ++i) {
        const char c = content[i];
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t')
            out.body += c;
    }
    if (out.body.size() > maxBodyBytes) {
        why = "its passes take more than " + std::to_string(maxBodyBytes) + " bytes";
        return false;
    }
    RunTapeReader reader(out.body);
    RunTapeReader::Pass pass;
    while (reader.next(pass)) {
        // 'D' may stand only as the first action of the first pass. A daily header needs it there,
        // while a free one may have it or not.
        const bool daily = pass.actions.find('D') != std::string::npos;
        if (daily && (reader.passesRead() != 1 || pass.actions[0] != 'D')) {
            why = "a daily start that is not the first thing of its passes";
            return false;
        }
        if (reader.passesRead() == 1 && out.daily && !daily) {
            why = "a daily dive whose passes do not begin with its start";
            return false;
        }
    }
    // next() returns false at the end and on an error alike; why() tells them apart.
    if (!reader.why().empty()) {
        why = reader.why();
        return false;
    }
    // A tape cut between two tokens still decodes without an error, so the header's count is what
    // shows the loss. An empty body ends here too, with 0 passes.
    if (reader.passesRead() != out.passes) {
        why = "cut short or altered: " + std::to_string(reader.passesRead()) +
              " passes where the header says " + std::to_string(out.passes);
        return false;
    }
    if (out.daily && out.start != 0) {
        why = "a daily dive that does not begin at its first pass";
        return false;
    }
    return true;
}

bool RunFile::load(const std::string& path, RunFile& out, std::string& why) {
#ifdef _WIN32
    // No FIFOs or devices here to block on: a plain file within the bound.
    std::error_code error;
    const std::filesystem::path file = std::filesystem::u8path(path);
    if (!std::filesystem::exists(file, error)) {
        why = std::strerror(ENOENT);
        return false;
    }
    if (!std::filesystem::is_regular_file(file, error)) {
        why = "not a regular file";
        return false;
    }
    // On an error file_size returns the largest value of its type, so such a file is refused here
    // as too large.
    if (std::filesystem::file_size(file, error) > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    // One byte more than allowed shows a file that grew after its size was asked. A stream that
    // failed to open reads nothing, and parse then reports an empty file.
    std::string content(maxBytes + 1, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(in.gcount()));
    if (content.size() > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    return parse(content, out, why);
#else
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // The checks are made on the open descriptor, so what is checked is what is read, even if the
    // path is given to another file meanwhile. loadOpen leaves the closing to this method.
    const bool read = loadOpen(fd, out, why);
    close(fd);
    return read;
#endif
}

#ifndef _WIN32
bool RunFile::loadOpen(int fd, RunFile& out, std::string& why) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > static_cast<off_t>(maxBytes)) {
        // info starts as zeros, so a failed fstat also ends up as "not a regular file".
        why = !S_ISREG(info.st_mode) ? "not a regular file"
                                     : "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    std::string content(maxBytes + 1, '\0');
    std::size_t total = 0;
    while (total < content.size()) {
        const ssize_t n = ::read(fd, content.data() + total, content.size() - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        total += static_cast<std::size_t>(n);
    }
    content.resize(total);
    return parse(content, out, why);
}
#endif

RunTapeReader::RunTapeReader(const std::string& body) : text(body) {}

bool RunTapeReader::fail(const std::string& what) {
    // Once a reason is set the reader stays stopped: next() returns false from then on. Returning
    // false here lets callers report and leave in one step.
    reason = what + " at byte " + std::to_string(at) + " of the passes";
    return false;
}

bool RunTapeReader::number(long long& value, long long bound) {
    const std::size_t end = text.find(';', at);
    if (end == std::string::npos || end - at > 19)
        return fail("a number without its ';'");
    if (!decimal(text.substr(at, end - at), bound, value))
        return fail("a number that is not 0 to " + std::to_string(bound));
    at = end + 1;
    return true;
}

bool RunTapeReader::next(Pass& pass) {
    pass.actions.clear();
    pass.steer = false;
    if (!reason.empty())
        return false;
    // Inside a repeat the text is not touched: "~5;" gives one pass when it is read and four here,
    // each with the last elapsed time and no actions or steering.
    if (repeats > 0) {
        --repeats;
        pass.elapsed = lastElapsed;
    } else {
        // Gathers actions and steering until a mark that carries time, which ends the pass.
        // Without a steering mark pass.steer stays false: the writer left it out because nothing
        // changed.
        for (;;) {
            if (at >= text.size()) {
                if (!pass.actions.empty() || pass.steer)
                    return fail("actions after the last pass");
                return false;
            }
            const char c = text[at];
            if (isAction(c)) {
                if (pass.actions.size() >= 64)
                    return fail("more than 64 actions in one pass");
                pass.actions += c;
                ++at;
                continue;
            }
            if (c == 'S') {
                ++at;
                if (at < text.size() && text[at] == '(') {
                    std::uint64_t x = 0, y = 0;
                    // Counted from the '(' at at: 16 digits from +1, ',' at +17, 16 digits from
                    // +18 and ')' at +34, so 35 characters are taken. parseHex16 checks its own
                    // length; the tests between guard the single characters.
                    if (!parseHex16(text, at + 1, x) || at + 17 >= text.size() ||
                        text[at + 17] != ',' || !parseHex16(text, at + 18, y) ||
                        at + 34 >= text.size() || text[at + 34] != ')')
                        return fail("a steering that is not (16 hex digits,16 hex digits)");
                    pass.steerX = doubleOf(x);
                    pass.steerY = doubleOf(y);
                    // Asks for "inside" and negates it, so that NaN, for which these comparisons
                    // are false, is refused too.
                    if (!(pass.steerX >= -1.0 && pass.steerX <= 1.0 && pass.steerY >= -1.0 &&
                          pass.steerY <= 1.0))
                        return fail("a steering beyond -1 to 1");
                    at += 35;
                } else {
                    double axis[2];
                    for (double& a : axis) {
                        const char d = at < text.size() ? text[at] : '\0';
                        if (d != '-' && d != '0' && d != '+')
                            return fail("a steering that is not two of - 0 +");
                        a = d == '-' ? -1.0 : d == '+' ? 1.0 : 0.0;
                        ++at;
                    }
                    pass.steerX = axis[0];
                    pass.steerY = axis[1];
                }
                pass.steer = true;
                continue;
            }
            if (c == '~') {
                // A repeat copies time alone, so it needs an earlier pass and may not follow
                // actions or steering, which need a pass with its own time token.
                if (lastElapsed < 0 || !pass.actions.empty() || pass.steer)
                    return fail("a repeat with no plain pass before it");
                ++at;
                long long n = 0;
                if (!number(n, RunFile::maxPasses) || n < 1)
                    return reason.empty() ? fail("a repeat of none") : false;
                repeats = n - 1;
                pass.elapsed = lastElapsed;
                break;
            }
            if (c == '#') {
                ++at;
                long long n = 0;
                if (!number(n, RunFile::maxMs))
                    return false;
                pass.elapsed = static_cast<int>(n);
                break;
            }
            const int d = digitValue(c);
            if (d < 0)
                return fail(std::string("an unknown mark '") +
                            (c >= 32 && c < 127 ? std::string(1, c) : "?") + "'");
            ++at;
            pass.elapsed = d;
            break;
        }
        lastElapsed = pass.elapsed;
    }
    ++count;
    totalMs += pass.elapsed;
    // Tested per pass and not per token, since a short "~n;" can stand for very many passes; those
    // handed out from a repeat are counted here as well.
    if (count > RunFile::maxPasses)
        return fail("more than " + std::to_string(RunFile::maxPasses) + " passes");
    if (totalMs > RunFile::maxMs)
        return fail("more than an hour of passes");
    return true;
}

void RunTapeWriter::action(char code) {
    // Passes still held as a count came before this action, so they have to reach the text first.
    flushRepeats();
    text += code;
    // Gives the next pass its own token even when its elapsed time is unchanged, since the reader
    // refuses a repeat after an action.
    eventsSinceLast = true;
    actionsPending = true;
}

void RunTapeWriter::pass(int elapsed, double steerX, double steerY) {
    // Steering is written only when it changes; the sign bits are compared so that going from 0.0
    // to -0.0 counts as a change.
    if (steerX != lastX || steerY != lastY || std::signbit(steerX) != std::signbit(lastX) ||
        std::signbit(steerY) != std::signbit(lastY)) {
        flushRepeats();
        char cx = 0, cy = 0;
        // One axis without a short form puts both in hex: 1.0 and 0.0 give "S+0", but 0.5 and 1.0
        // give "S(3fe0000000000000,3ff0000000000000)".
        if (shortAxis(steerX, cx) && shortAxis(steerY, cy)) {
            text += 'S';
            text += cx;
            text += cy;
        } else {
            text += "S(" + hex16(bitsOf(steerX)) + "," + hex16(bitsOf(steerY)) + ")";
        }
        lastX = steerX;
        lastY = steerY;
        eventsSinceLast = true;
    }
    ++count;
    totalMs += elapsed;
    actionsPending = false;
    // Of six passes of 16 ms with nothing between them, the first writes 'g' and the other five
    // are just counted, to become "~5;" later.
    if (!eventsSinceLast && elapsed == lastElapsed) {
        ++repeats;
        return;
    }
    flushRepeats();
    text += elapsedToken(elapsed);
    lastElapsed = elapsed;
    eventsSinceLast = false;
}

std::string RunTapeWriter::elapsedToken(int elapsed) {
    if (elapsed >= 0 && elapsed < singleDigits)
        return std::string(1, digitsOf[elapsed]);
    // 40 becomes "#40;" and a negative time "#0;", since the grammar has no sign.
    return "#" + std::to_string(elapsed < 0 ? 0 : elapsed) + ";";
}

std::string RunTapeWriter::repeatsText(int elapsed, long long n) {
    const std::string one = elapsedToken(elapsed);
    // "~n;" takes 2 characters plus the digits of n; plain tokens are kept even where they are one
    // character longer. Four repeats of 16 ms give "gggg", five give "~5;", and two of 40 ms give
    // "~2;".
    if (n * static_cast<long long>(one.size()) <=
        3 + static_cast<long long>(std::to_string(n).size())) {
        std::string out;
        for (long long i = 0; i < n; ++i)
            out += one;
        return out;
    }
    return "~" + std::to_string(n) + ";";
}

void RunTapeWriter::flushRepeats() {
    if (repeats > 0)
        text += repeatsText(lastElapsed, repeats);
    repeats = 0;
}

std::string RunTapeWriter::body() const {
    // Adds the held repeats to a copy, so the tape can be asked for during a run and still go on
    // growing. Ask after a pass: a tape that ends in an action is refused by the reader.
    return repeats > 0 ? text + repeatsText(lastElapsed, repeats) : text;
}
