#include "storage/CipherVfs.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/TextJoin.h"

using tessel::log;

namespace {

// The write-ahead log is a journal to the cipher: transient, ours alone, enciphered by file offset.
enum class FileKind { Plain, Database, Journal };

// The file SQLite sees: ours first, the base VFS's file right behind it in the same allocation.
struct CipherFile {
    sqlite3_file base;
    CipherVfs* owner;
    sqlite3_file* real;
    FileKind kind;
    uint32_t pageSize;
    // A log opened to be made if absent: the base VFS syncs its folder at its first sync. Its name stays
    // valid until it is closed.
    const char* newLogName;
};

// The logs whose entry in their folder this process has synced since it made them. The base VFS syncs
// the folder at the first sync of every log it is asked to create, whether it made it or found it: a log
// on this list that is still there is opened without creating it, so that a commit syncs the disk once.
std::mutex s_syncedLogsLock;
std::set<std::string> s_syncedLogs;

bool isSyncedLog(const char* name) {
    std::lock_guard<std::mutex> hold(s_syncedLogsLock);
    return s_syncedLogs.count(name) != 0;
}

void noteSyncedLog(const char* name, bool synced) {
    std::lock_guard<std::mutex> hold(s_syncedLogsLock);
    if (synced) {
        s_syncedLogs.insert(name);
    } else {
        s_syncedLogs.erase(name);
    }
}

constexpr size_t kRealOffset = (sizeof(CipherFile) + 15) & ~size_t(15);

CipherFile* asCipher(sqlite3_file* file) {
    return reinterpret_cast<CipherFile*>(file);
}

int realFileSize(CipherFile* f, sqlite3_int64* outSize) {
    return f->real->pMethods->xFileSize(f->real, outSize);
}

// Learns the page size from the stored page 1 (its plain fields or its legacy header). The size stays 0
// for a file too short to tell and for a page 1 that does not answer the key.
int learnPageSize(CipherFile* f) {
    uint8_t first[32];
    const int rc = f->real->pMethods->xRead(f->real, first, sizeof(first), 0);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        return SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        return rc;
    }
    uint32_t size = 0;
    if (f->owner->cipher().checkHeader(first, &size) == PageCipher::HeaderCheck::Matches) {
        f->pageSize = size;
    }
    return SQLITE_OK;
}

