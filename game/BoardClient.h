#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "IBoardClient.h"
#include "IBoardSender.h"

// Sends finished daily dives to a board (board= in settings.ini), on a thread
// of its own: the game hands it a run file's name and, on a later pass, takes
// the line to show (the rank, or why not). Dives the board could not take
// for now (unreachable, busy) stay queued in a file beside the record and go
// at the next start. The run key (X-Run-Key, which lets the player remove
// their runs) is made once from the system's random source and kept beside
// the record, readable by the player only.
class BoardClient : public IBoardClient {
  public:
    // board: the board's address (http or https); name: the player's (may
    // be empty: Anonymous); record: the record's path (runs/ and the
    // queue beside it). Starts the thread, which first sends what is queued.
    BoardClient(std::unique_ptr<IBoardSender> sender, std::string board, std::string name,
                const std::string& record);
    ~BoardClient() override;
    BoardClient(const BoardClient&) = delete;
    BoardClient& operator=(const BoardClient&) = delete;

    // A daily dive's run file (its name in runs/), to send. Never waits on
    // the network: queued for the thread.
    void send(const std::string& runName) override;
    // Asks the board for a start token; the dives handed in after it carry it.
    void began(const std::string& date) override;
    // The newest line to show, once; none when nothing new came.
    std::optional<Said> takeSaid() override;
    // The desktop's: libcurl's requests; none (said once on stderr) in a
    // build without it.
    static Maker maker();

    static std::string queuePathBeside(const std::string& record);
    static std::string keyPathBeside(const std::string& record);
    // 64 hex digits, made once and kept at path (0600); empty when it
    // can be neither read nor made.
    static std::string runKey(const std::string& path);
    // The queued names, one a line; unusable lines are dropped.
    static std::vector<std::string> readQueue(const std::string& path);
    // The line for an answer to a run sent.
    static Said lineFor(const IBoardSender::Reply& reply, bool& keep);
    // A string or number field of a flat JSON object; none when absent.
    static std::optional<std::string> field(const std::string& json, const std::string& key);

  private:
    void work();
    bool sendOne(const std::string& runName);
    void askToken(const std::string& date);
    void writeQueue(const std::vector<std::string>& names);
    void tell(Said said);

    std::unique_ptr<IBoardSender> sender;
    std::string board;
    std::string name;
    std::string runsFolder;
    std::string queuePath;
    std::string keyPath;

    std::mutex guard;
    std::condition_variable wake;
    // In the order they came: a dive begun (start) or a run file to send.
    struct Job {
        bool start = false;
        std::string value;
    };
    std::vector<Job> incoming;
    std::optional<Said> said;
    // The thread's own: the newest start token, and each dive's.
    std::string token;
    std::vector<std::pair<std::string, std::string>> tokens;
    std::atomic<bool> stop{false};
    std::thread worker;
};
