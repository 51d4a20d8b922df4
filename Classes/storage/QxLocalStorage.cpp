#include "storage/QxLocalStorage.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "base/Log.h"
#include "ground/GameKeys.h"
#include "storage/CipherVfs.h"

using tessel::log;

namespace {

// SQLite's rollback-journal header magic: a journal that decrypts to it was written under this key.
constexpr uint8_t kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

constexpr const char* kIntegrityCheck = "PRAGMA integrity_check;";

struct StoreState {
    sqlite3* db = nullptr;
    std::unique_ptr<CipherVfs> vfs;
    bool isOpen = false;
    bool isUsable = false;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* replace = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;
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
    // Page 1 may be torn by a crash mid-write; a journal of this key then restores it.
    uint8_t journal[8];
    long long journalSize = 0;
    if (readPrefix(path + "-journal", journal, sizeof(journal), &journalSize) &&
        cipher.applyStream(0, journal, sizeof(journal)) && std::memcmp(journal, kJournalMagic, 8) == 0) {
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

bool exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(s_store.db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        log("save: '%s' failed: %s", sql, message ? message : sqlite3_errstr(rc));
    }
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

void closeDatabase() {
    sqlite3_finalize(s_store.select);
    sqlite3_finalize(s_store.remove);
    sqlite3_finalize(s_store.replace);
    sqlite3_finalize(s_store.clear);
    s_store.select = s_store.replace = s_store.remove = s_store.clear = nullptr;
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
    if (!fileAnswersKey(path, s_store.vfs->cipher())) {
        return false;
    }
    if (sqlite3_open_v2(path.c_str(), &s_store.db, flags, s_store.vfs->name()) != SQLITE_OK) {
        log("Error initializing DB: cannot open '%s': %s", path.c_str(),
            s_store.db ? sqlite3_errmsg(s_store.db) : "out of memory");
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
    return exec("PRAGMA mmap_size=0; PRAGMA temp_store=MEMORY;");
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
    int rc =
        sqlite3_prepare_v2(s_store.db, "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY,value TEXT);",
                           -1, &statement, nullptr);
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
