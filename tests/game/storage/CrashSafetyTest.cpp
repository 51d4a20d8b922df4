// Crash safety of saving: a failing disk under the cipher (a write or sync that fails, or is cut short
// with the process then dead to the disk) at every write and sync of one save, and a child process
// killed at seeded moments of a save loop. After each the file opens, passes the integrity check and
// holds every save that answered true, each whole or absent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include "base/TextJoin.h"
#include "data/UserData.h"
#include "storage/SaveTestSupport.h"

namespace {

const char* const kCrashPassword = "cR4s";

// A file system over the default one that fails the Nth write or sync from the moment it is armed:
// Fail answers an I/O error once and carries on; Cut writes half the bytes (or skips the sync) and then
// fails everything after, as if the process had died at that point.
class FaultDisk {
public:
    enum class Fault { None, FailWrite, CutWrite, FailSync, CutSync };

    FaultDisk() {
        _base = sqlite3_vfs_find(nullptr);
        std::memset(&_vfs, 0, sizeof(_vfs));
        _vfs.iVersion = 1;
        _vfs.szOsFile = int(sizeof(File)) + _base->szOsFile;
        _vfs.mxPathname = _base->mxPathname;
        _vfs.zName = "tessel-fault-disk";
        _vfs.pAppData = this;
        _vfs.xOpen = open;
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
        sqlite3_vfs_register(&_vfs, 0);
    }
    ~FaultDisk() { sqlite3_vfs_unregister(&_vfs); }

    sqlite3_vfs* vfs() { return &_vfs; }

    /// Starts counting writes and syncs; the fault strikes at number `n` (from 1).
    void arm(Fault fault, int n) {
        _fault = fault;
        _target = n;
        _writes = _syncs = 0;
        _dead = false;
    }
    /// Stops the faults; a dead disk comes back (the next process).
    void disarm() {
        _fault = Fault::None;
        _dead = false;
    }
    int writes() const { return _writes; }
    int syncs() const { return _syncs; }

private:
    struct File {
        sqlite3_file base;
        FaultDisk* disk;
        sqlite3_file* real;
    };

