/*
 * Keeps the runs table and answers for boards, places and files, over a small pool of database
 * connections. open() picks the database from the store text, makes the table and fills the pool.
 * The other methods go through query(), which borrows a connection for one statement and gives it
 * back, so a method of several statements is not one transaction. Rows become entries in
 * entryOf(), which also covers hidden names and can work out the rank.
 */
#include "RunStore.h"

#include "PlayerName.h"
#include "PostgresDatabase.h"
#include "SqliteDatabase.h"

using Value = SqlDatabase::Value;

namespace {
// entryOf() reads these by position, 0 to 8, so a change of order here must be made there too.
const char* const columns = "id, date, name, hidden, points, distance, time_ms, live, seq";

// serial is the column type the database uses for a number it hands out itself; seq then settles
// ties in favour of the earlier listing. The UNIQUE on id is what insert() relies on to notice a
// run listed before, and the index follows the sort order of board().
std::string schema(const std::string& serial) {
    return "CREATE TABLE IF NOT EXISTS runs ("
           " seq " +
           serial +
           ","
           " id TEXT NOT NULL UNIQUE,"
           " date TEXT NOT NULL,"
           " name TEXT NOT NULL,"
           " hidden INTEGER NOT NULL DEFAULT 0,"
           " points INTEGER NOT NULL,"
           " distance INTEGER NOT NULL,"
           " time_ms INTEGER NOT NULL,"
           " live INTEGER NOT NULL,"
           " key_hash TEXT,"
           " listed_at BIGINT NOT NULL,"
           " file TEXT NOT NULL);"
           "CREATE INDEX IF NOT EXISTS runs_board ON runs (date, points DESC, distance DESC, "
           "time_ms, seq);";
}

// rfind with position 0 can match only at the start, which makes it a prefix test.
bool isPostgres(const std::string& store) {
    return store.rfind("postgresql://", 0) == 0 || store.rfind("postgres://", 0) == 0;
}
} // namespace

