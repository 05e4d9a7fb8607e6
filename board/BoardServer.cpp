/*
 * Serves the board over HTTP: start tokens, submitted runs, daily rankings, run files and, when
 * asked, the page's own files. The constructor wires the handlers in routes(), run() binds and
 * then blocks while serving, and stop() ends it. Handlers run on the server's worker threads and
 * share the store, the replay pool, the tokens and two rate limits, one for reads and one for
 * submissions and removals. A submitted run goes through cheap checks first, then a lookup of runs
 * already listed, then a replay in the pool, and is stored only when the replay gives the same
 * figures.
 */
#include "BoardServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "DailyDive.h"
#include "Digest.h"
#include "Json.h"
#include "RunCheck.h"

namespace {
const char* const jsonType = "application/json; charset=utf-8";

// Common end of the JSON answers. no-store keeps ranks that change, and start tokens, out of
// caches. Headers set beforehand, such as Retry-After, stay on the response.
void answer(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(body, jsonType);
}

void refuse(httplib::Response& res, int status, const std::string& sentence) {
    answer(res, status, Json::error(sentence));
}

// Formats whole milliseconds as seconds without going through floating point: 83456 gives "83.456"
// and 5 gives "0.005". Expects zero or more. The result goes into the JSON unquoted, as a number.
std::string seconds(int ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d", ms / 1000, ms % 1000);
    return text;
}

std::string entryJson(const RunStore::Entry& e) {
    return "{\"id\":" + Json::quote(e.id) + ",\"rank\":" + std::to_string(e.rank) +
           ",\"name\":" + Json::quote(e.name) + ",\"points\":" + std::to_string(e.points) +
           ",\"distance\":" + std::to_string(e.distance) + ",\"time\":" + seconds(e.timeMs) +
           ",\"live\":" + (e.live ? "true" : "false") + "}";
}

// Both length bounds are inclusive: run keys are tested with 32 to 64, run ids with 16 and 16.
bool hexOf(const std::string& text, std::size_t low, std::size_t high) {
    if (text.size() < low || text.size() > high)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The cast to unsigned char matters: tolower is undefined for the negative values a plain char can
// hold.
std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Used both when a run is listed and when its removal is asked, so the two must hash alike.
// Lowering makes the key's letter case irrelevant. Changing the prefix would make the keys of runs
// already stored stop matching.
std::string keyHashOf(const std::string& key) {
    return Digest::sha256("fathomdrift-board run key\n" + lowered(key));
}
} // namespace

// The last limiter argument is kept at 1 or more even for a rate of 0 or 0.5; with the default
// options it is 6 for posts and 40 for reads. routes() reads the pool's limits and fills the
// server, so it runs once the members exist. Its handlers capture this, so the object has to stay
// at one address while it serves.
BoardServer::BoardServer(const BoardOptions& opts, std::unique_ptr<RunStore> runs,
                         std::unique_ptr<ReplayPool> replays, PlayerName playerNames,
                         std::string secret)
    : options(opts), store(std::move(runs)), pool(std::move(replays)),
      names(std::move(playerNames)), tokens(std::move(secret)),
      posts(opts.postsPerMinute, std::chrono::minutes(1), std::max(1.0, opts.postsPerMinute)),
      reads(opts.readsPerSecond, std::chrono::seconds(1), std::max(1.0, opts.readsPerSecond * 2)),
      server(std::make_unique<httplib::Server>()) {
    // Without a pages folder the pointer stays null, and page() answers 404.
    if (!options.pages.empty())
        pages = std::make_unique<PageFiles>(options.pages);
    routes();
}

BoardServer::~BoardServer() = default;

std::string BoardServer::today() {
    return DailyDive::dateAt(std::time(nullptr));
}

// The header's last entry is cut out and trimmed: "a, b" gives "b". A blank last entry falls back
// to the connection's own address. The result is what the rate limits count by.
std::string BoardServer::clientAddress(const httplib::Request& req) const {
    // Only the proxy named may say whose request it passes on; then the
    // address it added last (what came before is the client's own word).
    if (!options.trustProxy.empty() && req.remote_addr == options.trustProxy &&
        req.has_header("X-Forwarded-For")) {
        std::string forwarded = req.get_header_value("X-Forwarded-For");
        const auto comma = forwarded.rfind(',');
        if (comma != std::string::npos)
            forwarded = forwarded.substr(comma + 1);
        const auto first = forwarded.find_first_not_of(" \t");
        const auto last = forwarded.find_last_not_of(" \t");
        if (first != std::string::npos)
            return forwarded.substr(first, last - first + 1);
    }
    return req.remote_addr;
}

// True means the 429 answer is already written and the handler must return at once.
bool BoardServer::limited(RateLimit& limit, const httplib::Request& req, httplib::Response& res) {
    int retry = 1;
    if (limit.allow(clientAddress(req), retry))
        return false;
    res.set_header("Retry-After", std::to_string(retry));
    refuse(res, 429,
           "Too many requests from your address; try again in " + std::to_string(retry) + " s.");
    return true;
}

// httplib takes the first pattern that matches, in the order of registration, so the catch-all for
// /api/ follows the real API routes and the one for pages comes last. A new API route has to go
// above them.
void BoardServer::routes() {
    httplib::Server& s = *server;
    s.set_payload_max_length(maxBodyBytes);
    // An answer's head and body go at once, not 40 ms apart (Nagle's wait
    // for the client's delayed acknowledgement).
    s.set_tcp_nodelay(true);
    // A client that stalls while sending or receiving gives its thread back after ten seconds.
    s.set_read_timeout(10, 0);
    s.set_write_timeout(10, 0);
    // Each open connection holds a thread while it lives: a connection is
    // given back after this many requests, so waiting ones get their turn.
    s.set_keep_alive_max_count(100);
    // A submission keeps its thread while it waits for its replay, so there is one for each run
    // the pool can be replaying or queueing, and 256 more for readers. With 4 workers and a queue
    // of 32 that makes 292.
    const int threads =
        options.threads > 0 ? options.threads : pool->limits().workers + pool->limits().queue + 256;
    // Called when listening starts, after routes() has returned, hence the capture by value. The
    // server takes ownership of the pool returned.
    s.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(threads));
    };
    // Runs for error statuses, including those httplib sets itself. An answer that already has a
    // body is left as it is, or the handlers' own sentences would be replaced. Outside /api/ only
    // a 413 gets a JSON body; a missing page keeps its bare status.
    s.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty())
            return;
        std::string sentence = "The board cannot answer that.";
        if (res.status == 413)
            sentence = "The run file is larger than the board takes (" +
                       std::to_string(maxBodyBytes / 1024) + " kB).";
        else if (res.status == 404)
            sentence = "Nothing is here.";
        else if (res.status == 400)
            sentence = "The request is not one the board understands.";
        if (req.path.rfind("/api/", 0) == 0 || res.status == 413)
            refuse(res, res.status, sentence);
    });
    s.Get("/api/board",
          [this](const httplib::Request& req, httplib::Response& res) { board(req, res); });
    s.Post("/api/start",
           [this](const httplib::Request& req, httplib::Response& res) { start(req, res); });
    s.Post("/api/runs",
           [this](const httplib::Request& req, httplib::Response& res) { submit(req, res); });
    // The pattern fixes only the shape of the date: 2024-99-99 gets through and is left to
    // validDate in the handler.
    s.Get("/api/boards/daily/([0-9]{4}-[0-9]{2}-[0-9]{2})",
          [this](const httplib::Request& req, httplib::Response& res) { dailyBoard(req, res); });
    s.Get("/api/runs/([0-9a-f]{16})",
          [this](const httplib::Request& req, httplib::Response& res) { runFile(req, res); });
    s.Delete("/api/runs/([0-9a-f]{16})",
             [this](const httplib::Request& req, httplib::Response& res) { removeRun(req, res); });
    s.Get("/api/.*", [](const httplib::Request&, httplib::Response& res) {
        refuse(res, 404, "Nothing is here.");
    });
    s.Get("/.*", [this](const httplib::Request& req, httplib::Response& res) { page(req, res); });
}