    static FaultDisk* self(sqlite3_vfs* v) { return static_cast<FaultDisk*>(v->pAppData); }
    static File* file(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

    static int open(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        FaultDisk* disk = self(v);
        File* ours = file(f);
        ours->disk = disk;
        ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
        ours->real->pMethods = nullptr;
        if (disk->_dead) {
            f->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
        const int rc = disk->_base->xOpen(disk->_base, name, ours->real, flags, outFlags);
        f->pMethods = rc == SQLITE_OK ? &kMethods : nullptr;
        return rc;
    }

    static const sqlite3_io_methods kMethods;

    sqlite3_vfs _vfs;
    sqlite3_vfs* _base;
    Fault _fault = Fault::None;
    int _target = 0;
    int _writes = 0;
    int _syncs = 0;
    bool _dead = false;

    friend struct Methods;
};

struct Methods {
    using File = FaultDisk::File;
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static FaultDisk* disk(sqlite3_file* f) { return reinterpret_cast<File*>(f)->disk; }

    static int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
    static int read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
        return disk(f)->_dead ? SQLITE_IOERR_READ : real(f)->pMethods->xRead(real(f), b, n, o);
    }
    static int write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        FaultDisk* d = disk(f);
        if (d->_dead) {
            return SQLITE_IOERR_WRITE;
        }
        const bool strikes = d->_fault != FaultDisk::Fault::None && ++d->_writes == d->_target;
        if (strikes && d->_fault == FaultDisk::Fault::FailWrite) {
            return SQLITE_IOERR_WRITE;
        }
        if (strikes && d->_fault == FaultDisk::Fault::CutWrite) {
            real(f)->pMethods->xWrite(real(f), b, n / 2, o);
            d->_dead = true;
            return SQLITE_IOERR_WRITE;
        }
        return real(f)->pMethods->xWrite(real(f), b, n, o);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        return disk(f)->_dead ? SQLITE_IOERR_TRUNCATE : real(f)->pMethods->xTruncate(real(f), size);
    }
    static int sync(sqlite3_file* f, int flags) {
        FaultDisk* d = disk(f);
        if (d->_dead) {
            return SQLITE_IOERR_FSYNC;
        }
        const bool strikes = d->_fault != FaultDisk::Fault::None && ++d->_syncs == d->_target;
        if (strikes && d->_fault == FaultDisk::Fault::FailSync) {
            return SQLITE_IOERR_FSYNC;
        }
        if (strikes && d->_fault == FaultDisk::Fault::CutSync) {
            d->_dead = true;
            return SQLITE_IOERR_FSYNC;
        }
        return real(f)->pMethods->xSync(real(f), flags);
    }
    static int fileSize(sqlite3_file* f, sqlite3_int64* out) {
        return disk(f)->_dead ? SQLITE_IOERR_FSTAT : real(f)->pMethods->xFileSize(real(f), out);
    }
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
};

const sqlite3_io_methods FaultDisk::kMethods = {1,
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

// One save's worth of changes: several keys of several types, all carrying the save's number, and
// enough of the bag to spread the save over more than one page.
void stamp(UserData& data, int n) {
    SaveRecord& r = data.current();
    r.gold = std::to_string(1000 + n);
    r.tiliNum = n;
    r.nick = tessel::joinText("save-", n);
    r.weaponAttack[7] = {n, n + 1, n + 2, n + 3};
    r.dailyReward[3] = n % 2 == 1;
    for (int page = 0; page < save_counts::kBagPages; ++page) {
        for (int slot = 0; slot < save_counts::kBagSlotsPerPage; ++slot) {
            r.itemPosConfig[page][slot] = n * 100 + slot;
        }
    }
}

// The save number every stamped key carries, or -1 when they disagree (a torn save).
int stampOf(UserData& data) {
    const SaveRecord& r = data.current();
    const int n = r.tiliNum;
    bool whole = r.gold == std::to_string(1000 + n) && r.nick == (n == 0 ? "" : tessel::joinText("save-", n));
    if (n != 0) {
        whole = whole && r.weaponAttack[7] == SaveQuad{n, n + 1, n + 2, n + 3} &&
                r.dailyReward[3] == (n % 2 == 1);
        for (int page = 0; page < save_counts::kBagPages; ++page) {
            for (int slot = 0; slot < save_counts::kBagSlotsPerPage; ++slot) {
                whole = whole && r.itemPosConfig[page][slot] == n * 100 + slot;
            }
        }
    }
    return whole ? n : -1;
}

int reloadStamp(const std::string& path) {
    save_test::StoreOver store(kCrashPassword, nullptr);
    UserData data(store, path);
    EXPECT_TRUE(data.loadAll());
    return stampOf(data);
}

class CrashSafetyTest : public ::testing::Test {
protected:
    void TearDown() override { qxLocalStorageFree(); }
    FaultDisk disk;
};

TEST_F(CrashSafetyTest, AFaultAtAnyWriteOrSyncOfASaveKeepsTheFileWholeAndTheSaveAllOrNothing) {
    // Count the writes and syncs of the third save on a healthy disk.
    int writes = 0;
    int syncs = 0;
    {
        save_test::ScratchDir dir;
        save_test::StoreOver store(kCrashPassword, disk.vfs());
        UserData data(store, dir.file("test.db"));
        data.loadAll();
        for (int n = 1; n <= 2; ++n) {
            stamp(data, n);
            ASSERT_TRUE(data.saveAll(true));
        }
        stamp(data, 3);
        disk.arm(FaultDisk::Fault::FailWrite, 1 << 30);
        ASSERT_TRUE(data.saveAll(true));
        writes = disk.writes();
        syncs = disk.syncs();
        disk.disarm();
    }
    ASSERT_GT(writes, 2);
    ASSERT_GT(syncs, 1);

    struct Plan {
        FaultDisk::Fault fault;
        int count;
        const char* name;
    };
    const Plan plans[] = {
        {FaultDisk::Fault::FailWrite, writes, "failed write"},
        {FaultDisk::Fault::CutWrite, writes, "cut write"},
        {FaultDisk::Fault::FailSync, syncs, "failed sync"},
        {FaultDisk::Fault::CutSync, syncs, "cut sync"},
    };
    int hotJournals = 0;
    for (const Plan& plan : plans) {
        for (int n = 1; n <= plan.count; ++n) {
            SCOPED_TRACE(std::string(plan.name) + " " + std::to_string(n));
            save_test::ScratchDir dir;
            const std::string path = dir.file("test.db");
            save_test::StoreOver store(kCrashPassword, disk.vfs());
            UserData data(store, path);
            data.loadAll();
            for (int s = 1; s <= 2; ++s) {
                stamp(data, s);
                ASSERT_TRUE(data.saveAll(true));
            }
            stamp(data, 3);
            disk.arm(plan.fault, n);
            const bool answered = data.saveAll(true);
            const bool crashed =
                plan.fault == FaultDisk::Fault::CutWrite || plan.fault == FaultDisk::Fault::CutSync;
            // The connection goes while the disk is still dead, as a killed process's would.
            qxLocalStorageFree();
            disk.disarm();
            hotJournals += save_test::fileExists(path + "-journal") ? 1 : 0;
            const int found = reloadStamp(path);
            EXPECT_EQ(save_test::integrityCheck(path, kCrashPassword), "ok");
            if (answered) {
                EXPECT_EQ(found, 3);
            } else {
                EXPECT_TRUE(found == 2 || found == 3) << "found save " << found;
            }
            if (!answered && !crashed) {
                // The failed save stays pending and goes through on the next one.
                EXPECT_TRUE(data.saveAll(true));
                EXPECT_EQ(reloadStamp(path), 3);
            }
            qxLocalStorageFree();
        }
    }
    // Some faults left a journal behind that the reopen had to play back through the cipher.
    EXPECT_GT(hotJournals, 0);
}

TEST_F(CrashSafetyTest, AChildKilledDuringASaveLoopLeavesEveryConfirmedSaveWhole) {
    std::mt19937 seeds(20161010);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(tessel::joinText("round ", round));
        save_test::ScratchDir dir;
        const std::string path = dir.file("test.db");
        int confirmations[2];
        ASSERT_EQ(pipe(confirmations), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(confirmations[0]);
            save_test::StoreOver store(kCrashPassword, nullptr);
            UserData data(store, path);
            data.loadAll();
            for (int n = 1; n < 100000; ++n) {
                stamp(data, n);
                if (data.saveAll(n % 3 == 0)) {
                    const int32_t confirmed = n;
                    if (write(confirmations[1], &confirmed, sizeof(confirmed)) != sizeof(confirmed)) {
                        _exit(3);
                    }
                }
            }
            _exit(0);
        }
        close(confirmations[1]);
        const int waitFor = 1 + int(seeds() % 15);
        int32_t lastConfirmed = 0;
        int32_t value = 0;
        int seen = 0;
        while (seen < waitFor && read(confirmations[0], &value, sizeof(value)) == sizeof(value)) {
            lastConfirmed = value;
            ++seen;
        }
        usleep(useconds_t(seeds() % 4000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (read(confirmations[0], &value, sizeof(value)) == sizeof(value)) {
            lastConfirmed = value;
        }
        close(confirmations[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";
        const int found = reloadStamp(path);
        EXPECT_EQ(save_test::integrityCheck(path, kCrashPassword), "ok");
        EXPECT_GE(found, lastConfirmed);
        EXPECT_LE(found, lastConfirmed + 1);
        qxLocalStorageFree();
    }
}

} // namespace
