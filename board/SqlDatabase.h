#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One connection to the board's store, SQLite or PostgreSQL, behind the
// same few calls, so every query is written once (parameters as ?1, ?2...).
class SqlDatabase {
  public:
    struct Value {
        std::string text;
        bool integer = false;
        bool null = false;
        static Value of(long long n) { return Value{std::to_string(n), true, false}; }
        static Value of(const std::string& s) { return Value{s, false, false}; }
        static Value none() { return Value{"", false, true}; }
    };
    using Row = std::vector<std::optional<std::string>>;

    virtual ~SqlDatabase() = default;
    // Runs one statement; the rows it gives. False with why on a fault.
    virtual bool query(const std::string& sql, const std::vector<Value>& params,
                       std::vector<Row>& rows, long long& changed, std::string& why) = 0;
    // Several statements without parameters (the schema).
    virtual bool script(const std::string& sql, std::string& why) = 0;
    // The column type of the listing's number, as each store spells it.
    virtual std::string serialType() const = 0;
    virtual const char* kind() const = 0;
};
