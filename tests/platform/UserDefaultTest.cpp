/*
 * Exercises the UserDefault singleton against real files in a test folder: typed values going out
 * to the defaults file and back, entries moving over from an older XML file, and the handling of
 * damaged or oversized defaults files. The fixture works out both file paths and drops the
 * singleton around each test, so getInstance() loads from whatever the test has put on disk.
 * Destroying the instance also saves pending values, so a test that plants a defaults file must do
 * so while no instance exists. Pointers from getInstance() end with restart() or destroyInstance()
 * and have to be fetched again.
 */
#include "platform/UserDefault.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "FileTestFixture.h"
#include "base/TextJoin.h"
#include "support/LogCapture.h"

namespace tessel {
namespace {

// Passes the length explicitly, so zero bytes inside the text are carried along instead of ending
// it.
Data bytesOf(const std::string& text) {
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int64_t>(text.size()));
    return data;
}

// Null data comes out as an empty string, so comparing texts cannot tell the two apart; tests that
// care about the difference check isNull() themselves.
std::string textOf(const Data& data) {
    return data.isNull() ? std::string()
                         : std::string(reinterpret_cast<const char*>(data.getBytes()),
                                       static_cast<size_t>(data.getSize()));
}

class UserDefaultTest : public test::FileTestFixture {
protected:
    // The base set-up runs first because the paths are built from _writable. The singleton
    // outlives a single test within the process, so a leftover one is destroyed here, or values
    // from an earlier test would still answer.
    void SetUp() override {
        FileTestFixture::SetUp();
        UserDefault::destroyInstance();
        // The names are appended without a separator, so _writable has to end with one.
        _legacy = _writable + UserDefault::kLegacyFileName;
        _store = _writable + UserDefault::kStoreFileName;
    }

    // Destroying the instance can still write the defaults file, so it happens before the base
    // class tears down its own part.
    void TearDown() override {
        UserDefault::destroyInstance();
        FileTestFixture::TearDown();
    }

    /// Destroys and recreates the instance, as a restart of the game would.
    static UserDefault* restart() {
        // Pointers handed out earlier dangle after this call; callers that go on using the store
        // take the returned one.
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }

    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

    // The entries are inserted as raw XML, one element per key with the value as its text.
    // Escaping is up to the caller, and malformed or undecodable entries can be passed on purpose.
    void writeLegacy(const std::string& entries) {
        writeFile(_legacy, tessel::joinText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>",
                                            entries, "</userDefaultRoot>\n"));
    }

    std::string _legacy;
    std::string _store;
};

TEST_F(UserDefaultTest, ValuesSurviveARestart) {
    // The literal %25 must come back as those three characters. The defaults file uses % for its
    // escapes, so a percent sign that was not itself escaped on writing would be read back as a
    // single %.
    const std::string awkwardKey = "key with blanks, %25, a\nline feed and \xC3\xA9";
    const std::string awkwardText = std::string("multi\nline % text\t\x01 \xE2\x82\xAC");
    // The length of 7 is needed because the first byte is zero and would otherwise end the string
    // at once. The literal is split after \xFF because a, b and c are hex digits and would be
    // taken into the escape.
    const std::string binary("\0\x01\xFF"
                             "abc\n",
                             7);
    UserDefault* defaults = UserDefault::getInstance();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->getStorePath(), _store);
    defaults->setBoolForKey("music", true);
    defaults->setIntegerForKey("level", INT_MIN);
    defaults->setFloatForKey("volume", 0.1f);
    // The sum is not exactly 0.3, and it is compared for equality after the restart, so the file
    // has to keep enough digits to restore the same double.
    defaults->setDoubleForKey("playtime", 0.1 + 0.2);
    defaults->setStringForKey(awkwardKey.c_str(), awkwardText);
    defaults->setStringForKey("", "");
    defaults->setDataForKey("blob", bytesOf(binary));
    defaults->setDataForKey("nothing", Data());
    defaults->flush();
    ASSERT_TRUE(exists(_store));

    defaults = restart();
    EXPECT_TRUE(defaults->getBoolForKey("music", false));
    EXPECT_EQ(defaults->getIntegerForKey("level", 0), INT_MIN);
    EXPECT_EQ(defaults->getFloatForKey("volume", 0), 0.1f);
    EXPECT_EQ(defaults->getDoubleForKey("playtime", 0), 0.1 + 0.2);
    EXPECT_EQ(defaults->getStringForKey(awkwardKey.c_str(), "-"), awkwardText);
    EXPECT_EQ(defaults->getStringForKey("", "-"), "");
    EXPECT_EQ(textOf(defaults->getDataForKey("blob")), binary);
    // Stored null data counts as a value: the key is present, so the default is not used.
    EXPECT_TRUE(defaults->getDataForKey("nothing", bytesOf("default")).isNull());

    // Not flushed: the platform's store would still keep it when the process ends normally.
    defaults->setIntegerForKey("level", 12);
    // No flush() came before this, so the 12 can only reach the file when restart() destroys the
    // instance.
    defaults = restart();
    EXPECT_EQ(defaults->getIntegerForKey("level", 0), 12);
    EXPECT_EQ(listFolder(_writable), (std::vector<std::string>{UserDefault::kStoreFileName}))
        << "no temporary file is left behind";
}