int readDatabase(CipherFile* f, void* buffer, int amount, sqlite3_int64 offset) {
    if (f->pageSize == 0) {
        const int rc = learnPageSize(f);
        if (rc != SQLITE_OK) {
            return rc;
        }
        if (f->pageSize == 0) {
            // An empty file, or a page 1 this key cannot read (a torn write that a hot journal is about
            // to roll back, or a foreign file): SQLite sees zeros, which it refuses as a database
            // unless the journal restores the page first.
            std::memset(buffer, 0, size_t(amount));
            return SQLITE_IOERR_SHORT_READ;
        }
    }
    sqlite3_int64 fileSize = 0;
    int rc = realFileSize(f, &fileSize);
    if (rc != SQLITE_OK) {
        return rc;
    }
    const sqlite3_int64 pageSize = f->pageSize;
    const sqlite3_int64 firstPage = offset / pageSize;
    const sqlite3_int64 endPage = (offset + amount + pageSize - 1) / pageSize;
    std::vector<uint8_t> page(size_t(f->pageSize));
    auto* out = static_cast<uint8_t*>(buffer);
    bool shortRead = false;
    for (sqlite3_int64 p = firstPage; p < endPage; ++p) {
        const sqlite3_int64 pageStart = p * pageSize;
        // A page not wholly on disk reads as zeros, as a short read does.
        if (pageStart + pageSize > fileSize) {
            std::fill(page.begin(), page.end(), 0);
            shortRead = true;
        } else {
            rc = f->real->pMethods->xRead(f->real, page.data(), f->pageSize, pageStart);
            if (rc != SQLITE_OK) {
                return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_IOERR_READ : rc;
            }
            if (!f->owner->cipher().decryptPage(static_cast<uint32_t>(p + 1), page.data(), page.size())) {
                if (p != 0) {
                    return SQLITE_IOERR_READ;
                }
                // Page 1 no longer answers the key (see above): zeros, and the size learnt again.
                f->pageSize = 0;
                std::memset(buffer, 0, size_t(amount));
                return SQLITE_IOERR_SHORT_READ;
            }
        }
        const sqlite3_int64 from = std::max(offset, pageStart);
        const sqlite3_int64 to = std::min(offset + amount, pageStart + pageSize);
        std::memcpy(out + (from - offset), page.data() + (from - pageStart), size_t(to - from));
    }
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int writeDatabase(CipherFile* f, const void* buffer, int amount, sqlite3_int64 offset) {
    const auto* in = static_cast<const uint8_t*>(buffer);
    if (f->pageSize == 0) {
        // A new file, or a journal being rolled back before page 1 could be read: SQLite writes one
        // page per call, so page 1's header or the write's own size gives the page size.
        if (offset == 0 && amount >= 24) {
            f->pageSize = PageCipher::pageSizeFromHeaderFields(in + 16);
        } else if (amount >= 512 && amount <= 65536 && (amount & (amount - 1)) == 0) {
            f->pageSize = static_cast<uint32_t>(amount);
        }
    }
    // With memory mapping off and a rollback journal, SQLite writes the database in whole pages.
    if (f->pageSize == 0 || offset % f->pageSize != 0 || amount % sqlite3_int64(f->pageSize) != 0) {
        log("save: a database write of %d bytes at %lld is not whole pages of %u; refused", amount,
            static_cast<long long>(offset), f->pageSize);
        return SQLITE_IOERR_WRITE;
    }
    std::vector<uint8_t> page(f->pageSize);
    for (int done = 0; done < amount; done += int(f->pageSize)) {
        const sqlite3_int64 at = offset + done;
        const auto pageNumber = static_cast<uint32_t>(at / f->pageSize + 1);
        if (!f->owner->cipher().encryptPage(pageNumber, in + done, page.data(), page.size())) {
            return SQLITE_IOERR_WRITE;
        }
        const int rc = f->real->pMethods->xWrite(f->real, page.data(), int(f->pageSize), at);
        if (rc != SQLITE_OK) {
            return rc;
        }
    }
    return SQLITE_OK;
}

int cipherClose(sqlite3_file* file) {
    CipherFile* f = asCipher(file);
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    f->real->pMethods = nullptr;
    return rc;
}

int cipherRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    CipherFile* f = asCipher(file);
    if (f->kind == FileKind::Database) {
        return readDatabase(f, buffer, amount, offset);
    }
    int rc = f->real->pMethods->xRead(f->real, buffer, amount, offset);
    if (f->kind == FileKind::Journal && (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ)) {
        sqlite3_int64 valid = amount;
        if (rc == SQLITE_IOERR_SHORT_READ) {
            sqlite3_int64 size = 0;
            if (realFileSize(f, &size) != SQLITE_OK) {
                return SQLITE_IOERR_READ;
            }
            valid = std::max<sqlite3_int64>(0, std::min<sqlite3_int64>(amount, size - offset));
        }
        if (!f->owner->cipher().applyStream(uint64_t(offset), static_cast<uint8_t*>(buffer), size_t(valid))) {
            return SQLITE_IOERR_READ;
        }
    }
    return rc;
}

int cipherWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    CipherFile* f = asCipher(file);
    if (f->kind == FileKind::Database) {
        return writeDatabase(f, buffer, amount, offset);
    }
    if (f->kind == FileKind::Journal) {
        std::vector<uint8_t> copy(static_cast<const uint8_t*>(buffer),
                                  static_cast<const uint8_t*>(buffer) + amount);
        if (!f->owner->cipher().applyStream(uint64_t(offset), copy.data(), copy.size())) {
            return SQLITE_IOERR_WRITE;
        }
        return f->real->pMethods->xWrite(f->real, copy.data(), amount, offset);
    }
    return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
}

int cipherTruncate(sqlite3_file* file, sqlite3_int64 size) {
    CipherFile* f = asCipher(file);
    return f->real->pMethods->xTruncate(f->real, size);
}

