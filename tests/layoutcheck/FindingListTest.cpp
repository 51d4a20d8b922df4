// The allow-list and the pending list: how they are read, what they match, and the ratchet that fails
// a finding in neither list and a pending entry nothing matches any more.
#include <gtest/gtest.h>

#include "layoutcheck/FindingList.h"

namespace tessel::layoutcheck {
namespace {

// The detail is the same for every finding, as neither matching nor the key looks at it.
Finding finding(const std::string& screen, const std::string& save, Rule rule, const std::string& path) {
    Finding f;
    f.screen = screen;
    f.save = save;
    f.rule = rule;
    f.path = path;
    f.detail = "values";
    return f;
}

TEST(FindingList, ReadsEntriesWithTheirReasonsAndRefusesWhatIsMalformed) {
    // One text to parse and the message it must give; an empty message means that the parse must
    // succeed.
    struct Row {
        const char* name;
        const char* text;
        bool reasonsRequired;
        const char* error;
    };
    const Row rows[] = {
        {"comments and blank lines",
         "# allowed\n\nmain menu | * | apart | a + b | the badge sits on its button\n", true, ""},
        {"a pending entry needs no reason", "heroes | rich | inside | page/card[1]/hp\n", false, ""},
        {"an allowed entry does", "heroes | rich | inside | page/card[1]/hp\n", true,
         "allowed.txt:1: an allowed finding needs its reason: heroes | rich | inside | page/card[1]/hp"},
        {"an unknown rule", "\nheroes | rich | overlaps | page\n", false,
         "allowed.txt:2: no rule 'overlaps'"},
        {"too few fields", "heroes | rich\n", false,
         "allowed.txt:1: not \"screen | save | rule | path | reason\": heroes | rich"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // List and error are new for each row. A successful parse does not touch the error, so a
        // shared string would still hold the message of an earlier row.
        FindingList list;
        std::string error;
        EXPECT_EQ(list.parse(row.text, "allowed.txt", row.reasonsRequired, &error), *row.error == '\0');
        EXPECT_EQ(error, row.error);
    }
    FindingList list;
    std::string error;
    // The fifth bar stands inside the reason and must not split it.
    ASSERT_TRUE(list.parse("a | * | opaque | p/q | why | and more\n", "x", true, &error));
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.entries()[0].reason, "why | and more") << "the reason is the rest of the line";
    // An unreadable file fails before any parsing, and its message replaces whatever the error
    // string held.
    EXPECT_FALSE(list.read("/no/such/list.txt", true, &error));
    EXPECT_EQ(error, "/no/such/list.txt: cannot be read");
}

TEST(FindingList, MatchesByRuleAndWithStarsInScreenSaveAndPath) {
    FindingList list;
    std::string error;
    // The first entry leaves the save open and puts a star within a path segment; the second is
    // literal throughout, its save included.
    ASSERT_TRUE(list.parse("bag | * | inside | page/cell*/count\nshop | rich | legible | frame/price\n", "x",
                           false, &error));
    // The star takes "[12]", and "/count" must then match to the end.
    EXPECT_NE(list.match(finding("bag", "fresh", Rule::Inside, "page/cell[12]/count")), nullptr);
    // Each of the misses here changes one part of a finding that matches: the rule, then the end
    // of the path, and last the save of the literal entry.
    EXPECT_EQ(list.match(finding("bag", "fresh", Rule::Apart, "page/cell[12]/count")), nullptr);
    EXPECT_EQ(list.match(finding("bag", "fresh", Rule::Inside, "page/cell[12]/name")), nullptr);
    EXPECT_NE(list.match(finding("shop", "rich", Rule::Legible, "frame/price")), nullptr);
    EXPECT_EQ(list.match(finding("shop", "fresh", Rule::Legible, "frame/price")), nullptr);
}

TEST(FindingList, ABracketOfANodePathIsItselfNotASetOfCharacters) {
    FindingList list;
    std::string error;
    // In a shell pattern "[1]" would stand for the single character "1". Here the brackets must
    // match themselves, so the path with them is found and "cell1" is not.
    ASSERT_TRUE(list.parse("bag | * | inside | page/cell[1]/count\n", "x", false, &error));
    EXPECT_NE(list.match(finding("bag", "fresh", Rule::Inside, "page/cell[1]/count")), nullptr);
    EXPECT_EQ(list.match(finding("bag", "fresh", Rule::Inside, "page/cell1/count")), nullptr);
}

TEST(FindingList, TheRatchetFailsWhatNeitherListHoldsAndPendingEntriesThatNoLongerOccur) {
    // Each list has one entry that is used and one that is not, so that a mended pending entry and
    // an unused allowed one are told apart.
    FindingList allowed, pending;
    std::string error;
    ASSERT_TRUE(allowed.parse("menu | * | apart | a + b | the badge sits on its button\n"
                              "store | * | opaque | page | not in this run\n",
                              "allowed", true, &error));
    ASSERT_TRUE(pending.parse("heroes | * | inside | page/card*\ndaily | fresh | inside | cell/todo\n",
                              "pending", false, &error));
    // The allowed "menu" entry holds the first finding and the one pending "heroes" entry holds
    // the next two, whatever their save. Nothing holds the "pause" finding, so it alone is
    // unexpected.
    const std::vector<Finding> findings = {
        finding("menu", "rich", Rule::Apart, "a + b"),
        finding("heroes", "fresh", Rule::Inside, "page/card[2]/hp"),
        finding("heroes", "rich", Rule::Inside, "page/card[3]/hp"),
        finding("pause", "fresh", Rule::Legible, "panel/title"),
    };
    const Ratchet ratchet = Ratchet::of(findings, allowed, pending);
    ASSERT_EQ(ratchet.unexpected.size(), 1u);
    EXPECT_EQ(ratchet.unexpected[0].key(), "pause | fresh | legible | panel/title");
    ASSERT_EQ(ratchet.mended.size(), 1u);
    // An entry without a reason gives its line back with four fields and no bar at the end.
    EXPECT_EQ(ratchet.mended[0].text(), "daily | fresh | inside | cell/todo");
    EXPECT_EQ(ratchet.mended[0].line, 2);
    ASSERT_EQ(ratchet.unusedAllowed.size(), 1u);
    EXPECT_EQ(ratchet.unusedAllowed[0].screen, "store");
    // The repeated finding gives one line, and the output is sorted though the input is not.
    EXPECT_EQ(listLinesOf({findings[3], findings[0], findings[3]}),
              "menu | rich | apart | a + b\npause | fresh | legible | panel/title\n");
}

} // namespace
} // namespace tessel::layoutcheck
