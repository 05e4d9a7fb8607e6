#include "SqliteDatabase.h"

#include <mutex>

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::string& path, std::string& why) {
    // No memory statistics: they take one lock across every connection on
    // each allocation, which readers on many threads then wait for.
    static std::once_flag configured;
    // SQLite takes this setting only before it initialises, so it has to come before the process's
    // first open, and once.
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    sqlite3* db = nullptr;
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        why = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
        // A failed open can still leave a handle, which holds the message and must be closed;
        // closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);
    std::unique_ptr<SqliteDatabase> made(new SqliteDatabase(db));
    if (!made->script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;",
                      why))
        return nullptr;
    return made;
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close(db);
}

bool SqliteDatabase::query(const std::string& sql, const std::vector<Value>& params,
                           std::vector<Row>& rows, long long& changed, std::string& why) {
    rows.clear();
    changed = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) !=
        SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return false;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Value& v = params[i];
        // SQLite counts parameters from 1: params[0] fills ?1.
        const int at = static_cast<int>(i + 1);
        if (v.null)
            sqlite3_bind_null(st, at);
        else if (v.integer)
            sqlite3_bind_int64(st, at, std::stoll(v.text));
        else
            sqlite3_bind_text(st, at, v.text.data(), static_cast<int>(v.text.size()),
                              SQLITE_TRANSIENT);
    }
    int step;
    while ((step = sqlite3_step(st)) == SQLITE_ROW) {
        Row row;
        const int columns = sqlite3_column_count(st);
        for (int c = 0; c < columns; ++c) {
            // NULL becomes an empty optional, distinct from an empty string.
            if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                row.emplace_back(std::nullopt);
            } else {
                // The text pointer is good only until the next step, so it is copied. Asking for
                // the text first makes the byte count that of its text form: the integer 42 gives
                // "42" and 2.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row.emplace_back(
                    std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st, c))));
            }
        }
        rows.push_back(std::move(row));
    }
    const bool ok = step == SQLITE_DONE;
    if (!ok)
        why = sqlite3_errmsg(db);
    else
        changed = sqlite3_changes(db);
    sqlite3_finalize(st);
    return ok;
}

bool SqliteDatabase::script(const std::string& sql, std::string& why) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        why = message ? message : "sqlite3_exec failed";
        sqlite3_free(message);
        return false;
    }
    return true;
}
