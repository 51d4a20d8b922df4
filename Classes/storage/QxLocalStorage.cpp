#include "storage/QxLocalStorage.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/Log.h"
#include "base/TextJoin.h"
#include "ground/GameKeys.h"
#include "storage/CipherVfs.h"

using tessel::log;

namespace {

// SQLite's rollback-journal header magic: a journal that decrypts to it was written under this key.
constexpr uint8_t kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// The write-ahead log's magic, big-endian, with its last bit free (the checksums' byte order).
constexpr uint8_t kLogMagic[3] = {0x37, 0x7f, 0x06};

constexpr const char* kIntegrityCheck = "PRAGMA integrity_check;";
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY,value TEXT);";

// A new save is made under this name beside the save and moved into place once whole.
constexpr const char* kMakingSuffix = ".making";
constexpr const char* kJournalSuffix = "-journal";
constexpr const char* kLogSuffix = "-wal";

// Commits go to the write-ahead log, one data sync each; a close folds the log into the database once it
// holds this many pages. Every open reads the whole log back (its index lives in memory), so a short log
// keeps a save's open fast: a grant logs two or three pages, and one close in about a dozen folds.
constexpr int kFoldPages = 32;
// A log shorter than its header holds no commit yet.
constexpr long long kLogHeaderBytes = 32;

struct StoreState {
    sqlite3* db = nullptr;
    std::unique_ptr<CipherVfs> vfs;
    bool isOpen = false;
    bool isUsable = false;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* replace = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;
    // Pages in the log after the last commit, as SQLite reports them.
    int loggedPages = 0;
};

StoreState s_store;

// Reads the first bytes of a regular file; `outFileSize` is -1 when there is none. Opened without
// blocking, so that a FIFO or a device under the name cannot hold the caller.
bool readPrefix(const std::string& path, uint8_t* out, size_t size, long long* outFileSize) {
    *outFileSize = -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    *outFileSize = static_cast<long long>(info.st_size);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == size;
}

// Decides before SQLite sees the file whether it belongs to this key, so that a foreign or damaged file
// is never rolled back, rewritten or replaced. Only a missing file is a new store: an empty one is a save
// that lost its contents.
bool fileAnswersKey(const std::string& path, PageCipher& cipher) {
    uint8_t header[32];
    long long size = 0;
    const bool hasHeader = readPrefix(path, header, sizeof(header), &size);
    if (size < 0) {
        return true;
    }
    if (size == 0) {
        log("Error initializing DB: '%s' is empty, a save that lost its contents (only a missing file is a "
            "new save); it is left as it is",
            path.c_str());
        return false;
    }
    uint32_t pageSize = 0;
    if (hasHeader && cipher.checkHeader(header, &pageSize) == PageCipher::HeaderCheck::Matches) {
        return true;
    }
    // Page 1 may be torn by a crash mid-write; a journal or a log of this key then restores it.
    uint8_t journal[8];
    long long journalSize = 0;
    if (readPrefix(path + kJournalSuffix, journal, sizeof(journal), &journalSize) &&
        cipher.applyStream(0, journal, sizeof(journal)) && std::memcmp(journal, kJournalMagic, 8) == 0) {
        return true;
    }
    if (readPrefix(path + kLogSuffix, journal, sizeof(journal), &journalSize) &&
        cipher.applyStream(0, journal, sizeof(journal)) && std::memcmp(journal, kLogMagic, 3) == 0 &&
        (journal[3] & 0xfe) == 0x82) {
        return true;
    }
    log("Error initializing DB: '%s' does not open with the save password (another password, not an "
        "encrypted save, or a damaged header); it is left as it is",
        path.c_str());
    return false;
}

// Only a regular file (or none) can be the save: a folder, a FIFO or a device under the name is refused
// before anything opens it, since opening a FIFO would wait for a writer that never comes.
bool isRegularOrMissing(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    return S_ISREG(info.st_mode);
}

bool isError(int rc) {
    return rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW;
}

bool execOn(sqlite3* db, const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        log("save: '%s' failed: %s", sql, message ? message : sqlite3_errstr(rc));
    }
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

bool exec(const char* sql) {
    return execOn(s_store.db, sql);
}

int noteLoggedPages(void*, sqlite3*, const char*, int pages) {
    s_store.loggedPages = pages;
    return SQLITE_OK;
}

