/*
 * Runs the store's SQL over one libpq connection, which the object owns from open() until its
 * destructor. query() and script() both begin with healthy(), which reconnects a broken link, and
 * report failure as false with the reason in why. There is no lock here, and libpq allows a
 * connection one thread at a time, so callers must take turns.
 */
#include "PostgresDatabase.h"

#include <cstdlib>

std::unique_ptr<PostgresDatabase> PostgresDatabase::open(const std::string& conninfo,
                                                         std::string& why) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish, which is due
        // even after a failed connect.
        why = conn ? PQerrorMessage(conn) : "cannot connect";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        PQfinish(conn);
        return nullptr;
    }
    return std::unique_ptr<PostgresDatabase>(new PostgresDatabase(conn));
}

PostgresDatabase::~PostgresDatabase() {
    PQfinish(conn);
}

// Each '?' changes, even inside a quoted literal, so queries must use it for numbered parameters
// alone: "id = ?2" becomes "id = $2".
std::string PostgresDatabase::dialect(const std::string& sql) {
    std::string out = sql;
    for (char& c : out)
        if (c == '?')
            c = '$';
    return out;
}

bool PostgresDatabase::healthy(std::string& why) {
    // PQstatus gives the last known state without asking the server. A link that breaks unnoticed
    // therefore fails one statement, and the next call reconnects.
    if (PQstatus(conn) == CONNECTION_OK)
        return true;
    // The server restarted, or the link broke: once more.
    PQreset(conn);
    if (PQstatus(conn) == CONNECTION_OK)
        return true;
    why = PQerrorMessage(conn);
    return false;
}

bool PostgresDatabase::query(const std::string& sql, const std::vector<Value>& params,
                             std::vector<Row>& rows, long long& changed, std::string& why) {
    rows.clear();
    changed = 0;
    if (!healthy(why))
        return false;
    std::vector<const char*> values;
    // These pointers lead into params, which outlives the call; a null pointer is sent as SQL
    // NULL.
    for (const Value& v : params)
        values.push_back(v.null ? nullptr : v.text.c_str());
    PGresult* result = PQexecParams(conn, dialect(sql).c_str(), static_cast<int>(values.size()),
                                    nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        why = PQresultErrorMessage(result);
        PQclear(result);
        return false;
    }
    const int n = PQntuples(result), columns = PQnfields(result);
    for (int r = 0; r < n; ++r) {
        Row row;
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result, r, c))
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(std::string(PQgetvalue(result, r, c),
                                             static_cast<std::size_t>(PQgetlength(result, r, c))));
        }
        rows.push_back(std::move(row));
    }
    const char* tuples = PQcmdTuples(result);
    // The count is empty for commands that have none, and for a SELECT it is the number of rows.
    // It lies in the result, so it is read before PQclear.
    changed = tuples && *tuples ? std::atoll(tuples) : 0;
    PQclear(result);
    return true;
}

bool PostgresDatabase::script(const std::string& sql, std::string& why) {
    if (!healthy(why))
        return false;
    // Unlike PQexecParams, PQexec takes several statements at once, and its result is that of the
    // last one run. The text skips dialect().
    PGresult* result = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        why = PQresultErrorMessage(result);
    PQclear(result);
    return ok;
}
