// A finished daily dive goes to the board of board= in the background: the
// game loop goes on while the request is under way, the board's answer (a
// rank, a refusal, none at all) becomes a line on the game-over panel, a
// dive the board could not take waits beside the record for the next start,
// and Classic sends nothing. The board here is a tiny HTTP server in the
// test on loopback, answering fixed replies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AdditionSettings.h"
#include "BoardClient.h"
#include "Files.h"
#include "GameHarness.h"
#include "PanelLines.h"
#include "RunFolder.h"

// After the game's headers: windows.h names macros after some of its classes.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The few socket calls the tiny board makes, on either system.
#ifdef _WIN32
using Socket = SOCKET;
int closeSocket(Socket s) {
    return closesocket(s);
}
// Above zero when a read or accept would not block, 0 when ms passed with nothing, negative on
// failure. The callers take 0 and below alike, as nothing to read.
int readable(Socket s, int ms) {
    WSAPOLLFD one{s, POLLIN, 0};
    return WSAPoll(&one, 1, ms);
}
long receive(Socket s, char* buffer, std::size_t size) {
    return recv(s, buffer, static_cast<int>(size), 0);
}
void transmit(Socket s, const std::string& text) {
    ::send(s, text.data(), static_cast<int>(text.size()), 0);
}
// Winsock refuses every socket call until WSAStartup has run. As a namespace-scope constant this
// is initialised before main starts the tests; nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool socketsUp = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}();
#else
using Socket = int;
int closeSocket(Socket s) {
    return close(s);
}
// Same contract as the Windows version: above zero when there is something to read or accept, 0 on
// timeout, negative on failure.
int readable(Socket s, int ms) {
    pollfd one{s, POLLIN, 0};
    return poll(&one, 1, ms);
}
long receive(Socket s, char* buffer, std::size_t size) {
    return read(s, buffer, size);
}
// One write with no retry: the answers are a few hundred bytes at most. The (void)! discards the
// result where the compiler would warn about ignoring it.
void transmit(Socket s, const std::string& text) {
    (void)!write(s, text.data(), text.size());
}
#endif

// One connection at a time: reads a request whole, then answers it as told.
class TinyBoard {
  public:
    // What a sent run gets: Listed a 201 with a rank, Refused a 422 with an error text, Hold no
    // byte at all before the connection closes. Requests for a start token are answered the same
    // way under all three.
    enum class Reply { Listed, Refused, Hold };