TEST_F(UserDefaultTest, AbsentKeysAndOtherKindsGiveTheDefault) {
    UserDefault* defaults = UserDefault::getInstance();
    EXPECT_EQ(defaults->getStringForKey("absent", "fallback"), "fallback");
    // A null key reads as absent, and the write below with a null key must simply do nothing.
    EXPECT_EQ(defaults->getIntegerForKey(nullptr, 5), 5);
    defaults->setFloatForKey(nullptr, 1.0f);
    defaults->setFloatForKey("ratio", 2.75f);
    defaults->setStringForKey("name", "12");
    defaults->setDataForKey("blob", bytesOf("xy"));

    // Numbers convert among themselves; strings and data answer only their own getter.
    EXPECT_EQ(defaults->getIntegerForKey("ratio", 0), 2);
    EXPECT_TRUE(defaults->getBoolForKey("ratio", false));
    // 2.75 is exact in binary, so widening the stored float to double changes nothing. As an
    // integer the same value is cut to 2, and as a bool it is true because it is not zero.
    EXPECT_EQ(defaults->getDoubleForKey("ratio", 0), 2.75);
    EXPECT_EQ(defaults->getIntegerForKey("name", -1), -1);
    EXPECT_EQ(defaults->getStringForKey("ratio", "-"), "-");
    EXPECT_EQ(defaults->getStringForKey("blob", "-"), "-");
    EXPECT_TRUE(defaults->getDataForKey("name").isNull());
    defaults->setDoubleForKey("big", 1e300);
    // Values outside the int range are clamped to its limit; a plain cast of 1e300 would be
    // undefined behaviour.
    EXPECT_EQ(defaults->getIntegerForKey("big", 0), INT_MAX);

    defaults->deleteValueForKey("ratio");
    EXPECT_EQ(defaults->getFloatForKey("ratio", 0.5f), 0.5f);
    EXPECT_EQ(restart()->getFloatForKey("ratio", 0.5f), 0.5f) << "deleteValueForKey flushes";
}

TEST_F(UserDefaultTest, MigratesLegacyEntriesKeyByKeyAsTheyAreRead) {
    // Covers the ways a legacy value is decoded: &amp; becomes &, and the blob is Base64, with
    // aGVsbG8= standing for hello.
    writeLegacy("<music>true</music><level>7</level><name>Ann &amp; Bo</name><blob>aGVsbG8=</blob>"
                "<volume>0.25</volume><empty/><score>3</score>");
    UserDefault* defaults = UserDefault::getInstance();
    EXPECT_EQ(UserDefault::getXMLFilePath(), _legacy);

    EXPECT_TRUE(defaults->getBoolForKey("music", false));
    EXPECT_EQ(readFile(_legacy).find("music"), std::string::npos) << "the entry leaves the legacy file";
    EXPECT_NE(readFile(_legacy).find("<level>7</level>"), std::string::npos) << "the others stay";

    // Written before it is read: the legacy value is dropped.
    defaults->setIntegerForKey("level", 3);
    EXPECT_EQ(readFile(_legacy).find("level"), std::string::npos);
    EXPECT_EQ(defaults->getIntegerForKey("level", 0), 3);

    EXPECT_EQ(defaults->getStringForKey("name", ""), "Ann & Bo");
    EXPECT_EQ(textOf(defaults->getDataForKey("blob")), "hello");
    EXPECT_EQ(defaults->getFloatForKey("volume", 0), 0.25f);
    EXPECT_EQ(defaults->getIntegerForKey("empty", 9), 9)
        << "an entry without text is removed, the default answers";
    EXPECT_EQ(readFile(_legacy).find("empty"), std::string::npos);
    EXPECT_EQ(defaults->getDoubleForKey("score", 0), 3.0);
    // Reading score took out the last entry, yet the file remains. The check for an empty root
    // comes at the start of a lookup, so the next one deletes the file, even for a key that exists
    // nowhere.
    ASSERT_TRUE(exists(_legacy)) << "the file goes at the next lookup once it holds no entries";
    EXPECT_FALSE(defaults->getBoolForKey("anything", false));
    EXPECT_FALSE(exists(_legacy));

    // Migrated values live in the defaults file from now on.
    defaults = restart();
    // The legacy file is gone by now, so these answers can only come from the defaults file.
    EXPECT_TRUE(defaults->getBoolForKey("music", false));
    EXPECT_EQ(defaults->getStringForKey("name", ""), "Ann & Bo");
    EXPECT_EQ(textOf(defaults->getDataForKey("blob")), "hello");
    EXPECT_EQ(defaults->getIntegerForKey("level", 0), 3);
}