// Touches neither store nor pool, so it answers even when they are in trouble.
void BoardServer::board(const httplib::Request& req, httplib::Response& res) {
    if (limited(reads, req, res))
        return;
    answer(res, 200,
           "{\"board\":\"fathomdrift\",\"api\":1,\"today\":\"" + today() +
               "\",\"rules\":" + std::to_string(RunFile::rulesVersion) + "}");
}

void BoardServer::start(const httplib::Request& req, httplib::Response& res) {
    if (limited(reads, req, res))
        return;
    const std::string date = req.get_param_value("date");
    // Has to come before the comparisons below: they compare text, which orders days correctly
    // only for well-formed YYYY-MM-DD.
    if (!RunFile::validDate(date)) {
        refuse(res, 400, "The date is not a date YYYY-MM-DD.");
        return;
    }
    const std::string now = today();
    // Yesterday, today or tomorrow in UTC: wherever the player is.
    if (date > RunCheck::nextDay(now) || RunCheck::nextDay(RunCheck::nextDay(date)) < now) {
        refuse(res, 422, "The board gives start tokens for today's dive only.");
        return;
    }
    answer(res, 200, "{\"token\":" + Json::quote(tokens.issue(date, std::time(nullptr))) + "}");
}

// The steps are ordered by cost, and the replay, the dearest, comes last before the store is
// written. Each refusal writes its answer and returns, so nothing is stored unless every step has
// passed.
void BoardServer::submit(const httplib::Request& req, httplib::Response& res) {
    if (limited(posts, req, res))
        return;
    if (req.body.size() > maxBodyBytes) {
        refuse(res, 413,
               "The run file is larger than the board takes (" +
                   std::to_string(maxBodyBytes / 1024) + " kB).");
        return;
    }
    if (req.body.empty()) {
        refuse(res, 400, "The request holds no run file.");
        return;
    }
    std::string key;
    // The key is optional, but a malformed one is refused instead of ignored; otherwise the player
    // would believe the run could later be removed with it.
    if (req.has_header("X-Run-Key")) {
        key = req.get_header_value("X-Run-Key");
        if (!hexOf(key, 32, 64)) {
            refuse(res, 400, "The X-Run-Key header is not 32 to 64 hex digits.");
            return;
        }
    }
    // Examines the file without replaying it; a status other than zero is the HTTP status to
    // refuse with. The figures it yields are still only the file's claims until the replay agrees.
    RunCheck::Result checked = RunCheck::check(req.body, today());
    if (checked.status) {
        refuse(res, checked.status, checked.why);
        return;
    }
    const RunFile& f = checked.file;
    // The id comes from the run's identity, not from a counter, so sending the same run again
    // finds the same entry. Its 16 characters are the length the /api/runs/ routes expect.
    const std::string id = checked.identity.substr(0, 16);
    const std::string name = names.clean(req.get_param_value("name"));
    // A missing or unaccepted token does not refuse the run; it is only listed as not live. The
    // duration is passed in seconds: 83456 ms becomes 83.456.
    const bool live = req.has_header("X-Start-Token") &&
                      tokens.live(req.get_header_value("X-Start-Token"), f.date,
                                  checked.timeMs / 1000.0, std::time(nullptr));
    // Shared by the new and the already listed case, so both answers have the same fields; a
    // duplicate adds one flag.
    auto respond = [&](int status, const RunStore::Entry& e, long long total, bool duplicate) {
        answer(res, status,
               "{\"id\":" + Json::quote(e.id) + ",\"date\":" + Json::quote(e.date) +
                   ",\"rank\":" + std::to_string(e.rank) + ",\"total\":" + std::to_string(total) +
                   ",\"name\":" + Json::quote(e.name) + ",\"points\":" + std::to_string(e.points) +
                   ",\"distance\":" + std::to_string(e.distance) +
                   ",\"time\":" + seconds(e.timeMs) + ",\"live\":" + (e.live ? "true" : "false") +
                   (duplicate ? ",\"duplicate\":true}" : "}"));
    };
    std::string why;
    // Listed already, with the same figures: no replay needed (a file of
    // the same passes claiming others is replayed, and refused).
    auto known = store->entry(id, why);
    if (known && known->points == f.points && known->distance == f.distance &&
        known->timeMs == checked.timeMs) {
        // The board is asked only for its total, and the row it may return is dropped. The answer
        // shows the stored entry, so a different name sent with the same run changes nothing.
        std::vector<RunStore::Entry> none;
        long long total = 0;
        store->board(known->date, 1, none, total, why);
        respond(200, *known, total, true);
        return;
    }
    // An empty result means the pool did not take the run, and the client is told to come back
    // instead of waiting.
    auto future = pool->submit(req.body);
    if (!future) {
        res.set_header("Retry-After", "10");
        refuse(res, 503, "The board is replaying too many runs; try again in a moment.");
        return;
    }
    // Time for the runs ahead to finish: the queue takes queue / workers rounds of at most
    // wallSeconds, and two more rounds cover the replays under way and this one. With 60 s, 4
    // workers and a queue of 32 that is 60 * (2 + 8) = 600 s. The max keeps the division from
    // being by zero.
    const auto bound =
        std::chrono::seconds(static_cast<long long>(pool->limits().wallSeconds) *
                             (2 + pool->limits().queue / std::max(1, pool->limits().workers)));
    // A run given up on here is not listed even if its replay later agrees, because only this
    // request would have stored it.
    if (future->wait_for(bound) != std::future_status::ready) {
        res.set_header("Retry-After", "30");
        refuse(res, 503, "The board is replaying too many runs; try again in a moment.");
        return;
    }
    const ReplayPool::Outcome outcome = future->get();
    // Only "same" leaves the switch; the other kinds answer and return. A kind added without a
    // case here would drop through and be listed.
    switch (outcome.kind) {
    case ReplayPool::Outcome::same:
        break;
    case ReplayPool::Outcome::differs:
        refuse(res, 422,
               "The replay does not give the file's figures: the run was altered, or is not this "
               "game's.");
        return;
    case ReplayPool::Outcome::unreadable:
        refuse(res, 400, "This is not a run file the board can replay.");
        return;
    case ReplayPool::Outcome::timedOut:
        refuse(res, 422,
               "The run took longer than " + std::to_string(pool->limits().wallSeconds) +
                   " s to replay; the board does not rank it.");
        return;
    case ReplayPool::Outcome::crashed:
        refuse(res, 422, "The replay of this run failed; the board does not rank it.");
        return;
    // The board's own trouble and not the run's, hence a 503 with a line in the log, where the
    // cases above blame the file with a 4xx.
    case ReplayPool::Outcome::failed:
        std::fprintf(stderr, "fathomdrift-board: cannot replay: %s\n", outcome.output.c_str());
        res.set_header("Retry-After", "60");
        refuse(res, 503, "The board cannot replay runs at the moment.");
        return;
    }
    RunStore::NewRun run;
    run.id = id;
    run.date = f.date;
    run.name = name;
    run.points = f.points;
    run.distance = f.distance;
    run.timeMs = checked.timeMs;
    run.live = live;
    // The store is given the hash and not the key itself.
    run.keyHash = key.empty() ? "" : keyHashOf(key);
    run.listedAt = static_cast<long long>(std::time(nullptr));
    run.file = req.body;
    bool duplicate = false;
    long long total = 0;
    // Two requests with the same run can both pass the earlier lookup and both be replayed. The
    // insert then settles it through duplicate, which turns the 201 into a 200 and skips the log
    // line.
    auto listed = store->insert(run, duplicate, total, why);
    if (!listed) {
        std::fprintf(stderr, "fathomdrift-board: the store failed: %s\n", why.c_str());
        res.set_header("Retry-After", "30");
        refuse(res, 503, "The board cannot keep runs at the moment.");
        return;
    }
    if (!duplicate)
        std::fprintf(stderr, "fathomdrift-board: listed %s on %s: %d points, %d m\n", id.c_str(),
                     f.date.c_str(), f.points, f.distance);
    respond(duplicate ? 200 : 201, *listed, total, duplicate);
}