int cipherSync(sqlite3_file* file, int flags) {
    CipherFile* f = asCipher(file);
    const int rc = f->real->pMethods->xSync(f->real, flags);
    if (rc == SQLITE_OK && f->newLogName) {
        noteSyncedLog(f->newLogName, true);
        f->newLogName = nullptr;
    }
    return rc;
}

int cipherFileSize(sqlite3_file* file, sqlite3_int64* outSize) {
    return realFileSize(asCipher(file), outSize);
}

int cipherLock(sqlite3_file* file, int level) {
    CipherFile* f = asCipher(file);
    return f->real->pMethods->xLock(f->real, level);
}

int cipherUnlock(sqlite3_file* file, int level) {
    CipherFile* f = asCipher(file);
    return f->real->pMethods->xUnlock(f->real, level);
}

int cipherCheckReservedLock(sqlite3_file* file, int* outReserved) {
    CipherFile* f = asCipher(file);
    return f->real->pMethods->xCheckReservedLock(f->real, outReserved);
}

int cipherFileControl(sqlite3_file* file, int op, void* arg) {
    CipherFile* f = asCipher(file);
    // Mapped pages would bypass the cipher: keep the base from ever mapping the file.
    if (op == SQLITE_FCNTL_MMAP_SIZE) {
        *static_cast<sqlite3_int64*>(arg) = 0;
        return SQLITE_OK;
    }
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int cipherSectorSize(sqlite3_file* file) {
    CipherFile* f = asCipher(file);
    return f->real->pMethods->xSectorSize(f->real);
}

int cipherDeviceCharacteristics(sqlite3_file* file) {
    CipherFile* f = asCipher(file);
    // Batch-atomic writes would hand SQLite's pages past our write path.
    return f->real->pMethods->xDeviceCharacteristics(f->real) & ~SQLITE_IOCAP_BATCH_ATOMIC;
}

// Version 1: no shared memory (so no WAL) and no xFetch (so no memory-mapped pages).
const sqlite3_io_methods kCipherMethods = {
    1,
    cipherClose,
    cipherRead,
    cipherWrite,
    cipherTruncate,
    cipherSync,
    cipherFileSize,
    cipherLock,
    cipherUnlock,
    cipherCheckReservedLock,
    cipherFileControl,
    cipherSectorSize,
    cipherDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

CipherVfs* ownerOf(sqlite3_vfs* vfs) {
    return static_cast<CipherVfs*>(vfs->pAppData);
}

// Whatever has the name and is not a regular file (a FIFO, a device, a folder): opening a FIFO to read
// waits for a writer that never comes, and reading or deleting the others is no business of a save.
bool isSpecialFile(const char* name) {
    struct stat info {};
    return name && ::stat(name, &info) == 0 && !S_ISREG(info.st_mode);
}

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    CipherVfs* owner = ownerOf(vfs);
    CipherFile* f = asCipher(file);
    std::memset(f, 0, sizeof(CipherFile));
    f->owner = owner;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
    if (flags & SQLITE_OPEN_MAIN_DB) {
        f->kind = FileKind::Database;
    } else if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_WAL)) {
        f->kind = FileKind::Journal;
    } else {
        f->kind = FileKind::Plain;
    }
    f->real->pMethods = nullptr;
    f->base.pMethods = nullptr;
    if (isSpecialFile(name)) {
        log("save: '%s' is not a regular file; it is not opened", name);
        return SQLITE_CANTOPEN;
    }
    const bool madeIfAbsent = name && (flags & SQLITE_OPEN_WAL) && (flags & SQLITE_OPEN_CREATE);
    int rc = SQLITE_CANTOPEN;
    if (madeIfAbsent && isSyncedLog(name) && ::access(name, F_OK) == 0) {
        rc = owner->base()->xOpen(owner->base(), name, f->real, flags & ~SQLITE_OPEN_CREATE, outFlags);
    }
    if (rc != SQLITE_OK || !f->real->pMethods) {
        // Made now, or found without this process having synced its folder entry.
        if (madeIfAbsent) {
            noteSyncedLog(name, false);
            f->newLogName = name;
        }
        rc = owner->base()->xOpen(owner->base(), name, f->real, flags, outFlags);
    }
    if (rc != SQLITE_OK || !f->real->pMethods) {
        f->base.pMethods = nullptr;
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    f->base.pMethods = &kCipherMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    sqlite3_vfs* base = ownerOf(vfs)->base();
    if (isSpecialFile(name)) {
        log("save: '%s' is not a regular file; it is not deleted", name);
        return SQLITE_IOERR_DELETE;
    }
    if (name) {
        noteSyncedLog(name, false);
    }
    return base->xDelete(base, name, syncDir);
}