    explicit TinyBoard(Reply reply) : reply(reply) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // sin_port is still zero from the braces, so the system picks a free port; getsockname
        // then reads back which one.
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        // Listening starts before the constructor returns, so a client that connects at once waits
        // in the backlog even if the thread has not reached its first accept.
        listen(listener, 8);
        worker = std::thread([this] { serve(); });
    }
    // The order matters: the thread polls the listener, so it must have ended before the socket is
    // closed. It sees stop within about 20 ms when idle and 5 ms when holding a request; a
    // joinable thread left unjoined would end the program.
    ~TinyBoard() {
        stop = true;
        worker.join();
        closeSocket(listener);
    }

    // A port nobody listens on (connection refused).
    static int closedPort() {
        // The probe takes a port from the system and gives it back: the number is copied into the
        // return value before the destructor closes the listener.
        TinyBoard probe(Reply::Refused);
        return probe.port;
    }

    // The runs sent, and the start tokens asked for.
    std::vector<std::string> requests() {
        // A copy made under the lock, since the serving thread may append while the test reads.
        std::lock_guard<std::mutex> lock(guard);
        return seen;
    }
    std::vector<std::string> startsAsked() {
        std::lock_guard<std::mutex> lock(guard);
        return starts;
    }
    bool holding() const { return held; }
    // A held request ends without an answer.
    void release() { let = true; }

    int port = 0;

  private:
    // Runs on the worker thread until stop is set. Connections are served strictly in turn, so
    // while one request is held no other is accepted.
    void serve() {
        while (!stop) {
            // The short wait keeps the loop coming back to look at stop; a blocking accept would
            // leave the destructor stuck in join.
            if (readable(listener, 20) <= 0)
                continue;
            const Socket client = accept(listener, nullptr, nullptr);
#ifdef _WIN32
            // SOCKET is unsigned on Windows, so a failed accept cannot be told by a negative value
            // as it is below.
            if (client == INVALID_SOCKET)
                continue;
#else
            if (client < 0)
                continue;
#endif
            const std::string request = readRequest(client);
            const bool start = request.rfind("POST /api/start?date=", 0) == 0;
            {
                // Recorded before any answer goes out: once a client has its reply, or holding()
                // is true, the request is already in the list a test reads.
                std::lock_guard<std::mutex> lock(guard);
                (start ? starts : seen).push_back(request);
            }
            if (start) {
                // The length is written by hand and must match the body: {"token":"t0k3n"} is 17
                // bytes. Change the token's length and this number changes with it.
                const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                           "Content-Length: 17\r\nConnection: close\r\n\r\n"
                                           "{\"token\":\"t0k3n\"}";
                transmit(client, answer);
            } else if (reply == Reply::Hold) {
                held = true;
                // Ends on release() or on the destructor's stop. Nothing is transmitted, so the
                // client sees its connection close without a status line.
                while (!stop && !let)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                held = false;
            } else {
                const bool listed = reply == Reply::Listed;
                const std::string body =
                    listed ? "{\"id\":\"00112233aabbccdd\",\"date\":\"2020-02-29\",\"rank\":2,"
                             "\"total\":5,\"name\":\"Tester\",\"points\":3,\"distance\":40,"
                             "\"time\":\"4.5\",\"live\":false}"
                           : "{\"error\":\"The replay does not give the file's figures.\"}";
                const std::string answer =
                    std::string(listed ? "HTTP/1.1 201 Created" : "HTTP/1.1 422 Unprocessable") +
                    "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                transmit(client, answer);
            }
            closeSocket(client);
        }
    }

    // Reads until the headers and the announced body are in. If the peer closes, fails or stays
    // silent for 10 seconds, what has arrived so far is returned.
    static std::string readRequest(Socket client) {
        std::string text;
        char buffer[4096];
        // npos means the end of the headers has not been seen yet, so the total size is still
        // unknown.
        std::size_t wanted = std::string::npos;
        while (wanted == std::string::npos || text.size() < wanted) {
            if (readable(client, 10000) <= 0)
                break;
            const long n = receive(client, buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
            const std::size_t end = text.find("\r\n\r\n");
            if (end != std::string::npos && wanted == std::string::npos) {
                const std::size_t at = text.find("Content-Length: ");
                // Total bytes to wait for: the headers, the 4 bytes of the blank line and the
                // body. With the blank line at 100 and a Content-Length of 50 that is 154. The 16
                // skips "Content-Length: " itself; without that header the request has no body and
                // ends at the blank line.
                wanted = end + 4 + (at == std::string::npos ? 0 : std::stoul(text.substr(at + 16)));
            }
        }
        return text;
    }

    Reply reply;
    Socket listener{};
    // The three flags cross between the test's thread and the worker, hence atomic. let is never
    // reset: after one release() a later held request would end at once.
    std::atomic<bool> stop{false};
    std::atomic<bool> held{false};
    std::atomic<bool> let{false};
    // Guards seen and starts, which the worker fills and the tests copy.
    std::mutex guard;
    std::vector<std::string> seen;
    std::vector<std::string> starts;
    std::thread worker;
};

// Whatever an earlier test left, such as its queue or key, is removed first so that it cannot be
// sent or compared here. The closing slash lets callers append file names directly.
std::string freshHome() {
    const std::string home = harness::tempPath("board-home");
    fs::remove_all(home);
    fs::create_directories(home);
    return home + "/";
}

// Written beside the record before each GameSession is made. A second call replaces the file,
// which is how the queue test moves the game to another port.
void useBoard(const std::string& home, int port) {
    files::writeFile(home + "settings.ini",
                     "board=http://127.0.0.1:" + std::to_string(port) + "/\nboard.name=Tester\n");
}

