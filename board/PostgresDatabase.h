#pragma once
#include <libpq-fe.h>

#include "SqlDatabase.h"

// The store several board servers share: one PostgreSQL connection, the
// same queries (?N becomes $N).
class PostgresDatabase : public SqlDatabase {
  public:
    // conninfo: a postgresql:// URL or key=value words (libpq's).
    static std::unique_ptr<PostgresDatabase> open(const std::string& conninfo, std::string& why);
    ~PostgresDatabase() override;
    bool query(const std::string& sql, const std::vector<Value>& params, std::vector<Row>& rows,
               long long& changed, std::string& why) override;
    bool script(const std::string& sql, std::string& why) override;
    std::string serialType() const override { return "BIGSERIAL PRIMARY KEY"; }
    const char* kind() const override { return "postgresql"; }
    static std::string dialect(const std::string& sql);

  private:
    explicit PostgresDatabase(PGconn* conn) : conn(conn) {}
    bool healthy(std::string& why);
    PGconn* conn;
};
