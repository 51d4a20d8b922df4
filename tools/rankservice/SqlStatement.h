// A statement of the service's SQLite connection, prepared once and reused. Each use binds and steps
// through a Use, which resets the statement when it goes, so that no finished read holds its snapshot.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class SqlStatement {
public:
    class Use {
    public:
        explicit Use(sqlite3_stmt* statement) : _statement(statement) {}
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

        // Values are bound, never spliced into the text: no input changes what a statement does.
        Use& bind(int index, const std::string& text);
        Use& bind(int index, int64_t value);
        /// SQLITE_ROW, SQLITE_DONE or an error (SQLITE_ERROR when the statement never prepared).
        int step();
        int64_t integer(int column) const;
        std::string text(int column) const;

    private:
        sqlite3_stmt* _statement;
    };

    SqlStatement() = default;
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    /// Prepares the text on the connection; false (logged) when it does not prepare.
    bool prepare(sqlite3* db, const char* sql);
    Use use() { return Use(_statement); }

private:
    sqlite3_stmt* _statement = nullptr;
};