// Turns the additions on with their prompts off. Without this call the game has no board client,
// even when it was given a maker, as ClassicSendsNothing checks.
void withAdditions(GameSession& s) {
    AdditionSettings extras;
    extras.prompts = AdditionSettings::Prompts::Off;
    s.game.useAdditions(extras);
}

// Steers into the sea floor: the dive crashes.
void diveIntoFloor(GameSession& s) {
    s.hold(SDLK_DOWN);
    // At most 2000 passes, so a dive that never crashes ends the loop instead of hanging the test.
    // The passes alternate between 16 and 17 ms.
    for (int i = 0; i < 2000 && s.game.getState() == GameState::Playing; ++i)
        s.pass(16 + i % 2);
    s.release(SDLK_DOWN);
    s.pass(17);
}

// Empty both when the panel has no lines and when none of them is the board's, so the tests can
// wait for it to become non-empty. It relies on each board message starting with "The board".
std::string boardLine(GameSession& s) {
    const PanelLines* lines = s.game.additions().endLines();
    if (!lines)
        return std::string();
    for (const PanelLines::Line& line : lines->lines())
        if (line.text.rfind("The board", 0) == 0)
            return line.text;
    return std::string();
}

// Passes (the loop's own) until check holds, on a generous deadline: the
// board answers on its own thread, in real time.
template <class Check> bool passUntil(GameSession& s, Check check) {
    // The condition is checked before the first pass, so one that already holds costs nothing. The
    // deadline uses the real clock, and the sleep leaves the other threads real time between
    // passes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!check()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        s.pass(16);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string queueOf(const std::string& home) {
    return files::readFile(BoardClient::queuePathBeside(home + "highscore.log"));
}

// lastRunFile() is a bare name inside runs/, so this is called once the dive is over.
std::string diveFile(GameSession& s, const std::string& home) {
    return files::readFile(home + "runs/" + s.game.lastRunFile());
}

} // namespace

// One kind of reply with the exact panel line it must give, and whether the run's file name must
// stay in the queue afterwards.
struct Answer {
    TinyBoard::Reply reply;
    const char* line;
    bool queued;
};

class BoardAnswer : public testing::TestWithParam<Answer> {};

TEST_P(BoardAnswer, BecomesThePanelsLineAndTheQueueKeepsWhatWasNotTaken) {
    const Answer answer = GetParam();
    const std::string home = freshHome();
    TinyBoard board(answer.reply);
    useBoard(home, board.port);
    GameSession s(5, home + "highscore.log");
    s.game.sendDivesWith(BoardClient::maker());
    withAdditions(s);
    ASSERT_NE(s.game.boardClient(), nullptr);
    s.game.startDaily("2027-01-04");
    diveIntoFloor(s);
    ASSERT_EQ(s.game.getState(), GameState::GameOver);
    // Kept as the reference for the request's body, which must match it byte for byte.
    const std::string sent = diveFile(s, home);
    ASSERT_FALSE(sent.empty());
    if (answer.reply == TinyBoard::Reply::Hold) {
        // The board holds the request: the loop goes on, the panel waits.
        ASSERT_TRUE(passUntil(s, [&] { return board.holding(); }));
        s.passes(200);
        EXPECT_EQ(boardLine(s), "");
        EXPECT_EQ(s.game.getState(), GameState::GameOver);
        board.release();
    }
    ASSERT_TRUE(passUntil(s, [&] { return !boardLine(s).empty(); }));
    EXPECT_EQ(boardLine(s), answer.line);
    const std::vector<std::string> requests = board.requests();
    // One run, one request. Start tokens are recorded in their own list and do not count here.
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    // rfind from position 0 looks at the start only, so 0 means the request begins with this line.
    EXPECT_EQ(request.rfind("POST /api/runs?name=Tester HTTP/1.1\r\n", 0), 0u) << request;
    // The blank line before the text pins the file to the very start of the body.
    EXPECT_NE(request.find("\r\n\r\n" + sent), std::string::npos) << "the run file as written";
    const std::size_t key = request.find("X-Run-Key: ");
    ASSERT_NE(key, std::string::npos);
    const std::string kept = files::readFile(BoardClient::keyPathBeside(home + "highscore.log"));
    // "X-Run-Key: " is 11 characters long and the key 64. The key file holds the same text
    // followed by a newline.
    EXPECT_EQ(request.substr(key + 11, 64) + "\n", kept);
    // The dive's start token, asked for as it began.
    ASSERT_EQ(board.startsAsked().size(), 1u);
    // The space after the date closes the address, so the date is its last parameter.
    EXPECT_EQ(board.startsAsked()[0].rfind("POST /api/start?date=2027-01-04 ", 0), 0u);
    EXPECT_NE(request.find("\r\nX-Start-Token: t0k3n\r\n"), std::string::npos) << request;
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(stat(BoardClient::keyPathBeside(home + "highscore.log").c_str(), &info), 0);
    // The mask leaves the permission bits: the key file is readable and writable by its owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif
    // The thread rewrites the queue once the answer is in.
    const std::string queued = answer.queued ? s.game.lastRunFile() + "\n" : "";
    EXPECT_TRUE(passUntil(s, [&] { return queueOf(home) == queued; })) << queueOf(home);
}

