// The encrypted store on real files: round trips, refusals that leave the file as it was, no stored
// value in plain text on disk (log and journal included), one data sync a commit, special files named as the
// journal or the log refused without waiting on them, and many open/close cycles without leaks.
#include "storage/QxLocalStorage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/TextJoin.h"
#include "storage/CipherVfs.h"
#include "storage/FaultDisk.h"
#include "storage/SaveTestSupport.h"
#include "support/LogCapture.h"

namespace {

using save_test::contains;
using save_test::readFile;

const char* const kPassword = "k9Q!";

// The store is reached through free functions without a handle, so these tests share one store in
// the process. The fixture gives each test its own folder and path, and closes the store
// afterwards so that nothing open carries over to the next test.
class QxLocalStorageTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, and before the members are destroyed, so the store is
    // closed while its folder still exists. Many tests have already closed the store by then, so a
    // second free must do no harm.
    void TearDown() override { qxLocalStorageFree(); }

    // The null last argument names no file system to build on; the sync tests pass a FaultDisk
    // there instead.
    bool openWith(const std::string& password) { return qxLocalStorageInitWith(path, password, nullptr); }

    // Writes the rows in one transaction and closes the store, so the caller finds a finished save
    // on disk and must open it again to read. A failed ASSERT returns from this helper only: the
    // calling test still goes on.
    void writeRows(const std::vector<std::pair<std::string, std::string>>& rows) {
        ASSERT_TRUE(openWith(kPassword));
        ASSERT_TRUE(qxLocalStorageBegin(true));
        for (const auto& [key, value] : rows) {
            ASSERT_TRUE(qxLocalStorageSetItem(key, value));
        }
        ASSERT_TRUE(qxLocalStorageCommit());
        qxLocalStorageFree();
    }

    save_test::ScratchDir dir;
    // Must stay below `dir`: members are initialised in the order of their declaration, and the
    // path is made from the folder.
    std::string path = dir.file("test.db");
};

TEST_F(QxLocalStorageTest, RowsSurviveAReopenAndAReplaceKeepsOneRow) {
    // key_nick comes twice in the same transaction, so the second write has to replace a row that
    // is not committed yet.
    writeRows({{"key_nick", "first"}, {"key_nick", "second"}, {"key_tili_num", "42"}});
    EXPECT_FALSE(qxLocalStorageIsInit());
    ASSERT_TRUE(openWith(kPassword));
    EXPECT_TRUE(qxLocalStorageIsInit());
    std::string value = "untouched";
    ASSERT_TRUE(qxLocalStorageGetItem("key_nick", value));
    EXPECT_EQ(value, "second");
    ASSERT_TRUE(qxLocalStorageGetItem("key_tili_num", value));
    EXPECT_EQ(value, "42");
    // Set again because the reads before have filled it: a read that finds nothing must leave the
    // caller's string alone.
    value = "untouched";
    EXPECT_FALSE(qxLocalStorageGetItem("never_written", value));
    EXPECT_EQ(value, "untouched");
    // A second init keeps the connection: a write through it is seen without reopening.
    EXPECT_TRUE(qxLocalStorageInit("/nonexistent/elsewhere.db"));
    // Goes to the file opened first, not to the path given to the second init. The reopen below
    // proves it by finding the key in `path`.
    ASSERT_TRUE(qxLocalStorageSetItem("after", "x"));
    qxLocalStorageFree();
    ASSERT_TRUE(openWith(kPassword));
    EXPECT_TRUE(qxLocalStorageGetItem("after", value));
}

TEST_F(QxLocalStorageTest, AnEmptyPathIsAnInMemoryStoreLostAtClose) {
    ASSERT_TRUE(qxLocalStorageInitWith("", kPassword, nullptr));
    ASSERT_TRUE(qxLocalStorageSetItem("k", "v"));
    std::string value;
    EXPECT_TRUE(qxLocalStorageGetItem("k", value));
    qxLocalStorageFree();
    // Same empty path and password as before, so a row that is still found could only come from a
    // store that outlived its close.
    ASSERT_TRUE(qxLocalStorageInitWith("", kPassword, nullptr));
    EXPECT_FALSE(qxLocalStorageGetItem("k", value));
}

// Opens a database through SQLite's default file system, without the cipher. The caller owns the
// connection and must close it. The result code is not passed on, so a failed open shows up at the
// caller's first statement.
sqlite3* openPlain(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    return db;
}

