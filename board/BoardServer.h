#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "BoardOptions.h"
#include "PageFiles.h"
#include "PlayerName.h"
#include "RateLimit.h"
#include "ReplayPool.h"
#include "RunStore.h"
#include "StartToken.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The board's HTTP service (docs/BOARD.md): the API under /api/ and the
// page's files beside it, on one origin. Submissions are replayed by the
// pool; a request waits for its replay only while the pool has room, so
// the threads left always serve the reads.
class BoardServer {
  public:
    // The largest run file a board takes (an hour of play is about 400 kB).
    static constexpr std::size_t maxBodyBytes = 1024 * 1024;

    BoardServer(const BoardOptions& options, std::unique_ptr<RunStore> store,
                std::unique_ptr<ReplayPool> pool, PlayerName names, std::string secret);
    ~BoardServer();
    // Binds (port 0: any), says where, serves until stop(); false with why
    // when it cannot bind.
    bool run(std::string& why);
    void stop();

  private:
    void routes();
    std::string clientAddress(const httplib::Request& req) const;
    bool limited(RateLimit& limit, const httplib::Request& req, httplib::Response& res);
    void board(const httplib::Request& req, httplib::Response& res);
    void start(const httplib::Request& req, httplib::Response& res);
    void submit(const httplib::Request& req, httplib::Response& res);
    void runFile(const httplib::Request& req, httplib::Response& res);
    void removeRun(const httplib::Request& req, httplib::Response& res);
    void dailyBoard(const httplib::Request& req, httplib::Response& res);
    void page(const httplib::Request& req, httplib::Response& res);
    static std::string today();
    static void widenBacklog(int port);

    BoardOptions options;
    std::unique_ptr<RunStore> store;
    std::unique_ptr<ReplayPool> pool;
    PlayerName names;
    StartToken tokens;
    RateLimit posts, reads;
    std::unique_ptr<PageFiles> pages;
    std::unique_ptr<httplib::Server> server;
};
