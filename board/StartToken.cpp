/*
 * Issues and checks signed tokens of the form 1.date.seconds.mac, and loads the secret that signs
 * them. issue() and live() compute the MAC over the same leading part, so no token needs to be
 * stored, but a change of format must be made in both. loadSecret() gives the key, which has to
 * stay the same for tokens already handed out to pass.
 */
#include "StartToken.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Digest.h"

std::string StartToken::issue(const std::string& date, std::time_t now) const {
    const std::string signedPart = "1." + date + "." + std::to_string(static_cast<long long>(now));
    return signedPart + "." + Digest::hmac(key, signedPart).substr(0, 32);
}

bool StartToken::live(const std::string& token, const std::string& date, double playedSeconds,
                      std::time_t now) const {
    if (token.size() > maxLength || token.compare(0, 2, "1.") != 0)
        return false;
    // The MAC follows the last dot; what stands before it is exactly the text that issue() signed.
    const auto lastDot = token.rfind('.');
    if (lastDot == std::string::npos || lastDot < 2)
        return false;
    const std::string signedPart = token.substr(0, lastDot);
    if (!Digest::same(token.substr(lastDot + 1), Digest::hmac(key, signedPart).substr(0, 32)))
        return false;
    // 1.YYYY-MM-DD.SECONDS
    if (signedPart.size() < 2 + 10 + 2 || signedPart[12] != '.' || signedPart.substr(2, 10) != date)
        return false;
    const std::string issuedText = signedPart.substr(13);
    long long issued = 0;
    for (char c : issuedText) {
        // Tested before each multiplication, so issued stays below about ten to the twelfth and
        // cannot overflow.
        if (c < '0' || c > '9' || issued > 100000000000LL)
            return false;
        issued = issued * 10 + (c - '0');
    }
    // For a run of 300 seconds, an elapsed time from 295 to 1200 seconds passes.
    const double elapsed = static_cast<double>(now) - static_cast<double>(issued);
    return elapsed + earlyMarginSeconds >= playedSeconds &&
           elapsed <= 2.0 * playedSeconds + lateMarginSeconds;
}

std::string StartToken::loadSecret(const std::string& path, std::string& why) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        const std::string secret = Digest::randomBytes(32);
        if (secret.empty()) {
            why = "no random bytes for the secret";
            return {};
        }
        const std::string made = path + ".new";
        // A leftover from an interrupted start would make O_EXCL fail.
        unlink(made.c_str());
        const int out =
            open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Written and synced under the temporary name, so path never names a half-written secret.
        if (out < 0 ||
            write(out, secret.data(), secret.size()) != static_cast<ssize_t>(secret.size()) ||
            fsync(out) != 0 || close(out) != 0) {
            why = path + ": " + std::strerror(errno);
            return {};
        }
        // Two servers starting at once: the first one's secret stays.
        if (link(made.c_str(), path.c_str()) != 0 && errno != EEXIST) {
            why = path + ": " + std::strerror(errno);
            unlink(made.c_str());
            return {};
        }
        unlink(made.c_str());
        // Read back from path, not taken from memory, so a server that lost the race uses the
        // winner's secret.
        fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        why = path + ": " + std::strerror(errno);
        return {};
    }
    struct stat info {};
    char buffer[256];
    ssize_t got = -1;
    // Checked on the open descriptor, so the file tested is the file read; anything but a regular
    // file leaves got at -1 and fails below.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // Readable by the board's user only, whatever made it.
        if ((info.st_mode & 077) != 0)
            fchmod(fd, 0600);
        got = read(fd, buffer, sizeof buffer);
    }
    close(fd);
    if (got < 16) {
        why = path + ": not a secret of at least 16 bytes";
        return {};
    }
    return std::string(buffer, static_cast<std::size_t>(got));
}
