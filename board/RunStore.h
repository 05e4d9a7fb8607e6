#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SqlDatabase.h"

// The listed runs, in SQLite (a file in the data folder) or PostgreSQL
// (several servers sharing it): one table, the same queries for both.
// A board is a date's runs, best first: points, then distance, then the
// shorter time, then the earlier listing; a rank is one more than the
// count of better runs.
class RunStore {
  public:
    struct Entry {
        std::string id, date, name;
        int points = 0, distance = 0, timeMs = 0;
        bool live = false;
        long long rank = 0;
    };
    struct NewRun {
        std::string id, date, name;
        int points = 0, distance = 0, timeMs = 0;
        bool live = false;
        std::string keyHash; // empty: none
        long long listedAt = 0;
        std::string file;
    };
    enum class Removal { removed, wrongKey, unknown, failed };

    // store: "" or "sqlite" (DIR/board.sqlite), a path ending .sqlite, or a
    // postgresql:// (postgres://) URL. Null with why on a fault.
    static std::unique_ptr<RunStore> open(const std::string& store, const std::string& dataDir,
                                          std::string& why, int connections = 8);

    // The run listed (or, with duplicate, the same run listed before) and
    // its place; none on a fault.
    std::optional<Entry> insert(const NewRun& run, bool& duplicate, long long& total,
                                std::string& why);
    bool board(const std::string& date, int top, std::vector<Entry>& out, long long& total,
               std::string& why);
    std::optional<Entry> entry(const std::string& id, std::string& why);
    std::optional<std::string> file(const std::string& id, std::string& why);
    Removal remove(const std::string& id, const std::string& keyHash, std::string& why);
    // The operator's: shown as "Anonymous" from now on; removed outright.
    bool hide(const std::string& id, std::string& why);
    bool removeRun(const std::string& id, std::string& why);
    long long count(std::string& why);
    const char* kind() const { return kindName; }

  private:
    class Lease;
    RunStore() = default;
    bool query(const std::string& sql, const std::vector<SqlDatabase::Value>& params,
               std::vector<SqlDatabase::Row>& rows, long long& changed, std::string& why);
    std::optional<Entry> entryOf(const SqlDatabase::Row& row, bool withRank, std::string& why);
    std::mutex lock;
    std::condition_variable freed;
    std::vector<std::unique_ptr<SqlDatabase>> idle;
    const char* kindName = "sqlite";
};
