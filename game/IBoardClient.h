#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the game asks of a board client: a finished daily dive to send, and
// later the line to show for it. Neither call waits on the network.
class IBoardClient {
  public:
    struct Said {
        std::string line; // for the game-over panel
        bool listed = false;
    };
    // Makes a client for board (an address), the player's name and the
    // record's path; none when this build cannot send (said once).
    using Maker = std::function<std::unique_ptr<IBoardClient>(
        const std::string& board, const std::string& name, const std::string& record)>;

    virtual ~IBoardClient() = default;
    // A daily dive's run file, by its name in runs/.
    virtual void send(const std::string& runName) = 0;
    // A daily dive of date began (for the board's start token).
    virtual void began(const std::string& date) = 0;
    // The newest line to show, once; none when nothing new came.
    virtual std::optional<Said> takeSaid() = 0;
};