int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* outResult) {
    sqlite3_vfs* base = ownerOf(vfs)->base();
    return base->xAccess(base, name, flags, outResult);
}

int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    sqlite3_vfs* base = ownerOf(vfs)->base();
    return base->xFullPathname(base, name, size, out);
}

void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) {
    sqlite3_vfs* base = ownerOf(vfs)->base();
    return base->xDlOpen(base, name);
}

void vfsDlError(sqlite3_vfs* vfs, int size, char* out) {
    sqlite3_vfs* base = ownerOf(vfs)->base();
    base->xDlError(base, size, out);
}

void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    sqlite3_vfs* base = ownerOf(vfs)->base();
    return base->xDlSym(base, handle, symbol);
}

void vfsDlClose(sqlite3_vfs* vfs, void* handle) {
    sqlite3_vfs* base = ownerOf(vfs)->base();
    base->xDlClose(base, handle);
}

int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) {
    sqlite3_vfs* base = ownerOf(vfs)->base();
    return base->xRandomness(base, size, out);
}

int vfsSleep(sqlite3_vfs* vfs, int microseconds) {
    sqlite3_vfs* base = ownerOf(vfs)->base();
    return base->xSleep(base, microseconds);
}

int vfsCurrentTime(sqlite3_vfs* vfs, double* out) {
    sqlite3_vfs* base = ownerOf(vfs)->base();
    return base->xCurrentTime(base, out);
}

int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    sqlite3_vfs* base = ownerOf(vfs)->base();
    return base->xGetLastError ? base->xGetLastError(base, size, out) : 0;
}

int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    sqlite3_vfs* base = ownerOf(vfs)->base();
    if (base->iVersion >= 2 && base->xCurrentTimeInt64) {
        return base->xCurrentTimeInt64(base, out);
    }
    double days = 0;
    const int rc = base->xCurrentTime(base, &days);
    *out = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

std::atomic<unsigned> s_nextVfsNumber{0};

} // namespace

CipherVfs::CipherVfs(const PageCipher::Block& key, sqlite3_vfs* base)
    : _name(tessel::joinText("tessel-cipher-", s_nextVfsNumber++)), _cipher(key),
      _base(base ? base : sqlite3_vfs_find(nullptr)), _vfs(std::make_unique<sqlite3_vfs>()) {
    if (!_base || !_cipher.isReady()) {
        log("save: the cipher layer cannot start (no base file system or no AES from libcrypto)");
        return;
    }
    std::memset(_vfs.get(), 0, sizeof(sqlite3_vfs));
    _vfs->iVersion = 2;
    _vfs->szOsFile = static_cast<int>(kRealOffset) + _base->szOsFile;
    _vfs->mxPathname = _base->mxPathname;
    _vfs->zName = _name.c_str();
    _vfs->pAppData = this;
    _vfs->xOpen = vfsOpen;
    _vfs->xDelete = vfsDelete;
    _vfs->xAccess = vfsAccess;
    _vfs->xFullPathname = vfsFullPathname;
    _vfs->xDlOpen = vfsDlOpen;
    _vfs->xDlError = vfsDlError;
    _vfs->xDlSym = vfsDlSym;
    _vfs->xDlClose = vfsDlClose;
    _vfs->xRandomness = vfsRandomness;
    _vfs->xSleep = vfsSleep;
    _vfs->xCurrentTime = vfsCurrentTime;
    _vfs->xGetLastError = vfsGetLastError;
    _vfs->xCurrentTimeInt64 = vfsCurrentTimeInt64;
    _registered = sqlite3_vfs_register(_vfs.get(), 0) == SQLITE_OK;
    if (!_registered) {
        log("save: the cipher layer cannot register with SQLite");
    }
}

CipherVfs::~CipherVfs() {
    if (_registered) {
        sqlite3_vfs_unregister(_vfs.get());
    }
}
