/*
 * Reads and writes whole files for the storage tests, and opens encrypted saves through SQLite to
 * check them or fold their log. Both database helpers derive a key from the password, build a
 * CipherVfs on it and open the file under that VFS's name, so file access goes through the cipher.
 * They ask for exclusive locking before the statement that reads the database. The VFS object must
 * outlive the connection, so it is declared first and the handle is closed before the function
 * returns.
 */
#include "storage/SaveTestSupport.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "storage/CipherVfs.h"

namespace save_test {

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool fileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

bool contains(const std::vector<unsigned char>& haystack, const std::string& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

int openDescriptorCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        // The entries "." and ".." and the descriptor opendir itself holds are counted too, so
        // compare two results with each other instead of reading one as an exact number.
        while (readdir(dir)) {
            ++count;
        }
        closedir(dir);
    }
    return count;
}

std::string integrityCheck(const std::string& path, const std::string& password) {
    CipherVfs vfs(PageCipher::deriveKey(password));
    sqlite3* db = nullptr;
    std::string answer;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, vfs.name()) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // The save's log has no shared-memory index: it is read by one connection holding the file alone.
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE;", nullptr, nullptr, nullptr);
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        } else {
            answer = sqlite3_errmsg(db);
        }
        sqlite3_finalize(statement);
    } else {
        // SQLite normally hands back a handle even when opening fails, and its message must be
        // copied before the close below; the handle is null when it could not be allocated.
        answer = db ? sqlite3_errmsg(db) : "cannot open";
    }
    sqlite3_close(db);
    return answer;
}

bool foldLog(const std::string& path, const std::string& password) {
    CipherVfs vfs(PageCipher::deriveKey(password));
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, vfs.name()) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA wal_checkpoint(TRUNCATE);", nullptr,
                           nullptr, nullptr) == SQLITE_OK;
    // Closing with the log empty leaves none behind.
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    return ok && !fileExists(path + "-wal");
}

} // namespace save_test
