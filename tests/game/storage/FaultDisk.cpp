/*
 * Puts a SQLite VFS in front of the one that was default at construction, counts the writes and
 * syncs passing through, and makes a chosen one fail, stop halfway or kill the process. Opening a
 * file wraps the real file in a File, through which the I/O methods find their disk and ask
 * strikes whether the fault is due. A cut marks the disk dead, and data calls, opens and deletes
 * then fail until arm or disarm. Folder syncs are counted apart, through a process-wide hook in
 * the unix VFS. A disk must outlive the connections that use it.
 */
#include "storage/FaultDisk.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace save_test {

namespace {
// The disk whose count the folder syncs go to, and the unix file system's own way to a folder.
FaultDisk* s_folderCounter = nullptr;
int (*s_openFolder)(const char*, int*) = nullptr;
} // namespace

// This replaces a system call that carries no context pointer, so the disk and the original
// function are reached through statics. The attempt is counted even if opening the folder then
// fails.
int FaultDisk::openFolder(const char* name, int* fd) {
    if (s_folderCounter) {
        ++s_folderCounter->_folderSyncs;
    }
    return s_openFolder(name, fd);
}

// SQLite sees only the sqlite3_file at the front, and Methods casts that pointer back to File, so
// base must stay the first member.
struct FaultDisk::File {
    sqlite3_file base;
    FaultDisk* disk;
    sqlite3_file* real;
    const char* name;
};

struct FaultDisk::Methods {
    static File* file(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return file(f)->real; }
    static FaultDisk* disk(sqlite3_file* f) { return file(f)->disk; }

    // Closing passes through even on a dead disk, so the real file is still released when the
    // connection is freed.
    static int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
    static int read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
        return disk(f)->_dead ? SQLITE_IOERR_READ : real(f)->pMethods->xRead(real(f), b, n, o);
    }
    static int write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        FaultDisk* d = disk(f);
        if (d->_dead) {
            return SQLITE_IOERR_WRITE;
        }
        // A fault hits one call only: after FailWrite the counter has moved past the target and
        // later writes go through.
        if (d->strikes(false, file(f)->name)) {
            if (d->_fault == Fault::FailWrite) {
                return SQLITE_IOERR_WRITE;
            }
            if (d->_fault == Fault::CutWrite) {
                // The first half really lands, so a 4096-byte write leaves 2048 new bytes in the
                // file before the disk goes dead.
                real(f)->pMethods->xWrite(real(f), b, n / 2, o);
                d->_dead = true;
                return SQLITE_IOERR_WRITE;
            }
        }
        return real(f)->pMethods->xWrite(real(f), b, n, o);
    }
    // Truncations are refused on a dead disk but not counted, so they never shift which write or
    // sync a fault hits.
    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        return disk(f)->_dead ? SQLITE_IOERR_TRUNCATE : real(f)->pMethods->xTruncate(real(f), size);
    }
    static int sync(sqlite3_file* f, int flags) {
        FaultDisk* d = disk(f);
        if (d->_dead) {
            return SQLITE_IOERR_FSYNC;
        }
        if (d->strikes(true, file(f)->name)) {
            if (d->_fault == Fault::FailSync) {
                return SQLITE_IOERR_FSYNC;
            }
            if (d->_fault == Fault::CutSync) {
                // The real sync is skipped, but writes already passed on stay in the real file.
                d->_dead = true;
                return SQLITE_IOERR_FSYNC;
            }
        }
        return real(f)->pMethods->xSync(real(f), flags);
    }
    static int fileSize(sqlite3_file* f, sqlite3_int64* out) {
        return disk(f)->_dead ? SQLITE_IOERR_FSTAT : real(f)->pMethods->xFileSize(real(f), out);
    }
    // Locks ignore the dead state, so a connection closing on a dead disk can still give them up.
    static int lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
    static int unlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
    static int checkReserved(sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    }
    static int control(sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    }
    static int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int characteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }

    static const sqlite3_io_methods kMethods;
};

// Version 1 tells SQLite that the shared memory and mapping entries are absent, hence the nulls. A
// write-ahead log then works only in exclusive locking mode.
const sqlite3_io_methods FaultDisk::Methods::kMethods = {1,
                                                         Methods::close,
                                                         Methods::read,
                                                         Methods::write,
                                                         Methods::truncate,
                                                         Methods::sync,
                                                         Methods::fileSize,
                                                         Methods::lock,
                                                         Methods::unlock,
                                                         Methods::checkReserved,
                                                         Methods::control,
                                                         Methods::sectorSize,
                                                         Methods::characteristics,
                                                         nullptr,
                                                         nullptr,
                                                         nullptr,
                                                         nullptr,
                                                         nullptr,
                                                         nullptr};