// The listed reply names a day other than the one played, so its line says "on 2020-02-29" and not
// "today". A refusal is final and leaves the queue empty; a connection closed without an answer
// keeps the dive.
INSTANTIATE_TEST_SUITE_P(
    Replies, BoardAnswer,
    testing::Values(Answer{TinyBoard::Reply::Listed,
                           "The board: your dive is 2nd of 5 on 2020-02-29", false},
                    Answer{TinyBoard::Reply::Refused,
                           "The board refused the dive: The replay does not give the file's "
                           "figures.",
                           false},
                    Answer{TinyBoard::Reply::Hold,
                           "The board cannot be reached: it is sent at the next start", true}));

// No board listening: the dive waits beside the record and goes, unplayed,
// at the next start, when the board is back.
TEST(BoardQueue, ADiveTheBoardCouldNotTakeGoesAtTheNextStart) {
    const std::string home = freshHome();
    useBoard(home, TinyBoard::closedPort());
    // The file's text and name are needed after the first session is gone, so they live outside
    // its block.
    std::string sent;
    std::string name;
    {
        GameSession s(5, home + "highscore.log");
        s.game.sendDivesWith(BoardClient::maker());
        withAdditions(s);
        s.game.startDaily("2027-01-04");
        diveIntoFloor(s);
        sent = diveFile(s, home);
        name = s.game.lastRunFile();
        ASSERT_TRUE(passUntil(s, [&] { return !boardLine(s).empty(); }));
        EXPECT_EQ(boardLine(s), "The board cannot be reached: it is sent at the next start");
    }
    // The first session has ended here, so this is what the next start finds on disk.
    EXPECT_EQ(queueOf(home), name + "\n");
    TinyBoard board(TinyBoard::Reply::Listed);
    useBoard(home, board.port);
    // The same record path leads the new session to the old queue. No dive is begun in it, so the
    // one request below can come only from there.
    GameSession s(6, home + "highscore.log");
    s.game.sendDivesWith(BoardClient::maker());
    withAdditions(s);
    // The emptied queue is the sign that the answer came back, and the board records a request
    // before answering it, so requests() needs no wait of its own.
    ASSERT_TRUE(passUntil(s, [&] { return queueOf(home).empty(); }));
    const std::vector<std::string> requests = board.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("\r\n\r\n" + sent), std::string::npos);
    // Sent later: no token of a dive begun long ago.
    EXPECT_EQ(requests[0].find("X-Start-Token"), std::string::npos);
}

// Classic: no board client at all, so nothing is ever sent.
TEST(BoardQueue, ClassicSendsNothing) {
    const std::string home = freshHome();
    TinyBoard board(TinyBoard::Reply::Listed);
    useBoard(home, board.port);
    GameSession s(5, home + "highscore.log");
    s.game.sendDivesWith(BoardClient::maker());
    EXPECT_EQ(s.game.boardClient(), nullptr);
    s.game.startDaily("2027-01-04");
    diveIntoFloor(s);
    // Further passes after the crash give a stray request its chance before the lists are checked.
    s.passes(100);
    EXPECT_TRUE(board.requests().empty());
    EXPECT_TRUE(board.startsAsked().empty());
    EXPECT_EQ(boardLine(s), "");
}