void BoardServer::dailyBoard(const httplib::Request& req, httplib::Response& res) {
    if (limited(reads, req, res))
        return;
    const std::string date = req.matches[1];
    if (!RunFile::validDate(date)) {
        refuse(res, 400, "The date is not a date YYYY-MM-DD.");
        return;
    }
    int top = 20;
    if (req.has_param("top")) {
        const std::string t = req.get_param_value("top");
        // The order of the tests matters: at most three characters, all digits, before stoi, so it
        // can neither throw nor overflow. "007" is taken as 7, while "000" and "250" are refused.
        if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(t) < 1 || std::stoi(t) > 100) {
            refuse(res, 400, "top is a number from 1 to 100.");
            return;
        }
        top = std::stoi(t);
    }
    std::vector<RunStore::Entry> entries;
    long long total = 0;
    std::string why;
    if (!store->board(date, top, entries, total, why)) {
        std::fprintf(stderr, "fathomdrift-board: the store failed: %s\n", why.c_str());
        res.set_header("Retry-After", "10");
        refuse(res, 503, "The board cannot read its runs at the moment.");
        return;
    }
    // The date goes in unescaped, which holds because it has passed both the route's pattern and
    // validDate.
    std::string body =
        "{\"date\":\"" + date + "\",\"total\":" + std::to_string(total) + ",\"runs\":[";
    for (std::size_t i = 0; i < entries.size(); ++i)
        body += (i ? "," : "") + entryJson(entries[i]);
    body += "],\"mine\":";
    std::optional<RunStore::Entry> mine;
    // The caller's own run is looked up by id, so it can be shown with its rank even when it lies
    // below the top entries. An id of the wrong form, or a run of another day, gives null and not
    // an error.
    const std::string mineId = lowered(req.get_param_value("mine"));
    if (hexOf(mineId, 16, 16))
        mine = store->entry(mineId, why);
    body += mine && mine->date == date ? entryJson(*mine) : "null";
    answer(res, 200, body + "}");
}