FaultDisk::FaultDisk(bool makeDefault) {
    // The base is looked up before this disk registers; with makeDefault set, a later lookup would
    // return the disk itself and its calls would recurse.
    _base = sqlite3_vfs_find(nullptr);
    std::memset(&_vfs, 0, sizeof(_vfs));
    _vfs.iVersion = 1;
    // SQLite allocates this many bytes per open file: our File first, then the base's own
    // structure right behind it.
    _vfs.szOsFile = int(sizeof(File)) + _base->szOsFile;
    _vfs.mxPathname = _base->mxPathname;
    _vfs.zName = "tessel-fault-disk";
    _vfs.pAppData = this;
    _vfs.xOpen = open;
    // A dead disk refuses deletes too, so the files stay as the cut left them.
    _vfs.xDelete = [](sqlite3_vfs* v, const char* name, int syncDir) {
        FaultDisk* disk = self(v);
        return disk->_dead ? SQLITE_IOERR_DELETE : disk->_base->xDelete(disk->_base, name, syncDir);
    };
    _vfs.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
        return self(v)->_base->xAccess(self(v)->_base, name, flags, out);
    };
    _vfs.xFullPathname = [](sqlite3_vfs* v, const char* name, int size, char* out) {
        return self(v)->_base->xFullPathname(self(v)->_base, name, size, out);
    };
    _vfs.xRandomness = [](sqlite3_vfs* v, int size, char* out) {
        return self(v)->_base->xRandomness(self(v)->_base, size, out);
    };
    _vfs.xSleep = [](sqlite3_vfs* v, int us) { return self(v)->_base->xSleep(self(v)->_base, us); };
    _vfs.xCurrentTime = [](sqlite3_vfs* v, double* out) {
        return self(v)->_base->xCurrentTime(self(v)->_base, out);
    };
    // The first disk alive counts the folder syncs (the unix file system's, whatever is default).
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    // System calls can be replaced only from VFS version 3 on. The original is saved before the
    // swap because openFolder forwards to it.
    if (!s_folderCounter && unix && unix->iVersion >= 3) {
        s_openFolder =
            reinterpret_cast<int (*)(const char*, int*)>(unix->xGetSystemCall(unix, "openDirectory"));
        if (s_openFolder &&
            unix->xSetSystemCall(unix, "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(&openFolder)) ==
                SQLITE_OK) {
            s_folderCounter = this;
        }
    }
    // SQLite keeps the pointer to _vfs, so the disk must stay at the same address until its
    // destructor unregisters it.
    sqlite3_vfs_register(&_vfs, makeDefault ? 1 : 0);
}

// Only the disk that owns the hook removes it; setting the call to null restores SQLite's built-in
// one. Another disk still alive does not take over the counting.
FaultDisk::~FaultDisk() {
    sqlite3_vfs_unregister(&_vfs);
    if (s_folderCounter == this) {
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        unix->xSetSystemCall(unix, "openDirectory", nullptr);
        s_folderCounter = nullptr;
    }
}

// n counts from 1 after this call: with n = 3 two operations of the fault's kind pass and the
// third is hit. An n beyond reach just counts.
void FaultDisk::arm(Fault fault, int n) {
    _fault = fault;
    _target = n;
    _writes = _syncs = _folderSyncs = 0;
    _dead = false;
    _syncedNames.clear();
}

// The counts and synced names are kept, and counting goes on; only the fault and the dead state
// are cleared.
void FaultDisk::disarm() {
    _fault = Fault::None;
    _dead = false;
}

// Each entry ends in a newline, so the search finds an end every time. With "a.db-wal" and "a.db"
// recorded, the suffix "-wal" gives 1.
int FaultDisk::syncsOf(const std::string& suffix) const {
    int count = 0;
    size_t start = 0;
    while (start < _syncedNames.size()) {
        const size_t end = _syncedNames.find('\n', start);
        const std::string name = _syncedNames.substr(start, end - start);
        if (name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            ++count;
        }
        start = end + 1;
    }
    return count;
}

// Writes and syncs are counted whether or not a fault is armed, and before the real call is made.
// Operations of the other kind never trigger the fault.
bool FaultDisk::strikes(bool isSync, const char* name) {
    int& counter = isSync ? _syncs : _writes;
    ++counter;
    if (isSync) {
        _syncedNames += name ? name : "";
        _syncedNames += '\n';
    }
    const bool ofThisKind =
        isSync ? (_fault == Fault::FailSync || _fault == Fault::CutSync || _fault == Fault::KillAtSync)
               : (_fault == Fault::FailWrite || _fault == Fault::CutWrite || _fault == Fault::KillAtWrite);
    if (!ofThisKind || counter != _target) {
        return false;
    }
    // The process dies before the counted operation reaches the real file, and SIGKILL lets no
    // cleanup run.
    if (_fault == Fault::KillAtWrite || _fault == Fault::KillAtSync) {
        ::kill(::getpid(), SIGKILL);
        ::_exit(9); // not reached
    }
    return true;
}

int FaultDisk::open(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    FaultDisk* disk = self(v);
    File* ours = reinterpret_cast<File*>(f);
    ours->disk = disk;
    // The real file lives in the space that szOsFile reserved directly after ours.
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    ours->real->pMethods = nullptr;
    // Only the pointer is kept: SQLite holds the name valid until the file is closed. It is null
    // for a temporary file, which strikes records as an empty entry.
    ours->name = name;
    if (disk->_dead) {
        f->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    const int rc = disk->_base->xOpen(disk->_base, name, ours->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so it must be null
    // unless the real open succeeded.
    f->pMethods = rc == SQLITE_OK ? &Methods::kMethods : nullptr;
    return rc;
}

} // namespace save_test
