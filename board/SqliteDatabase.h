#pragma once
#include <sqlite3.h>

#include "SqlDatabase.h"

// The default store: one SQLite file, in WAL mode (readers never wait for
// the writer), each connection waiting for a busy file up to a bound.
class SqliteDatabase : public SqlDatabase {
  public:
    // Null with why when the file cannot be opened.
    static std::unique_ptr<SqliteDatabase> open(const std::string& path, std::string& why);
    ~SqliteDatabase() override;
    bool query(const std::string& sql, const std::vector<Value>& params, std::vector<Row>& rows,
               long long& changed, std::string& why) override;
    bool script(const std::string& sql, std::string& why) override;
    std::string serialType() const override { return "INTEGER PRIMARY KEY"; }
    const char* kind() const override { return "sqlite"; }

  private:
    explicit SqliteDatabase(sqlite3* db) : db(db) {}
    sqlite3* db;
};
