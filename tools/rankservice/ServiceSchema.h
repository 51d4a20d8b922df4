// The service's SQLite file: its tables and indexes, made or brought up to date when a connection opens.
// Each port has a connection of its own on the file; the write-ahead log lets one read while the other
// writes.
#pragma once

#include <string>

struct sqlite3;

/// Opens (creating) the file with the service's tables; null with the reason in outError.
sqlite3* openServiceDatabase(const std::string& path, std::string* outError);

/// Runs statements without results; false (logged) on an error.
bool execSql(sqlite3* db, const char* sql);

/// Whether the service gave the account (it has a player row).
bool hasPlayer(sqlite3* db, const std::string& account);