void BoardServer::runFile(const httplib::Request& req, httplib::Response& res) {
    if (limited(reads, req, res))
        return;
    std::string why;
    auto file = store->file(req.matches[1], why);
    if (!file) {
        refuse(res, 404, "No such run is listed.");
        return;
    }
    // no-cache lets a client keep the file but makes it ask again before using it, so a removed
    // run does not go on being served from a cache.
    res.set_header("Cache-Control", "no-cache");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(*file, "text/plain; charset=us-ascii");
}

// Draws on the same limit as submit(), so an address that has used up its submissions must also
// wait to remove a run.
void BoardServer::removeRun(const httplib::Request& req, httplib::Response& res) {
    if (limited(posts, req, res))
        return;
    const std::string key = req.get_header_value("X-Run-Key");
    std::string why;
    switch (store->remove(req.matches[1], hexOf(key, 32, 64) ? keyHashOf(key) : "", why)) {
    // A 204 has no body, so the status and header are set here and not through answer().
    case RunStore::Removal::removed:
        res.status = 204;
        res.set_header("Cache-Control", "no-store");
        return;
    case RunStore::Removal::wrongKey:
        refuse(res, 403, "The key is not that run's.");
        return;
    case RunStore::Removal::unknown:
        refuse(res, 404, "No such run is listed.");
        return;
    case RunStore::Removal::failed:
        std::fprintf(stderr, "fathomdrift-board: the store failed: %s\n", why.c_str());
        res.set_header("Retry-After", "10");
        refuse(res, 503, "The board cannot remove runs at the moment.");
        return;
    }
}