TEST_F(UserDefaultTest, LegacyFileWithoutEntriesIsDeletedAtTheFirstLookup) {
    writeLegacy("");
    UserDefault* defaults = UserDefault::getInstance();
    defaults->setBoolForKey("sound", true); // a lookup of another key
    EXPECT_FALSE(exists(_legacy));
    EXPECT_TRUE(defaults->getBoolForKey("sound", false));
}

TEST_F(UserDefaultTest, UnusableLegacyFilesStayAndTheStoreAnswers) {
    UserDefault* defaults = UserDefault::getInstance();
    // Set to 4 while the legacy files below say 7 or nothing, so the answer shows which source was
    // used. The instance already exists when those files appear, which works because the legacy
    // file is looked at on each lookup and not just once at creation.
    defaults->setIntegerForKey("level", 4);
    test::LogCapture capture;

    writeFile(_legacy, "<userDefaultRoot><level>7</level"); // malformed
    EXPECT_EQ(defaults->getIntegerForKey("level", 0), 4);
    EXPECT_TRUE(capture.sawLineContaining("read root node error"));
    EXPECT_TRUE(exists(_legacy));

    writeFile(_legacy, "");
    EXPECT_EQ(defaults->getIntegerForKey("level", 0), 4);
    EXPECT_TRUE(capture.sawLineContaining("can not read xml file"));
    EXPECT_TRUE(exists(_legacy));

    // The text is not valid Base64. Unlike an element without text, which is removed, an entry
    // that cannot be decoded stays in the file while the caller gets the default.
    writeLegacy("<blob>!!!!</blob>");
    EXPECT_EQ(textOf(defaults->getDataForKey("blob", bytesOf("default"))), "default");
    EXPECT_NE(readFile(_legacy).find("<blob>!!!!</blob>"), std::string::npos) << "not migrated, kept";
}