// One settings line: the text after the equals sign, and the value that must be left once it is
// parsed.
struct Value {
    Setting setting;
    const char* line;
    const char* kept; // empty: refused, the default kept
};

class BoardSetting : public testing::TestWithParam<Value> {};

// board= takes an http or https address only, board.name= words; neither
// takes control characters or more than its bound.
TEST_P(BoardSetting, KeepsOnlyAUsableValue) {
    const Value value = GetParam();
    Settings settings;
    // Refusals are reported on stderr. The capture must begin before parse, and reading it back
    // also ends it.
    testing::internal::CaptureStderr();
    settings.parse(std::string(SettingsTable::row(value.setting).name) + "=" + value.line + "\n");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(settings.text(value.setting), value.kept);
    EXPECT_EQ(settings.isOn(value.setting), *value.kept != '\0');
    EXPECT_EQ(said.empty(), *value.kept != '\0' || *value.line == '\0') << said;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BoardSetting,
    testing::Values(Value{Setting::Board, "https://board.example.org", "https://board.example.org"},
                    Value{Setting::Board, "http://127.0.0.1:8019/", "http://127.0.0.1:8019/"},
                    Value{Setting::Board, "", ""}, Value{Setting::Board, "ftp://example.org", ""},
                    Value{Setting::Board, "file:///etc/passwd", ""},
                    Value{Setting::Board, "http://", ""}, Value{Setting::Board, "http:///x", ""},
                    Value{Setting::Board, "http://a b", ""},
                    Value{Setting::Board,
                          "http://a\x01"
                          "b",
                          ""},
                    Value{Setting::Board, "example.org", ""},
                    Value{Setting::BoardName, "Ada Lovelace", "Ada Lovelace"},
                    Value{Setting::BoardName, "tab\there", ""},
                    Value{Setting::BoardName, "a name far longer than the board keeps", ""}));

// An answer's fields, as flat JSON gives them; markup and controls are text.
TEST(BoardAnswers, FieldsAreReadPlainly) {
    const std::string json = "{\"rank\": 12, \"total\":40,\"error\":\"a \\\"b\\\"\\n<i>\"}";
    EXPECT_EQ(BoardClient::field(json, "rank"), "12");
    EXPECT_EQ(BoardClient::field(json, "total"), "40");
    // Escaped quotes come back as plain ones, the escaped newline becomes a space, and the tag
    // stays as ordinary characters.
    EXPECT_EQ(BoardClient::field(json, "error"), "a \"b\" <i>");
    // A missing field is nullopt, which a caller can tell from a field that is there but empty.
    EXPECT_EQ(BoardClient::field(json, "id"), std::nullopt);
    bool keep = false;
    // A 503 counts as the board being away, although its body has an error field like a refusal's:
    // keep turns true and the dive stays for later.
    EXPECT_EQ(BoardClient::lineFor({503, "{\"error\":\"busy\"}", ""}, keep).line,
              "The board cannot be reached: it is sent at the next start");
    EXPECT_TRUE(keep);
    // keep is still true from the call above, so the check after this one shows that lineFor also
    // clears it. 11 and 13 take "th" where 1 takes "st"; with no date in the answer the line says
    // "today".
    EXPECT_EQ(BoardClient::lineFor({201, "{\"rank\":11,\"total\":13}", ""}, keep).line,
              "The board: your dive is 11th of 13 today");
    EXPECT_FALSE(keep);
    // A dive kept from another day, and an answer that is no board's.
    EXPECT_EQ(
        BoardClient::lineFor({201, "{\"rank\":1,\"total\":2,\"date\":\"2020-02-29\"}", ""}, keep)
            .line,
        "The board: your dive is 1st of 2 on 2020-02-29");
    // A reply that is not the board's JSON gets its own line, and the dive is not kept for another
    // try.
    EXPECT_EQ(BoardClient::lineFor({200, "<html>", ""}, keep).line,
              "The board gave an answer the game does not understand");
    EXPECT_FALSE(keep);
}
