// The game's key/value store: text rows in one SQLite table, the file's pages encrypted by the page
// cipher under the build's save password. A new save is made whole under "<path>.making" and moved into
// place after its first commit, the folder synced, so that a kill never leaves a half-made save under the
// save's name. An open save commits through its write-ahead log ("<path>-wal", enciphered too) with one
// data sync a commit, and the log is folded back into the file at a close once it has grown long.
// Process-wide state, main thread only.
#pragma once

#include <string>

struct sqlite3_vfs;

/// What a single read found.
enum class QxReadResult { Found, Absent, Failed };

/// Opens the store at the path (an empty path opens an in-memory store) with the build's save
/// password; nothing when it is already open. Answers whether the store is usable. A file that does not
/// answer the password (another password, a plain or foreign file, a damaged page 1) is reported and
/// left untouched: the store is then marked open but unusable.
bool qxLocalStorageInit(const std::string& path);

/// The same with a given password and, for tests of failing disks, the file system to run the cipher
/// over (null: SQLite's default).
bool qxLocalStorageInitWith(const std::string& path, const std::string& password, sqlite3_vfs* base);

/// Closes the store when it is open.
void qxLocalStorageFree();

/// True between an init and a free, also when the init failed.
bool qxLocalStorageIsInit();

/// True while the store is open and its database answers.
bool qxLocalStorageIsUsable();

/// Stores the value under the key, replacing an earlier one; false (logged) when it cannot.
bool qxLocalStorageSetItem(const std::string& key, const std::string& value);

/// True and the value when the key has a row; false otherwise, the out value unchanged.
bool qxLocalStorageGetItem(const std::string& key, std::string& outValue);

/// The same, telling an absent key from a failed read.
QxReadResult qxLocalStorageReadItem(const std::string& key, std::string& outValue);

/// Creates the table when it is missing; false (logged) on an error.
bool qxLocalStorageCreateTable();

/// One transaction around several writes (so a crash keeps all or none of them), or a consistent
/// snapshot around several reads. Each answers false (logged) on an error; a failed commit leaves
/// nothing of the transaction behind.
bool qxLocalStorageBegin(bool forWriting);
bool qxLocalStorageCommit();
void qxLocalStorageRollback();
