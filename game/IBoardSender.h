#pragma once
#include <atomic>
#include <string>
#include <utility>
#include <vector>

// One HTTP request to a board, made on the board client's own thread (never
// the game loop's), bounded in time. Tests hand in a fake.
class IBoardSender {
  public:
    struct Request {
        std::string method;
        std::string url;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    struct Reply {
        // 0: no answer (refused, unreachable, timed out, stopped).
        int status = 0;
        std::string body;
        // Why there was no answer, for the log.
        std::string failure;
    };

    virtual ~IBoardSender() = default;
    // Gives up soon after stop turns true (the game is ending).
    virtual Reply send(const Request& request, const std::atomic<bool>& stop) = 0;
};
