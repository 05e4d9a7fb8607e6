/*
 * Carries finished dives from the game to the board on one worker thread. send() and began() add a
 * Job under the lock and wake the thread; work() saves new names to the queue file, asks for start
 * tokens, then posts dives through sendOne(), and tell() leaves the resulting line for takeSaid().
 * The lock covers incoming and said, while the queue, token and tokens belong to the thread and
 * need none. A name leaves the queue once the board has accepted or refused it, or when its run
 * file cannot be read.
 */
#include "BoardClient.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "CurlBoardSender.h"
#include "DailyDive.h"
#include "DataFile.h"
#include "RecordFile.h"
#include "RunFile.h"
#include "RunFolder.h"
#include "WinHttpBoardSender.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/random.h>
#include <unistd.h>
#endif

namespace {

constexpr const char* queueName = "board-queue.log";
constexpr const char* keyName = "board.key";
constexpr std::size_t keyBytes = 32;
// More than a player keeps waiting; the oldest go first.
constexpr std::size_t queueBound = 50;
// A queue file that cannot be replaced now is tried again for about 2 s.
constexpr int queueTries = 40;
constexpr int queueRetryMs = 50;

// Swaps the record's file name for another: "a/b/record" with "board.key" gives "a/b/board.key". A
// record without a separator gives the bare name, and an empty record gives an empty path, which
// readQueue, writeQueue and runKey take as nothing to keep.
std::string beside(const std::string& record, const char* name) {
    if (record.empty())
        return std::string();
    const std::size_t slash = RunFolder::lastSeparator(record);
    return (slash == std::string::npos ? std::string() : record.substr(0, slash + 1)) + name;
}

// Lowercase digits only, as runKey writes them; a key in capitals counts as damaged.
bool isKey(const std::string& text) {
    if (text.size() != 2 * keyBytes)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The system's random source, never the game's generator.
bool randomBytes(unsigned char* out, std::size_t count) {
#ifdef _WIN32
    std::random_device device;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<unsigned char>(device());
    return true;
#else
    // getrandom may fill less than was asked, so the loop goes on from where it stopped. A result
    // of zero or below gives up, and runKey then returns no key.
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = getrandom(out + got, count - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
#endif
}

// Works byte by byte, so a UTF-8 "é" becomes "%C3%A9". The unsigned char matters: a negative value
// shifted right would index outside hex.
std::string percentEncoded(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string ordinal(const std::string& number) {
    // The last two digits are tested before the last one: 112 has tens 12 and gives "112th", while
    // 22 gives "22nd". Text that is no number reads as 0.
    const int n = std::atoi(number.c_str());
    const int tens = n % 100;
    const int ones = n % 10;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                         : ones == 1                ? "st"
                         : ones == 2                ? "nd"
                         : ones == 3                ? "rd"
                                                    : "th";
    return std::to_string(n) + suffix;
}

} // namespace

BoardClient::BoardClient(std::unique_ptr<IBoardSender> with, std::string address,
                         std::string player, const std::string& record)
    : sender(std::move(with)), board(std::move(address)), name(std::move(player)),
      queuePath(queuePathBeside(record)), keyPath(keyPathBeside(record)) {
    // Trailing slashes go because the request paths appended later begin with one.
    while (!board.empty() && board.back() == '/')
        board.pop_back();
    RunFolder folder(record);
    runsFolder = folder.path();
    // Started last: work() reads the paths set above as soon as it runs.
    worker = std::thread([this] { work(); });
}

BoardClient::~BoardClient() {
    {
        // stop is atomic, yet it is set under the lock: otherwise the thread could test its wait
        // condition, miss the change and then sleep through the notification, and join() would
        // never return.
        std::lock_guard<std::mutex> lock(guard);
        stop = true;
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
}

void BoardClient::send(const std::string& runName) {
    {
        std::lock_guard<std::mutex> lock(guard);
        // Both kinds of job share one list, so a dive stays behind the start that came before it.
        incoming.push_back({false, runName});
    }
    // Notified after the lock is released, so the woken thread does not at once block on it.
    wake.notify_all();
}

void BoardClient::began(const std::string& date) {
    {
        std::lock_guard<std::mutex> lock(guard);
        incoming.push_back({true, date});
    }
    wake.notify_all();
}

std::optional<BoardClient::Said> BoardClient::takeSaid() {
    std::lock_guard<std::mutex> lock(guard);
    std::optional<Said> out = std::move(said);
    // A moved-from optional still holds a value; without the reset the same line would be taken
    // again.
    said.reset();
    return out;
}

void BoardClient::tell(Said line) {
    std::printf("fathomdrift: board: %s\n", line.line.c_str());
    std::fflush(stdout);
    std::lock_guard<std::mutex> lock(guard);
    // A line not yet taken is overwritten, so the game sees the newest one; stdout has them all.
    said = std::move(line);
}

IBoardClient::Maker BoardClient::maker() {
    return [](const std::string& board, const std::string& name,
              const std::string& record) -> std::unique_ptr<IBoardClient> {
#ifdef _WIN32
        std::unique_ptr<IBoardSender> sender = WinHttpBoardSender::make();
#else
        std::unique_ptr<IBoardSender> sender = CurlBoardSender::make();
#endif
        if (!sender) {
            // Static, so the message appears once per process, while each call without a sender
            // still returns null.
            static bool told = false;
            if (!told)
                std::fprintf(stderr,
                             "fathomdrift: board=%s is set, but the game sends nothing to a "
                             "board (built without libcurl, or libcurl.so.4 not found)\n",
                             board.c_str());
            told = true;
            return nullptr;
        }
        return std::make_unique<BoardClient>(std::move(sender), board, name, record);
    };
}

std::string BoardClient::queuePathBeside(const std::string& record) {
    return beside(record, queueName);
}

std::string BoardClient::keyPathBeside(const std::string& record) {
    return beside(record, keyName);
}

std::string BoardClient::runKey(const std::string& path) {
    if (path.empty())
        return std::string();
    std::string text;
    if (RecordFile(path).read(text) == RecordFile::Status::Read) {
        // The file's line ends in a newline, which isKey would reject.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (isKey(text))
            return text;
    }
    unsigned char bytes[keyBytes];
    if (!randomBytes(bytes, keyBytes))
        return std::string();
    static const char hex[] = "0123456789abcdef";
    std::string key;
    // Two digits a byte, high half first, so a byte of 15 gives "0f" and 32 bytes give the 64
    // characters isKey asks for.
    for (const unsigned char b : bytes) {
        key += hex[b >> 4];
        key += hex[b & 15];
    }
    const std::string line = key + "\n";
#ifdef _WIN32
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << line;
    return out ? key : std::string();
#else
    // Readable by the player only from its first byte: a fresh file made
    // 0600, then linked into place, so a key made at the same moment by
    // another game wins and is read instead.
    const std::string fresh = path + ".new" + std::to_string(getpid());
    // O_EXCL refuses a name that already exists, so the mode 0600 holds for this file from its
    // creation.
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::string();
    // The content is written whole and synced before the file gets its final name, so that name is
    // not given to a half-written key.
    const bool written =
        write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && fsync(fd) == 0;
    close(fd);
    if (written) {
        // A damaged key is replaced; a good one made meanwhile is kept.
        if (link(fresh.c_str(), path.c_str()) != 0 && rename(fresh.c_str(), path.c_str()) == 0)
            return key;
    }
    // After a successful link the file has two names, and removing this one leaves the key in
    // place.
    unlink(fresh.c_str());
    if (!written)
        return std::string();
    std::string now;
    // What stands at the path now is preferred to the key just made. The size test wants something
    // after the 64 digits, since a complete line ends in a newline.
    if (RecordFile(path).read(now) == RecordFile::Status::Read && now.size() > 2 * keyBytes &&
        isKey(now.substr(0, 2 * keyBytes)))
        return now.substr(0, 2 * keyBytes);
    return key;
#endif
}

std::vector<std::string> BoardClient::readQueue(const std::string& path) {
    std::vector<std::string> names;
    std::string text;
    if (path.empty() || RecordFile(path).read(text) != RecordFile::Status::Read)
        return names;
    std::istringstream lines(text);
    std::string line;
    // Each name is later joined to the runs folder in sendOne, so a line that is no run name must
    // not get into the queue.
    while (std::getline(lines, line))
        if (RunFolder::isRunName(line))
            names.push_back(line);
    return names;
}

void BoardClient::writeQueue(const std::vector<std::string>& names) {
    if (queuePath.empty())
        return;
    std::string text;
    for (const std::string& n : names)
        text += n + "\n";
    RecordFile file(queuePath);
    const auto decide = [&](RecordFile::Status, const std::string& current,
                            std::string& replacement) {
        // An unchanged queue needs no new file.
        if (current == text)
            return false;
        replacement = text;
        return true;
    };
    // This thread may wait: a file another program holds open for a moment
    // (Windows replaces no file open without sharing) is tried again.
    RecordFile::Outcome outcome = file.replace(decide);
    // A stop ends the retries early, so the destructor's join is not held up for the full two
    // seconds.
    for (int tries = 0;
         tries < queueTries && !stop &&
         (outcome == RecordFile::Outcome::Failed || outcome == RecordFile::Outcome::Busy);
         ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(queueRetryMs));
        outcome = file.replace(decide);
    }
    // The failure is reported and nothing more: the thread goes on with the queue it has in
    // memory.
    if (outcome == RecordFile::Outcome::Failed || outcome == RecordFile::Outcome::Busy)
        std::fprintf(stderr, "fathomdrift: board: the queue of dives to send not kept: %s\n",
                     file.why().c_str());
}

std::optional<std::string> BoardClient::field(const std::string& json, const std::string& key) {
    // A plain text search, not a parser: the first place where the quoted key stands decides, and
    // it must be followed by a colon. The quotes keep "rank" from matching inside a longer key.
    const std::string quoted = "\"" + key + "\"";
    std::size_t at = json.find(quoted);
    if (at == std::string::npos)
        return std::nullopt;
    at = json.find_first_not_of(" \t\r\n", at + quoted.size());
    if (at == std::string::npos || json[at] != ':')
        return std::nullopt;
    at = json.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string::npos)
        return std::nullopt;
    std::string out;
    if (json[at] != '"') {
        // A bare value ends at the first other character, so "12," gives "12"; true and null come
        // back as text, and an object or array as an empty string.
        while (at < json.size() && (std::isalnum(static_cast<unsigned char>(json[at])) ||
                                    json[at] == '-' || json[at] == '.'))
            out += json[at++];
        return out;
    }
    // Starts past the opening quote; a string cut off before its closing quote gives what was read
    // so far.
    for (++at; at < json.size() && json[at] != '"'; ++at) {
        char c = json[at];
        if (c == '\\' && at + 1 < json.size()) {
            c = json[++at];
            if (c == 'u') {
                // Beyond ASCII or a control: shown as a plain mark.
                at += 4;
                c = '?';
            } else if (c == 'n' || c == 't' || c == 'r') {
                // Line breaks and tabs become spaces to keep the text on one line; an escaped
                // quote or backslash stands for itself.
                c = ' ';
            }
        }
        // The game's font draws text; control characters are never shown.
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out;
}

BoardClient::Said BoardClient::lineFor(const IBoardSender::Reply& reply, bool& keep) {
    keep = false;
    if (reply.status == 200 || reply.status == 201) {
        // A body of {"rank":2,"total":17} gives "your dive is 2nd of 17 today", since a missing
        // date counts as today. Without rank or total the player is told so, but keep stays false
        // and the dive is not sent again.
        const auto rank = field(reply.body, "rank");
        const auto total = field(reply.body, "total");
        const auto date = field(reply.body, "date");
        // A dive kept from another day is ranked on that day's board.
        const std::string day = !date || *date == DailyDive::dateAt(std::time(nullptr))
                                    ? std::string("today")
                                    : "on " + *date;
        if (rank && total)
            return {"The board: your dive is " + ordinal(*rank) + " of " + *total + " " + day,
                    true};
        return {"The board gave an answer the game does not understand", false};
    }
    // Unreachable, busy or failing: kept for the next start.
    if (reply.status == 0 || reply.status == 429 || reply.status >= 500) {
        keep = true;
        return {"The board cannot be reached: it is sent at the next start", false};
    }
    // The remaining statuses are a final answer, so keep stays false: sending the same dive again
    // is not tried.
    const auto error = field(reply.body, "error");
    std::string sentence =
        error && !error->empty() ? *error : "it answered " + std::to_string(reply.status);
    // 117 characters and three dots make exactly 120.
    if (sentence.size() > 120)
        sentence = sentence.substr(0, 117) + "...";
    return {"The board refused the dive: " + sentence, false};
}

bool BoardClient::sendOne(const std::string& runName) {
    // Gone from the folder (pruned, removed): nothing to send.
    DataFile file;
    // True tells work() to drop the name from the queue, false to keep it.
    if (!file.read(runsFolder + runName, RunFile::maxBytes))
        return true;
    std::string body(file.bytes().begin(), file.bytes().end());
    IBoardSender::Request request;
    request.method = "POST";
    request.url = board + "/api/runs?name=" + percentEncoded(name);
    request.body = std::move(body);
    request.headers.push_back({"Content-Type", "text/plain; charset=us-ascii"});
    // Without a key the header is left out and the dive is still sent.
    const std::string key = runKey(keyPath);
    if (!key.empty())
        request.headers.push_back({"X-Run-Key", key});
    // Tokens live in memory and are not in the queue file, so a dive left from an earlier start of
    // the game goes without one.
    for (const auto& [run, given] : tokens)
        if (run == runName && !given.empty())
            request.headers.push_back({"X-Start-Token", given});
    const IBoardSender::Reply reply = sender->send(request, stop);
    // When stopped during the request the answer is ignored and the dive stays queued, even if the
    // board did receive it; the next start then sends it again.
    if (stop)
        return false;
    bool keep = false;
    Said line = lineFor(reply, keep);
    if (reply.status == 0 && !reply.failure.empty())
        std::fprintf(stderr, "fathomdrift: board: %s: %s\n", board.c_str(), reply.failure.c_str());
    tell(std::move(line));
    return !keep;
}

void BoardClient::askToken(const std::string& date) {
    // Cleared before anything can fail, so a dive never carries the token of an earlier start when
    // this request brings none.
    token.clear();
    // The date goes into the address below without encoding, so it must have passed this test.
    if (!RunFile::validDate(date))
        return;
    IBoardSender::Request request;
    request.method = "POST";
    request.url = board + "/api/start?date=" + date;
    const IBoardSender::Reply reply = sender->send(request, stop);
    const auto given = field(reply.body, "token");
    // Opaque to the game; a header's characters only.
    if (reply.status == 200 && given && given->size() <= 128 &&
        given->find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-~+/=") ==
            std::string::npos)
        token = *given;
}

void BoardClient::work() {
    std::vector<std::string> queue = readQueue(queuePath);
    // The first pass skips the wait, so dives left in the queue file are sent without a new job to
    // wake the thread.
    bool fresh = true;
    for (;;) {
        std::vector<Job> jobs;
        {
            // Held for the wait and the swap alone; the network work below runs unlocked, so
            // send() and began() do not wait for it.
            std::unique_lock<std::mutex> lock(guard);
            if (!fresh)
                wake.wait(lock, [this] { return stop || !incoming.empty(); });
            jobs.swap(incoming);
        }
        fresh = false;
        // What came is on file before anything is sent, so a game that
        // ends meanwhile sends it at its next start.
        bool added = false;
        // A start's value is a date and never enters the queue, and a run already queued is not
        // added twice.
        for (const Job& job : jobs)
            if (!job.start && std::find(queue.begin(), queue.end(), job.value) == queue.end()) {
                queue.push_back(job.value);
                added = true;
            }
        // The newest are at the end: with 53 names the first 3 are dropped.
        if (queue.size() > queueBound)
            queue.erase(queue.begin(), queue.end() - queueBound);
        if (added)
            writeQueue(queue);
        // In order: a dive sent after its start carries that start's token.
        for (const Job& job : jobs) {
            if (stop)
                return;
            // For start A, dive 1, start B, dive 2, the first dive gets A's token and the second
            // B's, because each request finishes before the next job is looked at. An empty token
            // is stored too, and sendOne skips it.
            if (job.start)
                askToken(job.value);
            else
                tokens.push_back({job.value, token});
        }
        // Entries are not removed when their dive is sent, so this bound is what keeps the list
        // short.
        if (tokens.size() > queueBound)
            tokens.erase(tokens.begin(), tokens.end() - queueBound);
        if (stop)
            return;
        // Oldest first; the first the board cannot take now stops the round.
        std::vector<std::string> left;
        bool reachable = true;
        // With a, b, c queued and b not taken, a is gone, b and c are left in their order, and c
        // is not tried in this round. They are tried again whenever a new job wakes the thread, a
        // start included.
        for (const std::string& n : queue) {
            if (reachable && !stop && sendOne(n))
                continue;
            reachable = false;
            left.push_back(n);
        }
        // The file is rewritten once, after the round; a game killed before that sends the
        // finished dives again at its next start.
        if (left != queue) {
            queue = std::move(left);
            writeQueue(queue);
        }
        // Tested after the write, so a stop in the middle of a round still saves what is left.
        if (stop)
            return;
    }
}
