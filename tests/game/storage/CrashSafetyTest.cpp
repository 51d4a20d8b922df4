// Crash safety of saving: a failing disk under the cipher (a write or sync that fails, or is cut short
// with the process then dead to the disk) at every write and sync of one save and of a close that folds
// the log into the database, a child process killed at seeded moments of a save loop, and one killed at
// every write and sync of the first launch. After each the file opens, passes the integrity check and
// holds every save that answered true, each whole or absent; a first launch cut short leaves a new save
// or a whole one, never one that reads as damaged.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "base/TextJoin.h"
#include "data/UserData.h"
#include "storage/FaultDisk.h"
#include "storage/SaveTestSupport.h"

namespace {

const char* const kCrashPassword = "cR4s";

using Fault = save_test::FaultDisk::Fault;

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
    save_test::FaultDisk disk;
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
        disk.arm(Fault::FailWrite, 1 << 30);
        ASSERT_TRUE(data.saveAll(true));
        writes = disk.writes();
        syncs = disk.syncs();
        disk.disarm();
    }
    ASSERT_GT(writes, 2);
    ASSERT_GE(syncs, 1);

    struct Plan {
        Fault fault;
        int count;
        const char* name;
    };
    const Plan plans[] = {
        {Fault::FailWrite, writes, "failed write"},
        {Fault::CutWrite, writes, "cut write"},
        {Fault::FailSync, syncs, "failed sync"},
        {Fault::CutSync, syncs, "cut sync"},
    };
    int tornLogs = 0;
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
            const bool crashed = plan.fault == Fault::CutWrite || plan.fault == Fault::CutSync;
            // The connection goes while the disk is still dead, as a killed process's would.
            qxLocalStorageFree();
            disk.disarm();
            const int found = reloadStamp(path);
            // A cut write of the log leaves a torn frame that the reopen reads through the cipher and
            // leaves out.
            tornLogs += plan.fault == Fault::CutWrite && found == 2 ? 1 : 0;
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
    EXPECT_GT(tornLogs, 0);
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

// Rows big enough that one commit logs more pages than a close keeps in the log: that close folds the
// log into the database.
void writeFoldingRows(int version) {
    ASSERT_TRUE(qxLocalStorageBegin(true));
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(qxLocalStorageSetItem(
            tessel::joinText("row_", i),
            tessel::joinText("v", version, "-", std::string(3000, char('a' + i % 26)))));
    }
    ASSERT_TRUE(qxLocalStorageCommit());
}

// The version every row carries, or -1 when they disagree or one is missing.
int rowsVersion() {
    int version = -2;
    for (int i = 0; i < 300; ++i) {
        std::string value;
        if (!qxLocalStorageGetItem(tessel::joinText("row_", i), value) || value.size() < 2) {
            return -1;
        }
        const int v = std::atoi(value.c_str() + 1);
        if (version != -2 && v != version) {
            return -1;
        }
        version = v;
    }
    return version;
}

TEST_F(CrashSafetyTest, AFaultAtAnyWriteOrSyncOfAFoldLosesNoCommittedRow) {
    // Count the writes and syncs of a close that folds.
    int writes = 0;
    int syncs = 0;
    {
        save_test::ScratchDir dir;
        ASSERT_TRUE(qxLocalStorageInitWith(dir.file("test.db"), kCrashPassword, disk.vfs()));
        writeFoldingRows(1);
        disk.count();
        qxLocalStorageFree();
        writes = disk.writes();
        syncs = disk.syncs();
    }
    // The fold writes the pages into the database and syncs the log and the database.
    ASSERT_GT(writes, 250);
    ASSERT_GE(syncs, 2);
    for (const Fault fault : {Fault::FailWrite, Fault::CutWrite, Fault::FailSync, Fault::CutSync}) {
        const bool isWrite = fault == Fault::FailWrite || fault == Fault::CutWrite;
        const int count = isWrite ? writes : syncs;
        // Every sync, and the writes at the fold's start, its middle and its end.
        for (int n = 1; n <= count; n += isWrite && n > 3 && n < count - 3 ? 41 : 1) {
            SCOPED_TRACE(tessel::joinText(int(fault), " at ", n));
            save_test::ScratchDir dir;
            const std::string path = dir.file("test.db");
            ASSERT_TRUE(qxLocalStorageInitWith(path, kCrashPassword, disk.vfs()));
            writeFoldingRows(1);
            qxLocalStorageFree();
            ASSERT_TRUE(qxLocalStorageInitWith(path, kCrashPassword, disk.vfs()));
            writeFoldingRows(2);
            disk.arm(fault, n);
            qxLocalStorageFree();
            disk.disarm();
            ASSERT_TRUE(qxLocalStorageInitWith(path, kCrashPassword, nullptr));
            EXPECT_EQ(rowsVersion(), 2);
            qxLocalStorageFree();
            EXPECT_EQ(save_test::integrityCheck(path, kCrashPassword), "ok");
        }
    }
}

// The first launch: the save made (or found) and read, as the loading scene's first task does.
bool firstLaunch(const std::string& path, sqlite3_vfs* base) {
    save_test::StoreOver store(kCrashPassword, base);
    UserData data(store, path);
    const bool read = data.loadAll();
    qxLocalStorageFree();
    return read;
}

TEST_F(CrashSafetyTest, AChildKilledAtAnyWriteOrSyncOfTheFirstLaunchLeavesANewSaveOrAGoodOne) {
    int writes = 0;
    int syncs = 0;
    {
        save_test::ScratchDir dir;
        disk.count();
        ASSERT_TRUE(firstLaunch(dir.file("test.db"), disk.vfs()));
        writes = disk.writes();
        syncs = disk.syncs();
        disk.disarm();
    }
    ASSERT_GT(writes, 0);
    ASSERT_GT(syncs, 0);
    int killed = 0;
    for (const Fault fault : {Fault::KillAtWrite, Fault::KillAtSync}) {
        const int count = fault == Fault::KillAtWrite ? writes : syncs;
        for (int n = 1; n <= count; ++n) {
            SCOPED_TRACE(
                tessel::joinText(fault == Fault::KillAtWrite ? "killed at write " : "killed at sync ", n));
            save_test::ScratchDir dir;
            const std::string path = dir.file("test.db");
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                disk.arm(fault, n);
                firstLaunch(path, disk.vfs());
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed";
            ++killed;
            // Never the damaged-save case: the next launch reads a save, the one it finds or a new one.
            EXPECT_TRUE(firstLaunch(path, nullptr));
            EXPECT_EQ(save_test::integrityCheck(path, kCrashPassword), "ok");
            EXPECT_FALSE(save_test::fileExists(path + ".making"));
            // And the one after it reads the same save again.
            EXPECT_TRUE(firstLaunch(path, nullptr));
        }
    }
    EXPECT_EQ(killed, writes + syncs);
}

} // namespace
