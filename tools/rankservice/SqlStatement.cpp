/*
 * Wraps a prepared statement so that it can be run many times: prepare compiles it, and each Use
 * binds, steps and reads columns, then resets it. A Use holds the bare statement pointer, so it
 * must end before its SqlStatement is prepared again or destroyed.
 */
#include "SqlStatement.h"

#include <sqlite3.h>

#include <cstdio>

SqlStatement::Use::~Use() {
    if (_statement) {
        sqlite3_reset(_statement);
        // A reset alone keeps the bound values, which would then carry over into the next use.
        sqlite3_clear_bindings(_statement);
    }
}

SqlStatement::Use& SqlStatement::Use::bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be passed.
    sqlite3_bind_text(_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

SqlStatement::Use& SqlStatement::Use::bind(int index, int64_t value) {
    sqlite3_bind_int64(_statement, index, value);
    return *this;
}

int SqlStatement::Use::step() {
    return _statement ? sqlite3_step(_statement) : SQLITE_ERROR;
}

int64_t SqlStatement::Use::integer(int column) const {
    return sqlite3_column_int64(_statement, column);
}

std::string SqlStatement::Use::text(int column) const {
    const unsigned char* value = sqlite3_column_text(_statement, column);
    // The byte count is asked for after the text, as fetching the text may convert the value; NULL
    // becomes an empty string.
    return value ? std::string(reinterpret_cast<const char*>(value),
                               static_cast<size_t>(sqlite3_column_bytes(_statement, column)))
                 : std::string();
}

SqlStatement::~SqlStatement() {
    sqlite3_finalize(_statement);
}

bool SqlStatement::prepare(sqlite3* db, const char* sql) {
    sqlite3_finalize(_statement);
    _statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &_statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "rankservice: cannot prepare a statement: %s\n", sqlite3_errmsg(db));
        _statement = nullptr;
        return false;
    }
    return true;
}