void BoardServer::page(const httplib::Request& req, httplib::Response& res) {
    if (!pages) {
        res.status = 404;
        return;
    }
    // The route guarantees a leading slash, so "/app.js" gives "app.js" and "/" gives an empty
    // name.
    std::string name = req.path.substr(1);
    auto a = pages->get(name, req.get_header_value("If-None-Match"),
                        req.get_header_value("If-Modified-Since"),
                        req.get_header_value("Accept-Encoding"));
    res.status = a.status;
    for (const auto& [key, value] : a.headers)
        res.set_header(key, value);
    // Other statuses, such as a 304, go out with their headers only. The headers map is read with
    // [], which is why the answer is not const.
    if (a.status == 200) {
        const auto type = a.headers.count("Content-Type") ? a.headers["Content-Type"]
                                                          : "application/octet-stream";
        res.set_content(a.body, type.c_str());
    }
}

// The order counts: the port is bound first, so that its number is known and its socket can be
// found by widenBacklog(), then announced, and only then served.
bool BoardServer::run(std::string& why) {
    int port = options.port;
    // With port 0 the system chooses, and the number it gives is used from here on in place of
    // options.port.
    if (port == 0) {
        port = server->bind_to_any_port(options.host);
        if (port <= 0) {
            why = "cannot listen on " + options.host;
            return false;
        }
    } else if (!server->bind_to_port(options.host, port)) {
        why = "cannot listen on " + options.host + ":" + std::to_string(port);
        return false;
    }
    widenBacklog(port);
    // An IPv6 address needs brackets in a URL, or its colons would run into the port's.
    const std::string shown =
        options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    std::printf(
        "fathomdrift-board: serving http://%s:%d/ (store: %s, %d replay workers, queue %d)\n",
        shown.c_str(), port, store->kind(), pool->limits().workers, pool->limits().queue);
    std::fflush(stdout);
    // Written under another name and then renamed, so a program waiting for the file never reads
    // it half written. The unnamed stream closes at the end of its statement, before the rename.
    if (!options.portFile.empty()) {
        const std::string made = options.portFile + ".new";
        std::ofstream(made) << port << "\n";
        std::rename(made.c_str(), options.portFile.c_str());
    }
    // Blocks until stop() is called; false means that serving ended through an error.
    if (!server->listen_after_bind()) {
        why = "the server stopped listening";
        return false;
    }
    return true;
}

// cpp-httplib listens with a backlog of 5: a burst of clients connecting
// at once (a class opening the page) then waits a second or more for the
// SYN to be sent again, or is reset. Listening again on the same socket
// widens its backlog (Linux keeps the socket and its connections).
void BoardServer::widenBacklog(int port) {
    // The socket is looked for among the process's descriptors, starting after the three standard
    // streams. Closed descriptors, files and connected sockets fail the first test and are passed
    // over.
    for (int fd = 3; fd < 1024; ++fd) {
        int listening = 0;
        socklen_t size = sizeof listening;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening)
            continue;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            continue;
        // Stays -1 for other address families, which equals no port. The port is stored in network
        // byte order, so it is converted before comparing.
        int bound = -1;
        if (address.ss_family == AF_INET)
            bound = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        else if (address.ss_family == AF_INET6)
            bound = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
        // The kernel may cap the 1024 at its own limit. A failure is ignored: the socket then
        // keeps the backlog it had.
        if (bound == port)
            listen(fd, 1024);
    }
}

// Makes the blocked run() return true. As run() holds its own thread, the call has to come from
// another one.
void BoardServer::stop() {
    server->stop();
}