// Copies the logged pages into the database and leaves the log to be written again from its start, in
// the space it already has: a commit's sync then changes no file size.
void foldLog() {
    int logged = 0;
    int copied = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(s_store.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
    if (rc != SQLITE_OK) {
        log("save: folding the log into the database failed: %s", sqlite3_errmsg(s_store.db));
    }
    s_store.loggedPages = 0;
}

// Starts the log from its first frame with a commit of its own (page 1, unchanged but for its counter).
// The commit that starts a log also syncs its header; done here, at an open that found no log or a close
// that folded it, the next commit (a grant, say) appends and syncs once.
void startLogAfresh() {
    if (!exec("PRAGMA user_version=0;")) {
        log("save: the log could not be started afresh; the next commit syncs its header too");
    }
}

void closeDatabase() {
    sqlite3_finalize(s_store.select);
    sqlite3_finalize(s_store.remove);
    sqlite3_finalize(s_store.replace);
    sqlite3_finalize(s_store.clear);
    s_store.select = s_store.replace = s_store.remove = s_store.clear = nullptr;
    if (s_store.db && s_store.isUsable && s_store.loggedPages >= kFoldPages) {
        foldLog();
        // Else the next session would append behind the folded frames, and fold them all again.
        startLogAfresh();
    }
    s_store.loggedPages = 0;
    if (s_store.db) {
        const int rc = sqlite3_close(s_store.db);
        if (rc != SQLITE_OK) {
            log("save: closing the database failed: %s", sqlite3_errstr(rc));
            sqlite3_close_v2(s_store.db);
        }
        s_store.db = nullptr;
    }
    s_store.vfs.reset();
    s_store.isUsable = false;
}

// Reads page 1 and the schema: a file that is not this key's database fails here, before any write.
bool databaseAnswers() {
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(s_store.db, "SELECT count(*) FROM sqlite_master;", -1, &probe, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(probe);
    }
    sqlite3_finalize(probe);
    return rc == SQLITE_ROW;
}

// The page cipher has no checksum: a damaged page decrypts to other bytes, which SQLite would read as
// other values. The integrity check reads every page and its structure at each open, so that damage is a
// failed open instead.
bool databaseIsIntact(const std::string& path) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(s_store.db, kIntegrityCheck, -1, &check, nullptr);
    std::string first;
    int problems = 0;
    while (check && (rc = sqlite3_step(check)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        const std::string line = text ? text : "";
        if (line == "ok") {
            continue;
        }
        if (problems++ == 0) {
            // One log line: the check may list several problems in one text.
            first = line.substr(0, 160);
            std::replace(first.begin(), first.end(), '\n', ';');
        }
    }
    if (rc != SQLITE_DONE && problems++ == 0) {
        first = sqlite3_errmsg(s_store.db);
    }
    sqlite3_finalize(check);
    if (problems > 0) {
        log("Error initializing DB: '%s' is damaged (%d problems, the first: %s); it is left as it is",
            path.c_str(), problems, first.c_str());
        return false;
    }
    return true;
}

bool isMissing(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// Removes a regular file left under the name; false (logged) when something else holds it or it stays.
bool removeLeftover(const std::string& path, const char* what) {
    if (isMissing(path)) {
        return true;
    }
    if (!isRegularOrMissing(path) || ::unlink(path.c_str()) != 0) {
        log("Error initializing DB: cannot remove %s '%s': %s", what, path.c_str(),
            errno != 0 ? std::strerror(errno) : "not a regular file");
        return false;
    }
    log("save: removed %s '%s'", what, path.c_str());
    return true;
}

// The folder's entry of a file just moved in reaches the disk before the save is used.
void syncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        log("save: syncing the folder '%s' failed: %s", folder.c_str(), std::strerror(errno));
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

// A new save is made whole under another name, its table committed, and only then moved to the save's
// name, so that a process killed while making it leaves either no save (the next launch makes one) or a
// whole one, never an empty file that reads as a damaged save. A journal or a log without its save
// belongs to nothing and would be played into the new one: it goes first.
bool createSave(const std::string& path) {
    const std::string making = path + kMakingSuffix;
    for (const std::string& leftover : {making, making + kJournalSuffix, making + kLogSuffix}) {
        if (!removeLeftover(leftover, "the leftover of a save being made")) {
            return false;
        }
    }
    for (const char* suffix : {kJournalSuffix, kLogSuffix}) {
        if (!removeLeftover(path + suffix, "a journal or log left without its save")) {
            return false;
        }
    }
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(making.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              s_store.vfs->name()) == SQLITE_OK;
    // The table is committed through the journal, so the file is whole at once; the log mode is written
    // into its header for the opens to come.
    ok = ok && execOn(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=FULL;") &&
         execOn(db, kCreateTable) && execOn(db, "PRAGMA journal_mode=WAL;");
    if (db && sqlite3_close(db) != SQLITE_OK) {
        sqlite3_close_v2(db);
        ok = false;
    }
    uint8_t header[32];
    long long size = 0;
    uint32_t pageSize = 0;
    ok = ok && readPrefix(making, header, sizeof(header), &size) &&
         s_store.vfs->cipher().checkHeader(header, &pageSize) == PageCipher::HeaderCheck::Matches &&
         isMissing(making + kJournalSuffix) && isMissing(making + kLogSuffix);
    if (!ok) {
        log("Error initializing DB: cannot make a new save at '%s'", making.c_str());
        for (const std::string& leftover : {making, making + kJournalSuffix, making + kLogSuffix}) {
            removeLeftover(leftover, "a save not made whole");
        }
        return false;
    }
    if (::renameat2(AT_FDCWD, making.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        removeLeftover(making, "a new save not needed");
        if (error == EEXIST) {
            return true; // made meanwhile under the save's name: that one opens
        }
        log("Error initializing DB: cannot move the new save to '%s': %s", path.c_str(),
            std::strerror(error));
        return false;
    }
    syncFolderOf(path);
    return true;
}

// Commits write the pages they change to the log and sync it once; the database file changes only when
// the log is folded into it. One connection holds the file alone, so the log's index lives in memory
// (no shared-memory file), and a close keeps the log for the next open instead of folding it each time.
bool useTheLog(const std::string& path) {
    sqlite3_stmt* mode = nullptr;
    std::string answer;
    if (sqlite3_prepare_v2(s_store.db, "PRAGMA journal_mode=WAL;", -1, &mode, nullptr) == SQLITE_OK &&
        sqlite3_step(mode) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
        answer = text ? text : "";
    }
    sqlite3_finalize(mode);
    if (answer != "wal") {
        // Still a sound store, on the rollback journal: more syncs per commit, nothing less safe.
        log("save: the write-ahead log is not available (%s); commits use the journal",
            answer.empty() ? sqlite3_errmsg(s_store.db) : answer.c_str());
        return exec("PRAGMA synchronous=FULL;");
    }
    sqlite3_db_config(s_store.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Replaces SQLite's own folding after commits: the closes fold, never a commit.
    sqlite3_wal_hook(s_store.db, noteLoggedPages, nullptr);
    if (!exec("PRAGMA synchronous=FULL;")) {
        return false;
    }
    struct stat info {};
    if (::stat(tessel::joinText(path, kLogSuffix).c_str(), &info) != 0 || info.st_size < kLogHeaderBytes) {
        startLogAfresh();
    }
    return true;
}

bool openDatabase(const std::string& path, const std::string& password, sqlite3_vfs* base) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (path.empty()) {
        return sqlite3_open_v2(":memory:", &s_store.db, flags, nullptr) == SQLITE_OK;
    }
    if (password.empty()) {
        log("Error initializing DB: no save password");
        return false;
    }
    s_store.vfs = std::make_unique<CipherVfs>(PageCipher::deriveKey(password), base);
    if (!s_store.vfs->isRegistered()) {
        log("Error initializing DB: the cipher layer is not available");
        return false;
    }
    if (!isRegularOrMissing(path)) {
        log("Error initializing DB: '%s' is not a regular file; it is left as it is", path.c_str());
        return false;
    }
    if (isMissing(path) && !createSave(path)) {
        return false;
    }
    if (!fileAnswersKey(path, s_store.vfs->cipher())) {
        return false;
    }
    // Never created here: a save that went away since is not replaced by an empty one.
    if (sqlite3_open_v2(path.c_str(), &s_store.db, SQLITE_OPEN_READWRITE, s_store.vfs->name()) != SQLITE_OK) {
        log("Error initializing DB: cannot open '%s': %s", path.c_str(),
            s_store.db ? sqlite3_errmsg(s_store.db) : "out of memory");
        return false;
    }
    // Before the first read: the log's index then lives in this connection's memory.
    if (!exec("PRAGMA locking_mode=EXCLUSIVE;")) {
        return false;
    }
    if (!databaseAnswers()) {
        log("Error initializing DB: '%s' is not a readable save database: %s", path.c_str(),
            sqlite3_errmsg(s_store.db));
        return false;
    }
    if (!databaseIsIntact(path)) {
        return false;
    }
    // Mapped pages would bypass the cipher; temporary journals stay in memory so that no page image
    // reaches the disk unencrypted.
    return exec("PRAGMA mmap_size=0; PRAGMA temp_store=MEMORY;") && useTheLog(path);
}

bool prepare(const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v2(s_store.db, sql, -1, out, nullptr) == SQLITE_OK;
}

} // namespace

bool qxLocalStorageInit(const std::string& path) {
    return qxLocalStorageInitWith(path, game_keys::kSavePassword, nullptr);
}

bool qxLocalStorageInitWith(const std::string& path, const std::string& password, sqlite3_vfs* base) {
    if (s_store.isOpen) {
        return s_store.isUsable;
    }
    s_store.isOpen = true;
    if (!openDatabase(path, password, base)) {
        closeDatabase();
        return false;
    }
    const bool created = qxLocalStorageCreateTable();
    const bool prepared = prepare("SELECT value FROM data WHERE key=?;", &s_store.select) &&
                          prepare("REPLACE INTO data (key, value) VALUES (?,?);", &s_store.replace) &&
                          prepare("DELETE FROM data WHERE key=?;", &s_store.remove) &&
                          prepare("DELETE FROM data;", &s_store.clear);
    if (!created || !prepared) {
        log("Error initializing DB: %s", sqlite3_errmsg(s_store.db));
        closeDatabase();
        return false;
    }
    s_store.isUsable = true;
    return true;
}

void qxLocalStorageFree() {
    if (!s_store.isOpen) {
        return;
    }
    closeDatabase();
    s_store.isOpen = false;
}

bool qxLocalStorageIsInit() {
    return s_store.isOpen;
}

bool qxLocalStorageIsUsable() {
    return s_store.isUsable;
}

bool qxLocalStorageCreateTable() {
    if (!s_store.db) {
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(s_store.db, kCreateTable, -1, &statement, nullptr);
    const int prepared = rc;
    const int stepped = rc == SQLITE_OK ? sqlite3_step(statement) : rc;
    const int finalized = sqlite3_finalize(statement);
    if (isError(prepared) || isError(stepped) || isError(finalized)) {
        log("Error in CREATE TABLE");
        return false;
    }
    return true;
}

bool qxLocalStorageSetItem(const std::string& key, const std::string& value) {
    if (!s_store.isUsable) {
        log("Error in localStorage.setItem(): the store is not open");
        return false;
    }
    sqlite3_stmt* statement = s_store.replace;
    const int bound1 = sqlite3_bind_text(statement, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    const int bound2 = sqlite3_bind_text(statement, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
    const int stepped = sqlite3_step(statement);
    const int reset = sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (isError(bound1) || isError(bound2) || isError(stepped) || isError(reset)) {
        log("Error in localStorage.setItem(): %s", sqlite3_errmsg(s_store.db));
        return false;
    }
    return true;
}

QxReadResult qxLocalStorageReadItem(const std::string& key, std::string& outValue) {
    if (!s_store.isUsable) {
        log("Error in localStorage.getItem(): the store is not open");
        return QxReadResult::Failed;
    }
    sqlite3_stmt* statement = s_store.select;
    const int reset = sqlite3_reset(statement);
    const int bound = sqlite3_bind_text(statement, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    const int stepped = sqlite3_step(statement);
    QxReadResult result = QxReadResult::Absent;
    if (isError(reset) || isError(bound) || isError(stepped)) {
        log("Error in localStorage.getItem(): %s", sqlite3_errmsg(s_store.db));
        result = QxReadResult::Failed;
    } else if (stepped == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        outValue.assign(text ? text : "", size_t(sqlite3_column_bytes(statement, 0)));
        result = QxReadResult::Found;
    }
    // Reset at once so that the read lock is not held past this call.
    sqlite3_reset(statement);
    return result;
}

bool qxLocalStorageGetItem(const std::string& key, std::string& outValue) {
    return qxLocalStorageReadItem(key, outValue) == QxReadResult::Found;
}

bool qxLocalStorageBegin(bool forWriting) {
    if (!s_store.isUsable) {
        return false;
    }
    return exec(forWriting ? "BEGIN IMMEDIATE;" : "BEGIN;");
}

bool qxLocalStorageCommit() {
    if (!s_store.isUsable) {
        return false;
    }
    if (exec("COMMIT;")) {
        return true;
    }
    qxLocalStorageRollback();
    return false;
}

void qxLocalStorageRollback() {
    // SQLite may already have rolled back after an I/O error; then there is nothing left to undo.
    if (s_store.db && !sqlite3_get_autocommit(s_store.db)) {
        exec("ROLLBACK;");
    }
}