TEST_F(QxLocalStorageTest, FilesThatDoNotAnswerThePasswordAreRefusedAndLeftAsTheyWere) {
    writeRows({{"key_nick", "mine"}});
    const std::vector<unsigned char> encrypted = readFile(path);

    save_test::ScratchDir other;
    const std::string plainPath = other.file("plain.db");
    sqlite3* db = openPlain(plainPath);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE data(key TEXT PRIMARY KEY,value TEXT);"
                           "INSERT INTO data VALUES('key_nick','plain');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Without any password the encrypted file is no database to plain SQLite either (read only: a plain
    // connection would take the save's log for an empty one of its own and delete it at its close).
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // SQLite reads the file only when a statement needs it, so the open above succeeds and the
    // refusal comes here.
    EXPECT_NE(sqlite3_exec(db, "SELECT * FROM data;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(readFile(path), encrypted);

    struct Row {
        const char* name;
        std::string file;
        std::string password;
    };
    std::vector<unsigned char> random(8192);
    for (size_t i = 0; i < random.size(); ++i) {
        // Scrambled bytes that are the same in every run, so a failure can be repeated: index 0
        // gives 0 and index 1 gives 2654435761 >> 13 = 324027, whose low byte is 187.
        random[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    }
    const std::string randomPath = other.file("random.db");
    save_test::writeFile(randomPath, random);
    const std::string truncatedPath = other.file("truncated.db");
    // 20 bytes keep the 16 of the first cipher block but stop in the middle of the plain fields at
    // 16..23.
    save_test::writeFile(truncatedPath,
                         std::vector<unsigned char>(encrypted.begin(), encrypted.begin() + 20));
    // Only a missing file is a new store; an empty one is a save that lost its contents.
    const std::string emptyPath = other.file("empty.db");
    save_test::writeFile(emptyPath, {});
    const Row rows[] = {
        {"an empty file", emptyPath, kPassword}, {"another password", path, "k9Q?"},
        {"an empty password", path, ""},         {"a plain SQLite file", plainPath, kPassword},
        {"random bytes", randomPath, kPassword}, {"a file cut inside its header", truncatedPath, kPassword},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Taken for each row, since the rows use different files, and compared after the close so
        // that a write made by the close would show as well.
        const std::vector<unsigned char> before = readFile(row.file);
        tessel::test::LogCapture capture;
        EXPECT_FALSE(qxLocalStorageInitWith(row.file, row.password, nullptr));
        EXPECT_TRUE(capture.sawLineContaining("Error initializing DB"));
        // A refused open still counts as initialised, though not as usable. The two questions have
        // different answers here, and a caller that wants to know whether it can store anything
        // must ask the second.
        EXPECT_TRUE(qxLocalStorageIsInit());
        EXPECT_FALSE(qxLocalStorageIsUsable());
        std::string value = "kept";
        EXPECT_FALSE(qxLocalStorageGetItem("key_nick", value));
        EXPECT_EQ(value, "kept");
        EXPECT_FALSE(qxLocalStorageSetItem("key_nick", "overwritten"));
        EXPECT_FALSE(qxLocalStorageBegin(true));
        // Needed before the next row: the refused store still counts as initialised, and each row
        // is to start from a closed one.
        qxLocalStorageFree();
        EXPECT_EQ(readFile(row.file), before);
        EXPECT_FALSE(save_test::fileExists(row.file + "-journal"));
    }
    // Two of the rows tried this file with a wrong or empty password; the right one must still
    // open it.
    ASSERT_TRUE(openWith(kPassword));
    std::string value;
    ASSERT_TRUE(qxLocalStorageGetItem("key_nick", value));
    EXPECT_EQ(value, "mine");
}

TEST_F(QxLocalStorageTest, AFifoOrAFolderNamedAsTheSaveIsRefusedWithoutWaitingOnIt) {
    for (const char* kind : {"fifo", "folder"}) {
        SCOPED_TRACE(kind);
        const std::string special = dir.file(std::string(kind) + ".db");
        if (std::string(kind) == "fifo") {
            // No writer ever comes: opening it to read the usual way would wait for good.
            ASSERT_EQ(::mkfifo(special.c_str(), 0600), 0);
        } else {
            ASSERT_EQ(::mkdir(special.c_str(), 0700), 0);
        }
        tessel::test::LogCapture capture;
        EXPECT_FALSE(qxLocalStorageInitWith(special, kPassword, nullptr));
        // The message must carry the path and the reason, which shows that the file was refused
        // for its kind and not for its contents.
        EXPECT_TRUE(capture.sawLineContaining(
            tessel::joinText("Error initializing DB: '", special, "' is not a regular file")));
        EXPECT_FALSE(qxLocalStorageIsUsable());
        EXPECT_FALSE(qxLocalStorageSetItem("key_nick", "x"));
        qxLocalStorageFree();
        struct stat info {};
        // stat looks the name up without opening it, so it cannot wait on the FIFO as an open for
        // reading would.
        ASSERT_EQ(::stat(special.c_str(), &info), 0);
        // One comparison serves both kinds: the FIFO must still be a FIFO, and the folder must not
        // have become one.
        EXPECT_EQ(std::string(kind) == "fifo", S_ISFIFO(info.st_mode));
        EXPECT_FALSE(save_test::fileExists(special + "-journal"));
    }
}

TEST_F(QxLocalStorageTest, AFifoNamedAsTheJournalOrTheLogIsRefusedWithoutWaitingOnIt) {
    for (const char* suffix : {"-journal", "-wal"}) {
        SCOPED_TRACE(suffix);
        writeRows({{"key_nick", "mine"}});
        // The FIFO below needs the log's name to be free, as mkfifo fails on a name that exists.
        // The row must also be readable from the database file alone, because no log is there when
        // it is read at the end of the round.
        ASSERT_TRUE(save_test::foldLog(path, kPassword));
        const std::string special = path + suffix;
        ASSERT_EQ(::mkfifo(special.c_str(), 0600), 0);
        const std::vector<unsigned char> before = readFile(path);
        {
            tessel::test::LogCapture capture;
            // A wait on the FIFO ends the test program here instead of hanging it.
            ::alarm(30);
            EXPECT_FALSE(openWith(kPassword));
            ::alarm(0);
            EXPECT_TRUE(capture.sawLineContaining(tessel::joinText("'", special, "' is not a regular file")));
            EXPECT_FALSE(qxLocalStorageIsUsable());
            qxLocalStorageFree();
        }
        struct stat info {};
        ASSERT_EQ(::stat(special.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it is";
        EXPECT_EQ(readFile(path), before);
        // With the FIFO gone the same save opens again, so the FIFO alone was the reason for the
        // refusal. It also clears the way for the second suffix.
        ASSERT_EQ(::unlink(special.c_str()), 0);
        ASSERT_TRUE(openWith(kPassword));
        std::string value;
        ASSERT_TRUE(qxLocalStorageGetItem("key_nick", value));
        EXPECT_EQ(value, "mine");
        qxLocalStorageFree();
    }
}

TEST_F(QxLocalStorageTest, ACommitSyncsTheDiskOnceAndAnOpenOrACloseNotAtAll) {
    save_test::FaultDisk disk;
    // The log is made, and its entry in the folder synced, here.
    writeRows({{"key_nick", "mine"}});
    // Three rounds, because from the second on the open finds a log left by a store that ran on
    // the counted disk itself, and not only the one made by writeRows.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Sets the counters back to 0, so the numbers below belong to this round alone.
        disk.count();
        ASSERT_TRUE(qxLocalStorageInitWith(path, kPassword, disk.vfs()));
        EXPECT_EQ(disk.syncs(), 0) << "the open";
        ASSERT_TRUE(qxLocalStorageBegin(true));
        // 40 rows of 200 bytes in one transaction: a sync for each row would show as 40 and not as
        // 1.
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(
                qxLocalStorageSetItem(tessel::joinText("key_", round, "_", i), std::string(200, 'v')));
        }
        ASSERT_TRUE(qxLocalStorageCommit());
        EXPECT_EQ(disk.syncs(), 1) << "the commit";
        // One sync in total and one on the log together mean that the database file itself was not
        // synced by the commit.
        EXPECT_EQ(disk.syncsOf("-wal"), 1) << "the log's";
        EXPECT_EQ(disk.folderSyncs(), 0) << "the log's folder entry was synced when it was made";
        qxLocalStorageFree();
        // The counters still run from before the open, so an unchanged 1 means that the close
        // added no sync.
        EXPECT_EQ(disk.syncs(), 1) << "the close";
        EXPECT_EQ(disk.folderSyncs(), 0) << "the close";
    }
}

TEST_F(QxLocalStorageTest, ALogMadeAnewHasItsFolderEntrySyncedAtItsFirstCommit) {
    save_test::FaultDisk disk;
    writeRows({{"key_nick", "mine"}});
    // Gone behind the store's back (a fresh game moves it aside): made again, its folder entry is new.
    ASSERT_EQ(::unlink((path + "-wal").c_str()), 0);
    disk.count();
    ASSERT_TRUE(qxLocalStorageInitWith(path, kPassword, disk.vfs()));
    ASSERT_TRUE(qxLocalStorageBegin(true));
    ASSERT_TRUE(qxLocalStorageSetItem("key_nick", "again"));
    ASSERT_TRUE(qxLocalStorageCommit());
    // A lower bound, as the number of folder syncs is up to the file system below; what matters is
    // that the new name is not left unsynced. Without that, a power cut could lose the log's
    // folder entry and the commit with it.
    EXPECT_GE(disk.folderSyncs(), 1);
    qxLocalStorageFree();
    ASSERT_TRUE(openWith(kPassword));
    std::string value;
    ASSERT_TRUE(qxLocalStorageGetItem("key_nick", value));
    EXPECT_EQ(value, "again");
}

TEST_F(QxLocalStorageTest, NoStoredValueReachesTheDiskInPlainText) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < 200; ++i) {
        rows.emplace_back(tessel::joinText("key_secret_", i), tessel::joinText("committed-value-", i));
    }
    writeRows(rows);
    // The commit went to the log, which stays beside the database for the next open.
    const std::vector<unsigned char> log = readFile(path + "-wal");
    // Guards the two checks below: an empty or missing log would contain no plain text either, and
    // they would pass without proving anything.
    ASSERT_GT(log.size(), 4096u);
    EXPECT_FALSE(contains(log, "committed-value-"));
    EXPECT_FALSE(contains(log, "key_secret_"));

    // Rows enough to make the close fold the log into the database.
    rows.clear();
    // 300 values of about 3000 bytes are some 900,000 bytes. Keys 0 to 199 replace the rows
    // written before, and 200 to 299 are new.
    for (int i = 0; i < 300; ++i) {
        rows.emplace_back(tessel::joinText("key_secret_", i),
                          tessel::joinText("folded-", i, std::string(3000, 'x')));
    }
    writeRows(rows);
    std::vector<unsigned char> file = readFile(path);
    // The size shows that the values did reach the database file, so the searches below look at
    // pages that hold them.
    ASSERT_GT(file.size(), 300u * 3000u) << "the close folded the log into the database";
    EXPECT_FALSE(contains(file, "folded-"));
    EXPECT_FALSE(contains(file, "committed-value-"));
    EXPECT_FALSE(contains(file, "key_secret_"));
    // The magic at the start of a plain database must be hidden too, though the fields right after
    // it stay readable.
    EXPECT_FALSE(contains(file, "SQLite format 3"));
    EXPECT_FALSE(contains(readFile(path + "-wal"), "folded-"));
    // Bytes 16..23 are the plain header fields: 4096-byte pages, format versions 2 (the log),
    // payload fractions.
    const std::vector<unsigned char> fields(file.begin() + 16, file.begin() + 24);
    EXPECT_EQ(fields, (std::vector<unsigned char>{0x10, 0x00, 2, 2, 0, 0x40, 0x20, 0x20}));
    ASSERT_TRUE(openWith(kPassword));
    std::string value;
    // The last row written, read back whole: the searches above would also pass on a file of
    // garbage.
    ASSERT_TRUE(qxLocalStorageGetItem("key_secret_299", value));
    EXPECT_EQ(value, tessel::joinText("folded-", 299, std::string(3000, 'x')));
}

// Saves written before the log, on the rollback journal: the journal mid-transaction is encrypted too,
// and the store opens such a save and moves it to the log.
TEST_F(QxLocalStorageTest, AnOlderSaveOnTheJournalKeepsItEncryptedAndMovesToTheLog) {
    {
        // The connection uses this file system by name, so it has to outlive the connection: the
        // block closes `db` before `vfs` goes out of scope, and only then does the store open the
        // file with its own.
        CipherVfs vfs(PageCipher::deriveKey(kPassword));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs.name()),
                  SQLITE_OK);
        std::string sql = "CREATE TABLE data(key TEXT PRIMARY KEY,value TEXT); BEGIN;";
        for (int i = 0; i < 200; ++i) {
            sql +=
                tessel::joinText("INSERT INTO data VALUES('key_secret_", i, "','committed-value-", i, "');");
        }
        // The first COMMIT puts the values into the database, and the UPDATE then changes every
        // row in a transaction left open. SQLite must save the old pages in the journal before it
        // changes them, so the journal now holds the committed values to search for.
        ASSERT_EQ(sqlite3_exec(db, (sql + "COMMIT; BEGIN; UPDATE data SET value='pending-' || key;").c_str(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Mid-transaction the journal holds the committed pages' old images.
        const std::vector<unsigned char> journal = readFile(path + "-journal");
        // Shows that the journal really holds page images; an empty one would pass the searches
        // below.
        ASSERT_GT(journal.size(), 4096u);
        EXPECT_FALSE(contains(journal, "committed-value-"));
        EXPECT_FALSE(contains(journal, "key_secret_"));
        ASSERT_EQ(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_FALSE(contains(readFile(path), "pending-"));
        // Byte 18 is the write version in the plain header fields: 1 stands for the rollback
        // journal and 2 for the log.
        EXPECT_EQ(readFile(path)[18], 1) << "a save of the journal";
        sqlite3_close(db);
    }
    ASSERT_TRUE(openWith(kPassword));
    std::string value;
    ASSERT_TRUE(qxLocalStorageGetItem("key_secret_7", value));
    // 'pending-' || key turns key_secret_7 into this value, so the last commit made on the journal
    // has survived the move.
    EXPECT_EQ(value, "pending-key_secret_7");
    ASSERT_TRUE(qxLocalStorageSetItem("key_secret_7", "logged"));
    qxLocalStorageFree();
    EXPECT_EQ(readFile(path)[18], 2) << "moved to the log";
    EXPECT_TRUE(save_test::fileExists(path + "-wal"));
    ASSERT_TRUE(openWith(kPassword));
    ASSERT_TRUE(qxLocalStorageGetItem("key_secret_7", value));
    EXPECT_EQ(value, "logged");
}

TEST_F(QxLocalStorageTest, AGarbageJournalBesideAGoodFileIsNotPlayedBack) {
    writeRows({{"key_nick", "mine"}});
    // Not empty, as SQLite takes an empty journal as nothing to roll back. These bytes are no
    // journal under this key, so playing them back would damage the good file.
    save_test::writeFile(path + "-journal", std::vector<unsigned char>(3000, 0xA7));
    ASSERT_TRUE(openWith(kPassword));
    std::string value;
    ASSERT_TRUE(qxLocalStorageGetItem("key_nick", value));
    EXPECT_EQ(value, "mine");
    qxLocalStorageFree();
    // Reading one row touches only a few pages; the check goes through the whole database for
    // damage elsewhere.
    EXPECT_EQ(save_test::integrityCheck(path, kPassword), "ok");
}

TEST_F(QxLocalStorageTest, AThousandOpenCloseCyclesLeaveNoDescriptorOrMemoryBehind) {
    writeRows({{"key_nick", "mine"}});
    // One cycle before the measurements, so that anything set up once at the first open and kept
    // is already part of the baseline and is not taken for a leak.
    ASSERT_TRUE(openWith(kPassword));
    qxLocalStorageFree();
    const int descriptors = save_test::openDescriptorCount();
    const sqlite3_int64 memory = sqlite3_memory_used();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(openWith(kPassword));
        std::string value;
        ASSERT_TRUE(qxLocalStorageGetItem("key_nick", value));
        // Writes at 0, 50, up to 950, 20 in all, so that cycles with a write are covered as well
        // as those that only read.
        if (i % 50 == 0) {
            ASSERT_TRUE(qxLocalStorageSetItem("key_cycle", std::to_string(i)));
        }
        qxLocalStorageFree();
    }
    EXPECT_EQ(save_test::openDescriptorCount(), descriptors);
    // A statement or connection left behind would keep its memory.
    EXPECT_LE(sqlite3_memory_used(), memory);
    // The close must also unregister the cipher's file system: one left behind would still be
    // found by its name.
    EXPECT_EQ(sqlite3_vfs_find("tessel-cipher-0"), nullptr);
}

TEST_F(QxLocalStorageTest, AClosedStoreAnswersFalseWithALogLine) {
    tessel::test::LogCapture capture;
    std::string value = "kept";
    // Nothing opens the store in this test, and the TearDown of the one before has closed it. The
    // calls must answer false instead of failing hard, and the read must leave the string as it
    // was.
    EXPECT_FALSE(qxLocalStorageGetItem("k", value));
    EXPECT_EQ(value, "kept");
    EXPECT_FALSE(qxLocalStorageSetItem("k", "v"));
    EXPECT_TRUE(capture.sawLineContaining("Error in localStorage.setItem()"));
}

} // namespace