TEST_F(UserDefaultTest, DamagedDefaultsFilesAreKeptAsideAndTheStoreStartsEmpty) {
    // A valid file has a header with the version, one line per entry made of kind, key and value,
    // and a last line "end N" with the number of entries. Each row breaks one of these rules. The
    // row ending in "end 1" without a line feed matters because it could be the start of a longer
    // number, such as 12.
    const struct {
        const char* name;
        std::string content;
    } rows[] = {
        {"not ours", "garbage\n"},
        {"empty", ""},
        {"cut off before the end line", "tessel-user-defaults 1\ni level 3\n"},
        {"cut off inside a line", "tessel-user-defaults 1\ni level 3\nend 1"},
        {"wrong count", "tessel-user-defaults 1\ni level 3\nend 2\n"},
        {"bad number", "tessel-user-defaults 1\ni level 3x\nend 1\n"},
        {"bad hex", "tessel-user-defaults 1\nx blob 0G\nend 1\n"},
        {"bad escape", "tessel-user-defaults 1\ns name a%2\nend 1\n"},
        {"unknown kind", "tessel-user-defaults 1\nq level 3\nend 1\n"},
        {"text after the end", "tessel-user-defaults 1\nend 0\ni level 3\n"},
        {"newer version", "tessel-user-defaults 2\nend 0\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The instance goes first, since destroying it after the row's file is written could
        // overwrite that file. Clearing the folder then frees the .bad name that the previous row
        // used.
        UserDefault::destroyInstance();
        std::filesystem::remove_all(_writable);
        writeFile(_store, row.content);
        test::LogCapture capture;
        UserDefault* defaults = UserDefault::getInstance();
        EXPECT_TRUE(capture.sawLineContaining("userdefault: defaults file"));
        // Several rows contain a well-formed "i level 3" line, yet -1 is expected: a damaged file
        // is rejected as a whole and no entries are salvaged from it.
        EXPECT_EQ(defaults->getIntegerForKey("level", -1), -1);
        EXPECT_EQ(readFile(_store + ".bad"), row.content) << "the damaged file is kept";
        defaults->setIntegerForKey("level", 5);
        defaults->flush();
        EXPECT_EQ(restart()->getIntegerForKey("level", 0), 5);
    }

    // A second damaged file does not replace the first one kept aside.
    UserDefault::destroyInstance();
    writeFile(_store, "second damage\n");
    UserDefault::getInstance();
    // The folder is cleared only at the start of a row, so .bad still holds the content of the
    // last one, and the new file has to take the next name, .bad.1.
    EXPECT_EQ(readFile(_store + ".bad"), rows[std::size(rows) - 1].content);
    EXPECT_EQ(readFile(_store + ".bad.1"), "second damage\n");
}

TEST_F(UserDefaultTest, KeepsAsideAStoreAboveTheCapAndNeverWritesOneThatLarge) {
    writeFile(_store, "");
    // Sparse: refused by its size, before a byte of it is read.
    std::filesystem::resize_file(_store, static_cast<uintmax_t>(UserDefault::kMaxStoreBytes) + 1);
    test::LogCapture capture;
    UserDefault* defaults = UserDefault::getInstance();
    EXPECT_TRUE(capture.sawLineContaining("is 4194305 bytes, above the limit of 4194304"));
    EXPECT_EQ(std::filesystem::file_size(_store + ".bad"), uintmax_t(UserDefault::kMaxStoreBytes) + 1);
    // The oversized file is moved, not copied, which leaves its name free for the next save.
    EXPECT_FALSE(exists(_store));

    defaults->setIntegerForKey("level", 5);
    defaults->flush();
    const std::string written = readFile(_store);
    ASSERT_FALSE(written.empty());
    // A value that would take the file past the cap is kept in memory, the file as it was.
    defaults->setStringForKey("huge", std::string(static_cast<size_t>(UserDefault::kMaxStoreBytes), 'a'));
    // The value alone is 4194304 characters, exactly the cap, so the header, the key and the other
    // entry push the file over it.
    defaults->flush();
    EXPECT_TRUE(capture.sawLineContaining(
        tessel::joinText("userdefault: not writing '", _store, "': the defaults are")));
    EXPECT_EQ(readFile(_store), written);
    EXPECT_EQ(defaults->getStringForKey("huge", "").size(), size_t(UserDefault::kMaxStoreBytes));
    defaults->deleteValueForKey("huge");
    defaults->flush();
    EXPECT_EQ(restart()->getIntegerForKey("level", 0), 5);
}

TEST_F(UserDefaultTest, NeverOverwritesADamagedFileItCouldNotKeepAside) {
    writeFile(_store, "damaged\n");
    writeFile(_store + ".bad", "older damage\n");
    // Together with the plain .bad this occupies 100 names, up to .bad.99. If UserDefault ever
    // tries more names, this loop must grow with it, or the move would succeed and the test would
    // fail.
    for (int i = 1; i < 100; ++i) {
        writeFile(_store + ".bad." + std::to_string(i), "older damage\n"); // every aside name taken
    }
    test::LogCapture capture;
    UserDefault* defaults = UserDefault::getInstance();
    EXPECT_TRUE(capture.sawLineContaining("cannot be moved aside"));
    defaults->setIntegerForKey("level", 5);
    EXPECT_EQ(defaults->getIntegerForKey("level", 0), 5) << "the store works in memory";
    defaults->flush();
    EXPECT_TRUE(capture.sawLineContaining("userdefault: not writing"));
    // Destroying normally saves pending values, so this checks that the refusal to write holds on
    // that path as well as in flush().
    UserDefault::destroyInstance();
    EXPECT_EQ(readFile(_store), "damaged\n");
}

TEST_F(UserDefaultTest, ReadsTheFileItWrote) {
    UserDefault* defaults = UserDefault::getInstance();
    defaults->setStringForKey("nick", "a b");
    defaults->setBoolForKey("music", false);
    defaults->flush();
    // Pins the exact text of the file. Entries do not follow the order of the calls, as music
    // comes before nick although it was set later. The blank in "a b" becomes %20 because blanks
    // separate the fields of a line, and "end 2" counts the two entries.
    EXPECT_EQ(readFile(_store), "tessel-user-defaults 1\nb music 0\ns nick a%20b\nend 2\n");
}

} // namespace
} // namespace tessel