// A connection borrowed from the pool for one call.
class RunStore::Lease {
  public:
    // Waits, with no time limit, until a connection is idle, then takes it out of the pool so that
    // no other thread can use it.
    explicit Lease(RunStore& store) : store(store) {
        std::unique_lock<std::mutex> held(store.lock);
        store.freed.wait(held, [&] { return !store.idle.empty(); });
        db = std::move(store.idle.back());
        store.idle.pop_back();
    }
    ~Lease() {
        {
            std::lock_guard<std::mutex> held(store.lock);
            store.idle.push_back(std::move(db));
        }
        // Told after the lock is released, so the woken thread need not wait for it again. One
        // connection came back, so one waiter is enough.
        store.freed.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SqlDatabase* operator->() { return db.get(); }

  private:
    RunStore& store;
    std::unique_ptr<SqlDatabase> db;
};

std::unique_ptr<RunStore> RunStore::open(const std::string& store, const std::string& dataDir,
                                         std::string& why, int connections) {
    std::unique_ptr<RunStore> made(new RunStore());
    const bool pg = isPostgres(store);
    std::string path;
    if (!pg) {
        // A path must be longer than the 7 characters of ".sqlite": runs.sqlite is taken, the bare
        // ending is refused.
        if (!store.empty() && store != "sqlite" && store.size() > 7 &&
            store.substr(store.size() - 7) == ".sqlite")
            path = store;
        else if (store.empty() || store == "sqlite")
            path = dataDir + "/board.sqlite";
        else {
            why = "--store " + store + " is neither sqlite, a FILE.sqlite nor a postgresql:// URL";
            return nullptr;
        }
    }
    made->kindName = pg ? "postgresql" : "sqlite";
    // At least one connection, whatever was asked for: with an empty pool every Lease would wait
    // forever.
    for (int i = 0; i < std::max(1, connections); ++i) {
        std::unique_ptr<SqlDatabase> db;
        if (pg)
            db = PostgresDatabase::open(store, why);
        else
            db = SqliteDatabase::open(path, why);
        if (!db)
            return nullptr;
        // Only the first connection makes the table; the rest open the same store and find it
        // there.
        if (i == 0 && !db->script(schema(db->serialType()), why)) {
            // Another server made it at the same moment: once more.
            if (!db->script(schema(db->serialType()), why))
                return nullptr;
        }
        made->idle.push_back(std::move(db));
    }
    return made;
}

bool RunStore::query(const std::string& sql, const std::vector<Value>& params,
                     std::vector<SqlDatabase::Row>& rows, long long& changed, std::string& why) {
    // Held for this one statement. A caller that kept a Lease while calling query() could wait
    // forever for its own connection, at once with a pool of one.
    Lease db(*this);
    return db->query(sql, params, rows, changed, why);
}

std::optional<RunStore::Entry> RunStore::entryOf(const SqlDatabase::Row& row, bool withRank,
                                                 std::string& why) {
    Entry e;
    e.id = row[0].value_or("");
    e.date = row[1].value_or("");
    // Hiding leaves the name in the table; it is replaced here, on the way out.
    e.name = row[3].value_or("0") == "0" ? row[2].value_or("") : PlayerName::anonymous;
    e.points = std::stoi(row[4].value_or("0"));
    e.distance = std::stoi(row[5].value_or("0"));
    e.timeMs = std::stoi(row[6].value_or("0"));
    e.live = row[7].value_or("0") != "0";
    // The rank costs a second query for the row, which is why board() goes without it and numbers
    // its sorted rows itself.
    if (withRank) {
        std::vector<SqlDatabase::Row> rows;
        long long changed = 0;
        // Spells out the sort order of board() as a condition, so the two must change together.
        // With runs of 500 points at distance 300, 500 at 280 and 400 at 350, the second has one
        // better run and gets rank 2.
        if (!query("SELECT COUNT(*) FROM runs WHERE date = ?1 AND (points > ?2 OR (points = ?2 AND"
                   " (distance > ?3 OR (distance = ?3 AND (time_ms < ?4 OR (time_ms = ?4 AND seq < "
                   "?5))))))",
                   {Value::of(e.date), Value::of(e.points), Value::of(e.distance),
                    Value::of(e.timeMs), Value::of(std::stoll(row[8].value_or("0")))},
                   rows, changed, why) ||
            rows.empty())
            return std::nullopt;
        e.rank = 1 + std::stoll(rows[0][0].value_or("0"));
    }
    return e;
}

std::optional<RunStore::Entry> RunStore::insert(const NewRun& run, bool& duplicate,
                                                long long& total, std::string& why) {
    std::vector<SqlDatabase::Row> rows;
    long long changed = 0;
    if (!query("INSERT INTO runs (id, date, name, points, distance, time_ms, live, key_hash, "
               "listed_at, file)"
               " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT (id) DO NOTHING",
               {Value::of(run.id), Value::of(run.date), Value::of(run.name), Value::of(run.points),
                Value::of(run.distance), Value::of(run.timeMs), Value::of(run.live ? 1 : 0),
                run.keyHash.empty() ? Value::none() : Value::of(run.keyHash),
                Value::of(run.listedAt), Value::of(run.file)},
               rows, changed, why))
        return std::nullopt;
    // On a known id the insert does nothing and changes no row, so the earlier listing keeps its
    // name, key and place.
    duplicate = changed == 0;
    // Read back by id, so a duplicate returns the earlier listing and not the values just sent. A
    // fault from here on leaves the run stored, and inserting it again then reports a duplicate.
    auto e = entry(run.id, why);
    if (!e)
        return std::nullopt;
    if (!query("SELECT COUNT(*) FROM runs WHERE date = ?1", {Value::of(e->date)}, rows, changed,
               why) ||
        rows.empty())
        return std::nullopt;
    total = std::stoll(rows[0][0].value_or("0"));
    return e;
}

bool RunStore::board(const std::string& date, int top, std::vector<Entry>& out, long long& total,
                     std::string& why) {
    out.clear();
    std::vector<SqlDatabase::Row> rows;
    long long changed = 0;
    if (!query(std::string("SELECT ") + columns +
                   " FROM runs WHERE date = ?1 ORDER BY points DESC, distance DESC, time_ms ASC, "
                   "seq ASC LIMIT ?2",
               {Value::of(date), Value::of(top)}, rows, changed, why))
        return false;
    for (const auto& row : rows) {
        // Without the rank entryOf() makes no query and always returns an entry, so it is used
        // unchecked.
        auto e = entryOf(row, false, why);
        // The rows come best first from the top of the board, so the position is the rank: the
        // first row gets 0 + 1.
        e->rank = static_cast<long long>(out.size()) + 1;
        out.push_back(*e);
    }
    // Counts all the runs of the date, not just the top ones returned; hidden runs count too.
    if (!query("SELECT COUNT(*) FROM runs WHERE date = ?1", {Value::of(date)}, rows, changed,
               why) ||
        rows.empty())
        return false;
    total = std::stoll(rows[0][0].value_or("0"));
    return true;
}

std::optional<RunStore::Entry> RunStore::entry(const std::string& id, std::string& why) {
    std::vector<SqlDatabase::Row> rows;
    long long changed = 0;
    if (!query(std::string("SELECT ") + columns + " FROM runs WHERE id = ?1", {Value::of(id)}, rows,
               changed, why))
        return std::nullopt;
    if (rows.empty()) {
        // An empty why marks a run that is not listed, as opposed to a fault.
        why.clear();
        return std::nullopt;
    }
    return entryOf(rows[0], true, why);
}

std::optional<std::string> RunStore::file(const std::string& id, std::string& why) {
    std::vector<SqlDatabase::Row> rows;
    long long changed = 0;
    // A missing run and a fault both give none, and why is not cleared here as it is in entry().
    if (!query("SELECT file FROM runs WHERE id = ?1", {Value::of(id)}, rows, changed, why) ||
        rows.empty())
        return std::nullopt;
    return rows[0][0];
}

RunStore::Removal RunStore::remove(const std::string& id, const std::string& keyHash,
                                   std::string& why) {
    std::vector<SqlDatabase::Row> rows;
    long long changed = 0;
    if (!query("SELECT key_hash FROM runs WHERE id = ?1", {Value::of(id)}, rows, changed, why))
        return Removal::failed;
    if (rows.empty())
        return Removal::unknown;
    // A run listed without a key has a NULL hash and cannot be removed this way by anyone;
    // removeRun() can still do it. An empty hash is refused too.
    if (!rows[0][0] || keyHash.empty() || *rows[0][0] != keyHash)
        return Removal::wrongKey;
    // The key is asked for again in the statement itself, because the row may have changed since
    // it was read. If it went meanwhile, no row changes and the answer is unknown.
    if (!query("DELETE FROM runs WHERE id = ?1 AND key_hash = ?2",
               {Value::of(id), Value::of(keyHash)}, rows, changed, why))
        return Removal::failed;
    return changed ? Removal::removed : Removal::unknown;
}

// Sets only the flag: the run keeps its rank, its file and its place in the totals. An id that
// matches no row gives false with a why of its own.
bool RunStore::hide(const std::string& id, std::string& why) {
    std::vector<SqlDatabase::Row> rows;
    long long changed = 0;
    if (!query("UPDATE runs SET hidden = 1 WHERE id = ?1", {Value::of(id)}, rows, changed, why))
        return false;
    if (!changed)
        why = "no run " + id + " is listed";
    return changed > 0;
}

// Asks for no key, unlike remove(). The id is free again afterwards, so the same run can be listed
// anew.
bool RunStore::removeRun(const std::string& id, std::string& why) {
    std::vector<SqlDatabase::Row> rows;
    long long changed = 0;
    if (!query("DELETE FROM runs WHERE id = ?1", {Value::of(id)}, rows, changed, why))
        return false;
    if (!changed)
        why = "no run " + id + " is listed";
    return changed > 0;
}

long long RunStore::count(std::string& why) {
    std::vector<SqlDatabase::Row> rows;
    long long changed = 0;
    // A fault gives -1, since 0 is the true count of an empty table.
    if (!query("SELECT COUNT(*) FROM runs", {}, rows, changed, why) || rows.empty())
        return -1;
    return std::stoll(rows[0][0].value_or("0"));
}
