// The table reader over memory reused from one table to the next: each reader sees only its own file,
// a reader made while another holds the memory leaves the first one's values whole, and a file too large
// to keep is read all the same.
#include "data/TableReader.h"

#include <gtest/gtest.h>

#include <string>

#include "base/ResourceMisses.h"
#include "base/TextJoin.h"
#include "data/GameDataFixture.h"
#include "data/TableScratch.h"

namespace {

class TableReaderTest : public GameDataTest {};

// A table of `count` members "m0".."mN", each {"name": "<tag><i>", "n": i}.
std::string namedTable(const std::string& tag, int count) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) {
        text += tessel::joinText((i ? ",\"m" : "\"m"), i, "\":{\"name\":\"", tag, i, "\",\"n\":", i, "}");
    }
    return text + "}";
}

// Reads every member back and checks it names the table's tag and its number.
void expectWhole(TableReader& reader, const std::string& tag, int count) {
    const std::vector<const TableReader::Value*> members = reader.numberedMembers("m");
    ASSERT_TRUE(reader.ok()) << tag;
    ASSERT_EQ(members.size(), static_cast<size_t>(count)) << tag;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(reader.string(*members[i], "name"), tag + std::to_string(i));
        EXPECT_EQ(reader.integer(*members[i], "n"), i);
    }
}

TEST_F(TableReaderTest, ADamagedTableIsCountedForTheAuditAndAMissingOneAsAMissingFile) {
    tessel::ResourceMisses::clear();
    const struct Row {
        const char* name;
        const char* text; // null: no file
    } rows[] = {{"garbage.json", "\x5a\x01garbage"},
                {"half.json", "{\"m0\":{\"name\":\"a\",\"n\""},
                {"empty.json", ""},
                {"absent.json", nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.text) {
            writeBundleFile(row.name, row.text);
        }
        TableReader reader(row.name, false, nullptr);
        reader.numberedMembers("m");
        EXPECT_FALSE(reader.ok());
    }
    EXPECT_EQ(tessel::ResourceMisses::damagedLines(),
              (std::vector<std::string>{"table: garbage.json", "table: half.json", "table: empty.json"}));
    EXPECT_EQ(tessel::ResourceMisses::lines(), std::vector<std::string>{"file: absent.json"});
    EXPECT_EQ(TableReader::takeLastFailedFile(), "absent.json");
    EXPECT_EQ(TableReader::takeLastFailedFile(), "");
    tessel::ResourceMisses::clear();
}

TEST_F(TableReaderTest, OneScratchServesTablesOfEverySizeInTurn) {
    // Small, then past the first block (it grows), then small again over the larger one's leftovers.
    const struct Row {
        const char* tag;
        int count;
    } rows[] = {{"a", 3}, {"bigger", 4000}, {"c", 2}, {"d", 1}, {"again", 4000}};
    TableScratch scratch;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        writeBundleFile("t.json", namedTable(row.tag, row.count));
        TableReader reader("t.json", false, &scratch);
        EXPECT_TRUE(scratch.isHeld());
        expectWhole(reader, row.tag, row.count);
    }
    EXPECT_FALSE(scratch.isHeld());
}

TEST_F(TableReaderTest, AReaderMadeWhileTheScratchIsHeldLeavesTheFirstOnesValuesWhole) {
    writeBundleFile("outer.json", namedTable("outer", 50));
    writeBundleFile("inner.json", namedTable("inner", 80));
    TableScratch scratch;
    TableReader outer("outer.json", false, &scratch);
    {
        TableReader inner("inner.json", false, &scratch);
        expectWhole(inner, "inner", 80);
    }
    EXPECT_TRUE(scratch.isHeld()); // still the outer reader's
    expectWhole(outer, "outer", 50);
}

TEST_F(TableReaderTest, AFileTooLargeToKeepIsReadInMemoryOfItsOwn) {
    const int count = 40000; // about 1.3 MB of text
    const std::string text = namedTable("large", count);
    ASSERT_GT(text.size(), TableScratch::kMaxTextBytes);
    writeBundleFile("large.json", text);
    TableScratch scratch;
    TableReader reader("large.json", false, &scratch);
    EXPECT_FALSE(scratch.isHeld());
    expectWhole(reader, "large", count);
}

TEST_F(TableReaderTest, TextIsJudgedAlikeWithAndWithoutAScratch) {
    using namespace std::string_literals;
    // Member m0 holding `arrays` nested arrays: the root and m0 are two levels more.
    auto nested = [](int arrays) {
        return tessel::joinText("{\"m0\":{\"a\":", std::string(size_t(arrays), '['),
                                std::string(size_t(arrays), ']'), "}}");
    };
    const int deepest = TableReader::kMaxDepth;
    const struct Row {
        const char* name;
        std::string text;
        const char* logged; // null: accepted
    } rows[] = {
        {"cut short", "{\"m0\":"s, "is not JSON"},
        {"text after the root", "{\"m0\":{}} x"s, "is not JSON"},
        {"a zero byte ends the text", "{\"m0\":{}}\0garbage"s, nullptr},
        {"a gap", "{\"m0\":{},\"m2\":{}}"s, "members must be numbered"},
        {"nested as deep as allowed", nested(deepest - 2), nullptr},
        {"nested a level deeper", nested(deepest - 1), "nested deeper than 32 levels"},
        {"a hundred thousand brackets", std::string(100000, '['), "nested deeper than 32 levels"},
        {"brackets inside a string", tessel::joinText("{\"m0\":{\"s\":\"", std::string(100, '['), "\"}}"),
         nullptr},
        {"closed before opened", "]]{\"m0\":{}}"s, "is not JSON"},
    };
    TableScratch scratch;
    for (const Row& row : rows) {
        for (TableScratch* used : {&scratch, static_cast<TableScratch*>(nullptr)}) {
            SCOPED_TRACE(std::string(row.name) + (used ? " (scratch)" : ""));
            writeBundleFile("t.json", row.text);
            TableReader reader("t.json", false, used);
            reader.numberedMembers("m");
            EXPECT_EQ(reader.ok(), row.logged == nullptr);
            if (row.logged) {
                EXPECT_TRUE(loggedLineWith({"'t.json'", row.logged}));
            }
        }
    }
}

