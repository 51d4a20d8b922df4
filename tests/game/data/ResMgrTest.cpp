// The strings table and the message boxes by key, and the property-list cache.
#include "data/ResMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/ResourceMisses.h"
#include "base/__String.h"
#include "data/GameDataFixture.h"
#include "data/PlistCache.h"
#include "ground/PlatformBridge.h"

namespace {

// Checks text lookup by key, message boxes, number formatting and the property-list cache. Cases
// on this fixture write their bundle files first and then ask the singletons, comparing the
// answers and the log lines. While such a case runs, a presenter appends each message box text to
// `shown`. The formatting cases need no files, so they run without the fixture.
class ResMgrTest : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        previous = setMessageBoxPresenter([this](const std::string& text) { shown.push_back(text); });
    }
    void TearDown() override {
        // The installed presenter captures this fixture's address, so it must be replaced before
        // the fixture is destroyed.
        setMessageBoxPresenter(previous);
        GameDataTest::TearDown();
    }
    std::vector<std::string> shown;
    MessageBoxPresenter previous;
};

TEST_F(ResMgrTest, AnswersTextsWithBackslashNAsALineBreak) {
    // In memory "two" holds a backslash followed by the letter n, not a line break. "pairs" shows
    // that only that pair is converted: backslash n, backslash, backslash n becomes line break,
    // backslash, line break. A backslash before another character or at the end of the text stays.
    writeStrings({{"two", "A\\nB"}, {"lone", "C\\D"}, {"end", "E\\"}, {"pairs", "\\n\\\\n"}});
    struct Row {
        const char* key;
        const char* text;
    };
    const Row rows[] = {
        {"two", "A\nB"}, {"lone", "C\\D"}, {"end", "E\\"}, {"pairs", "\n\\\n"}, {"absent", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(ResMgr::getInstance()->getString(row.key)->getString(), row.text);
        // The stored text is never changed by a lookup.
        EXPECT_EQ(ResMgr::getInstance()->text(row.key), row.text);
    }
}

TEST_F(ResMgrTest, AnAbsentKeyIsLoggedOnceAndCountedAsAMiss) {
    tessel::ResourceMisses::clear();
    writeStrings({{"here", "text"}});
    EXPECT_EQ(ResMgr::getInstance()->text("gone"), "");
    EXPECT_TRUE(loggedLineWith({"strings: no text for the key 'gone'"}));
    EXPECT_EQ(ResMgr::getInstance()->text("gone"), "");
    EXPECT_EQ(ResMgr::getInstance()->text(""), ""); // no key: no lookup, no miss
    EXPECT_EQ(ResMgr::getInstance()->text("here"), "text");
    // The second lookup of "gone" and the empty key must add no line. This can only hold if the
    // line matched by the earlier check no longer counts.
    EXPECT_FALSE(loggedLineWith({"strings:"}));
    EXPECT_EQ(tessel::ResourceMisses::lines(), std::vector<std::string>{"strings key: gone"});
    tessel::ResourceMisses::clear();
}

TEST_F(ResMgrTest, LeavesOutValuesThatAreNotStrings) {
    // The integer and the array stand before the valid string, so this also shows that a rejected
    // value does not stop the entries after it from loading.
    writeBundleFile("fonts/strings.xml",
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                    "<key>n</key><integer>5</integer><key>a</key><array><string>x</string>"
                    "</array><key>ok</key><string>fine</string></dict></plist>");
    EXPECT_EQ(ResMgr::getInstance()->text("ok"), "fine");
    EXPECT_TRUE(loggedLineWith({"strings: key 'n'", "not a string"}));
    EXPECT_EQ(ResMgr::getInstance()->text("n"), "");
    EXPECT_EQ(ResMgr::getInstance()->text("a"), "");
}

TEST_F(ResMgrTest, AMissingTableGivesEmptyTextsAndEmptyMessageBoxes) {
    // No strings file is written in this case, so the lookup meets a missing table.
    EXPECT_EQ(ResMgr::getInstance()->text("toast_tip_3"), "");
    EXPECT_TRUE(loggedLineWith({"strings: 'fonts/strings.xml' is missing"}));
    showToastTip(3);
    // The box is still presented, once and with an empty text, rather than being skipped.
    EXPECT_EQ(shown, std::vector<std::string>{""});
}

TEST_F(ResMgrTest, ShowsToastsAndMessageBoxesByKeyThroughThePresenter) {
    // "toast_tip_30" is a decoy: toast 3 must match its whole key, not a longer one that starts
    // alike.
    writeStrings(
        {{"toast_tip_3", "Not enough\\ngold"}, {"toast_tip_30", "wrong"}, {"no_enough_tili", "Tired"}});
    showToastTip(3);
    showMessageBox("no_enough_tili");
    EXPECT_EQ(shown, (std::vector<std::string>{"Not enough\ngold", "Tired"}));
    EXPECT_TRUE(loggedLineWith({"message box: Tired"}));
}

TEST(ResMgrFormat, PutsTheNumberInPlaceOfItsOneIntegerOnly) {
    struct Row {
        const char* format;
        const char* text;
    };
    // A single value fills every %d, so "%d %d" gives "12 12". Conversions of other kinds and a
    // lone percent sign come back as written.
    const Row rows[] = {
        {"Lv %d", "Lv 12"}, {"%d%%", "12%"}, {"%s %n %x", "%s %n %x"}, {"%", "%"}, {"%d %d", "12 12"}};
    for (const Row& row : rows) {
        EXPECT_EQ(formatTextWithInt(row.format, 12), row.text) << row.format;
    }
}

TEST(ResMgrFormat, FillsOnlyIntegerConversionsInOrderElseKeepsTheText) {
    struct Row {
        const char* format;
        const char* text;
    };
    // Values 1, 2 and 3 for each row.
    const Row rows[] = {
        {"New goods in %02d:%02d:%02d", "New goods in 01:02:03"},
        {"%d/%3d/%d%%", "1/  2/3%"},
        {"%d:%d", "%d:%d"},             // fewer conversions than values
        {"%d %d %d %d", "%d %d %d %d"}, // more
        {"%s %d %d", "%s %d %d"},
        {"%d %d %n", "%d %d %n"},
        {"%123d %d %d", "%123d %d %d"}, // a width of three digits
        {"%d %d %d%", "%d %d %d%"},
    };
    // A format takes all three values or comes back whole, never half filled. "%d:%d" has two
    // places for three values, so even its first place stays unfilled.
    for (const Row& row : rows) {
        EXPECT_EQ(formatTextWithInts(row.format, {1, 2, 3}), row.text) << row.format;
    }
    EXPECT_EQ(formatTextWithInts("Parts x%d", {-4}), "Parts x-4");
    // The sign counts towards the width of three, which leaves room for one padding zero.
    EXPECT_EQ(formatTextWithInts("%03d", {-4}), "-04");
}

TEST_F(ResMgrTest, CacheKeepsTheFirstMapLoadedUnderANameAndHandsOutCopies) {
    const auto plist = [](const char* value) {
        return std::string(
                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>particleLifespan</key><real>") +
               value + "</real></dict></plist>";
    };
    writeBundleFile("a.plist", plist("1.5"));
    writeBundleFile("b.plist", plist("9"));
    PlistCache* cache = PlistCache::getInstance();
    cache->load("a.plist", "crush_1");
    // The name is already taken, so this load must not replace 1.5 with 9.
    cache->load("b.plist", "crush_1");
    tessel::ValueMap copy = cache->get("crush_1");
    EXPECT_DOUBLE_EQ(copy["particleLifespan"].asDouble(), 1.5);
    // Changes only the local map; the next get must still answer 1.5.
    copy["particleLifespan"] = tessel::Value(3.0);
    EXPECT_DOUBLE_EQ(cache->get("crush_1").at("particleLifespan").asDouble(), 1.5);
    EXPECT_TRUE(cache->get("never").empty());
    writeBundleFile("effects/star/star.plist", plist("2"));
    cache->load("effects/star/star.plist", "star");
    // The directory keeps its closing slash, so a file name can be appended directly.
    EXPECT_EQ(cache->directoryOf("star"), "effects/star/") << "its texture names are relative to it";
    EXPECT_EQ(cache->directoryOf("crush_1"), "") << "a file at the root";
    EXPECT_EQ(cache->directoryOf("never"), "");
    // A failed load leaves the name answering an empty map, just like a name that was never
    // loaded.
    cache->load("missing.plist", "gone");
    EXPECT_TRUE(cache->get("gone").empty());
    EXPECT_TRUE(loggedLineWith({"plist cache: 'missing.plist'"}));
}

} // namespace
