// A file system for SQLite over the default one that counts the writes and syncs of the files it opens
// and strikes at the Nth of them from the moment it is armed: Fail answers an I/O error once and carries
// on; Cut writes half the bytes (or skips the sync) and then fails everything after, as if the process
// had died at that point; Kill ends the process at once with SIGKILL (for a child process), leaving on
// disk exactly what the writes before it left. Register it as the default file system to count what the
// process's own store does. It also counts the folder syncs that the file system below makes inside a
// file's sync (or a delete), which no file of its own shows: a sync of the disk all the same.
#pragma once

#include <sqlite3.h>

#include <string>

namespace save_test {

class FaultDisk {
public:
    enum class Fault { None, FailWrite, CutWrite, FailSync, CutSync, KillAtWrite, KillAtSync };

    /// Registers under "tessel-fault-disk"; as SQLite's default file system when asked.
    explicit FaultDisk(bool makeDefault = false);
    /// Unregisters (the previous default comes back).
    ~FaultDisk();
    FaultDisk(const FaultDisk&) = delete;
    FaultDisk& operator=(const FaultDisk&) = delete;

    sqlite3_vfs* vfs() { return &_vfs; }

    /// Starts counting writes and syncs from 0; the fault strikes at number `n` (from 1).
    void arm(Fault fault, int n);
    /// Counts from 0 without any fault.
    void count() { arm(Fault::None, 0); }
    /// Stops the faults; a dead disk comes back (the next process).
    void disarm();
    int writes() const { return _writes; }
    int syncs() const { return _syncs; }
    /// Syncs of a folder by the file system below, since the last arm.
    int folderSyncs() const { return _folderSyncs; }
    /// Syncs of files whose name ends with the suffix ("-wal", ".db"), since the last arm.
    int syncsOf(const std::string& suffix) const;

private:
    struct File;
    struct Methods;
    static FaultDisk* self(sqlite3_vfs* v) { return static_cast<FaultDisk*>(v->pAppData); }
    static int open(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags);
    /// Whether the fault strikes at this operation (counted first); kills the process for a kill fault.
    bool strikes(bool isSync, const char* name);
    /// The unix file system's way to a folder to sync, counted for the disk that counts.
    static int openFolder(const char* name, int* fd);

    sqlite3_vfs _vfs;
    sqlite3_vfs* _base;
    Fault _fault = Fault::None;
    int _target = 0;
    int _writes = 0;
    int _syncs = 0;
    int _folderSyncs = 0;
    bool _dead = false;
    std::string _syncedNames; // each synced file's name, one a line
};

} // namespace save_test