// Members in order, out of order, two of one name (one number is then missing) or numbered with leading
// zeros: each answer is member i's "n", or the line of the refusal.
TEST_F(TableReaderTest, NumberedMembersAreFoundByNameWhateverTheirOrder) {
    const struct Row {
        const char* name;
        const char* text;
        std::vector<int> found; // each member's "n"; empty: refused
        const char* logged;
    } rows[] = {
        {"in order", R"({"m0":{"n":0},"m1":{"n":1},"m2":{"n":2}})", {0, 1, 2}, nullptr},
        {"out of order", R"({"m1":{"n":1},"m0":{"n":0},"m2":{"n":2}})", {0, 1, 2}, nullptr},
        {"two of a name", R"({"m0":{"n":0},"m0":{"n":9},"m1":{"n":1}})", {}, "member 'm2'"},
        {"a name again after the order breaks",
         R"({"m1":{"n":1},"m0":{"n":0},"m1":{"n":9}})",
         {},
         "member 'm2'"},
        {"a later twin is not the one",
         R"({"m0":{"n":0},"m1":{"n":1},"m2":{"n":2},"m1":{"n":9}})",
         {},
         "member 'm3'"},
        {"leading zeros", R"({"m0":{"n":0},"m01":{"n":1}})", {}, "member 'm1'"},
        {"a longer prefix", R"({"m0":{"n":0},"mm1":{"n":1}})", {}, "member 'm1'"},
        {"no object", R"({"m0":{"n":0},"m1":3})", {}, "member 'm1': is an integer, not an object"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeBundleFile("t.json", row.text);
        TableReader reader("t.json", false);
        const std::vector<const TableReader::Value*> members = reader.numberedMembers("m");
        std::vector<int> found;
        for (const TableReader::Value* member : members) {
            found.push_back(reader.integer(*member, "n"));
        }
        EXPECT_EQ(found, row.found);
        EXPECT_EQ(reader.ok(), row.logged == nullptr);
        if (row.logged) {
            EXPECT_TRUE(loggedLineWith({"'t.json'", row.logged}));
        }
    }
}

// However a loader reads an object's keys (in order, out of order, twice, missing ones, names written twice),
// each lookup answers the member a search from the first member finds: the value written first.
TEST_F(TableReaderTest, FieldsAreFoundAsASearchFindsThemInWhateverOrderTheyAreRead) {
    const struct Row {
        const char* name;
        const char* object;
        std::vector<const char*> keys;
        std::vector<int> found; // each key's value, -1 for none
    } rows[] = {
        {"in order", R"({"a":1,"b":2,"c":3})", {"a", "b", "c"}, {1, 2, 3}},
        {"out of order", R"({"a":1,"b":2,"c":3})", {"c", "a", "b", "c"}, {3, 1, 2, 3}},
        {"each twice", R"({"a":1,"b":2})", {"a", "a", "b", "b"}, {1, 1, 2, 2}},
        {"names written twice", R"({"a":1,"b":2,"a":3,"b":4})", {"a", "b", "a", "b"}, {1, 2, 1, 2}},
        {"a twin after the others", R"({"a":1,"b":2,"c":3,"a":9})", {"a", "b", "c", "a"}, {1, 2, 3, 1}},
        {"a twin found by search first", R"({"x":0,"a":1,"a":2})", {"a", "a"}, {1, 1}},
        {"missing keys", R"({"a":1,"b":2})", {"a", "z", "b", "z"}, {1, -1, 2, -1}},
        {"an empty name", R"({"":1,"a":2})", {"", "a", ""}, {1, 2, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeBundleFile("t.json", tessel::joinText("{\"m0\":", row.object, "}"));
        TableReader reader("t.json", false);
        const std::vector<const TableReader::Value*> members = reader.numberedMembers("m");
        ASSERT_EQ(members.size(), 1u);
        std::vector<int> found;
        for (const char* key : row.keys) {
            const TableReader::Value* value = reader.find(*members[0], key);
            found.push_back(value ? value->GetInt() : -1);
        }
        EXPECT_EQ(found, row.found);
    }

    // A record's fields read around more nested objects than are followed at once.
    writeBundleFile("t.json",
                    R"({"m0":{"a":1,"list":[{"x":10},{"x":11},{"x":12},{"x":13},{"x":14},{"x":15}],)"
                    R"("b":2,"a":3}})");
    TableReader reader("t.json", false);
    const std::vector<const TableReader::Value*> members = reader.numberedMembers("m");
    ASSERT_EQ(members.size(), 1u);
    const TableReader::Value& record = *members[0];
    std::vector<int> found = {reader.integer(record, "a")};
    const TableReader::Value* list = reader.array(record, "list");
    ASSERT_NE(list, nullptr);
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
        found.push_back(reader.integer((*list)[i], "x"));
        found.push_back(reader.integer(record, i % 2 ? "a" : "b"));
    }
    EXPECT_EQ(found, (std::vector<int>{1, 10, 2, 11, 1, 12, 2, 13, 1, 14, 2, 15, 1}));
    EXPECT_TRUE(reader.ok());
}

} // namespace
