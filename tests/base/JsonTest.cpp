/*
 * Checks the JSON tree and its C-style functions: parsing, lookup of members and elements, number
 * conversion, string escapes, the nesting limit and the allocation hooks. Most cases go through
 * parse(), whose JsonTree disposes the tree at the end of its scope. The hooks are set for the
 * whole program rather than per tree, so the tests that install them finish by restoring the
 * defaults.
 */
#include "base/Json.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace tessel {
namespace {

// Lets unique_ptr own a tree. A failed parse is fine too, since unique_ptr doesn't call its
// deleter for null.
struct JsonDeleter {
    void operator()(Json* node) const { jsonDispose(node); }
};
using JsonTree = std::unique_ptr<Json, JsonDeleter>;

// The text is often a temporary that is gone before the tree is read, so the nodes must hold their
// own copies of names and strings.
JsonTree parse(const std::string& text) {
    return JsonTree(jsonParse(text.c_str()));
}

TEST(Json, FindsMembersIgnoringCaseAndReadsNumbers) {
    const JsonTree root = parse("  \t\n{\"Rank\": [1, 2.5, -3]}");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->type, JsonObject);
    EXPECT_EQ(root->size, 1);
    // Lookup ignores case but needs the whole name: "rank" finds "Rank", which keeps its spelling,
    // and "ranks" finds nothing.
    Json* rank = jsonGetItem(root.get(), "rank");
    ASSERT_NE(rank, nullptr);
    EXPECT_STREQ(rank->name, "Rank");
    EXPECT_EQ(rank->type, JsonArray);
    EXPECT_EQ(rank->size, 3);
    EXPECT_EQ(jsonGetItemAt(rank, 0)->valueInt, 1);
    EXPECT_FLOAT_EQ(jsonGetItemAt(rank, 1)->valueFloat, 2.5f);
    // The integer view of 2.5 drops the fraction and gives 2.
    EXPECT_EQ(jsonGetItemAt(rank, 1)->valueInt, 2);
    EXPECT_EQ(jsonGetItemAt(rank, 2)->valueInt, -3);
    // The two ends differ: an index past the last element gives null, while a negative one gives
    // the first element.
    EXPECT_EQ(jsonGetItemAt(rank, 5), nullptr);
    EXPECT_EQ(jsonGetItemAt(rank, -1), jsonGetItemAt(rank, 0));
    EXPECT_EQ(jsonGetItem(root.get(), "ranks"), nullptr);
    EXPECT_EQ(jsonGetItem(nullptr, "rank"), nullptr);
}

// Ranking replies carry ids, scores and dates well above 2^24, where a float loses digits.
TEST(Json, KeepsLargeNumbersExact) {
    const JsonTree root = parse(R"({"roleid": 123456789012, "value": 16777217, "date": 20261215,
        "neg": -9007199254740993, "huge": 99999999999999999999, "tiny": -99999999999999999999,
        "frac": 3000000000.75, "exp": 1e3, "inf": 1e999, "zero": 1e-999,
        "farzero": -1e-99999999999999999999, "farinf": 0.5e+99999999999999999999})");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(jsonGetInt64(root.get(), "roleid", 0), 123456789012LL);
    EXPECT_EQ(jsonGetInt(root.get(), "roleid", 0), INT_MAX) << "clamped, not wrapped";
    // 16777217 is 2^24 + 1, the first whole number a float can't hold. The int stays exact while
    // valueFloat rounds to 16777216.
    EXPECT_EQ(jsonGetInt(root.get(), "value", 0), 16777217);
    EXPECT_FLOAT_EQ(jsonGetItem(root.get(), "value")->valueFloat, 16777216.0f);
    EXPECT_EQ(jsonGetInt(root.get(), "date", 0), 20261215);
    // The magnitude is 2^53 + 1, which a double can't represent, so this passes only if the
    // integer isn't derived from the double.
    EXPECT_EQ(jsonGetInt64(root.get(), "neg", 0), -9007199254740993LL);
    EXPECT_EQ(jsonGetInt(root.get(), "neg", 0), INT_MIN);
    EXPECT_EQ(jsonGetInt64(root.get(), "huge", 0), LLONG_MAX);
    EXPECT_DOUBLE_EQ(jsonGetDouble(root.get(), "huge", 0), 1e20);
    EXPECT_EQ(jsonGetInt64(root.get(), "tiny", 0), LLONG_MIN);
    EXPECT_DOUBLE_EQ(jsonGetDouble(root.get(), "frac", 0), 3000000000.75);
    // The fraction is cut off, and the 3000000000 that remains fits 64 bits but not an int, which
    // is why the next check expects INT_MAX.
    EXPECT_EQ(jsonGetInt64(root.get(), "frac", 0), 3000000000LL);
    EXPECT_EQ(jsonGetInt(root.get(), "frac", 0), INT_MAX);
    EXPECT_EQ(jsonGetInt64(root.get(), "exp", 0), 1000);
    EXPECT_TRUE(std::isinf(jsonGetDouble(root.get(), "inf", 0)));
    EXPECT_EQ(jsonGetInt(root.get(), "inf", 0), INT_MAX);
    // The default is 1 here, so a result of 0 proves that the member was found and its value
    // underflowed.
    EXPECT_EQ(jsonGetDouble(root.get(), "zero", 1), 0.0);
    EXPECT_EQ(jsonGetDouble(root.get(), "farzero", 1), 0.0);
    // The exponent has twenty digits and overflows integer types itself, so it has to saturate
    // instead of wrapping to a small or negative number.
    EXPECT_EQ(jsonGetDouble(root.get(), "farinf", 0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(jsonGetInt64(root.get(), "absent", -7), -7);
    EXPECT_EQ(jsonGetDouble(root.get(), "absent", 0.5), 0.5);
}

TEST(Json, StringAccessorAnswersTheDefaultForOtherKinds) {
    const JsonTree root = parse(R"({"nick": "Ann", "account": 42, "date": null, "list": [], "ok": true})");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(jsonGetString(root.get(), "NICK", "-"), "Ann");
    // Four of these keys exist but hold other kinds, and the last doesn't exist; the string
    // accessor treats them alike. The integer accessor below doesn't: it falls back to the default
    // just for a missing member.
    for (const char* key : {"account", "date", "list", "ok", "absent"}) {
        SCOPED_TRACE(key);
        EXPECT_STREQ(jsonGetString(root.get(), key, "-"), "-");
    }
    EXPECT_EQ(jsonGetInt(root.get(), "ok", 0), 1);
    EXPECT_EQ(jsonGetInt(root.get(), "absent", 9), 9);
    EXPECT_EQ(jsonGetInt(root.get(), "nick", 9), 0) << "a present member answers its value int";
}

TEST(Json, ParsesOrRejectsTheseTexts) {
    // Anything after the first complete value is ignored, so "truex" parses as true. An unfinished
    // string is accepted as the root but not inside an array, where the closing bracket is then
    // missing. For rejected rows the type is a filler that isn't compared.
    const struct {
        const char* name;
        const char* text;
        bool parses;
        int32_t type;
    } rows[] = {
        {"empty array", "[ ]", true, JsonArray},
        {"empty object", "{ }", true, JsonObject},
        {"nested arrays", "[[1, [2, [3]]], [], [[]]]", true, JsonArray},
        {"trailing text ignored", "[1] garbage", true, JsonArray},
        {"true with a trailing letter", "truex", true, JsonTrue},
        {"false", "false", true, JsonFalse},
        {"null", "null", true, JsonNull},
        {"negative fraction", "-.5", true, JsonNumber},
        {"string cut off at the end", "\"abc", true, JsonString},
        {"string cut off after a backslash", "\"ab\\", true, JsonString},
        {"no text at all", "", false, 0},
        {"only blanks", " \t\r\n", false, 0},
        {"three letters of true", "tru", false, 0},
        {"comma before the bracket", "[1,]", false, 0},
        {"comma before the brace", "{\"a\":1,}", false, 0},
        {"member without colon", "{\"a\" 1}", false, 0},
        {"member without value", "{\"a\":}", false, 0},
        {"key that is not a string", "{1:2}", false, 0},
        {"elements without comma", "[1 2]", false, 0},
        {"unclosed array", "[1, 2", false, 0},
        {"unclosed object", "{\"a\": [", false, 0},
        {"string cut off inside an array", "[\"a", false, 0},
        {"minus alone", "-", false, 0},
        {"minus before a letter", "[-x]", false, 0},
        {"hexadecimal", "[0x10]", false, 0},
        {"infinity", "-inf", false, 0},
        {"unknown byte", "@", false, 0},
        {"high byte", "\xC3\xA9", false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const JsonTree root = parse(row.text);
        EXPECT_EQ(root != nullptr, row.parses);
        if (root && row.parses) {
            EXPECT_EQ(root->type, row.type);
        }
    }
    // Calls jsonParse() directly because parse() takes a std::string, which can't be built from
    // null.
    EXPECT_EQ(jsonParse(nullptr), nullptr);
}

TEST(Json, CapsTheNestingDepth) {
    // Gives depth opening brackets followed by as many closing ones: nested(2) is "[[]]".
    const auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
    };
    // The limit is inclusive: kJsonMaxDepth levels parse and one more is refused.
    EXPECT_NE(parse(nested(kJsonMaxDepth)), nullptr);
    EXPECT_EQ(parse(nested(kJsonMaxDepth + 1)), nullptr);
    // Far past the cap, unclosed and mixed: refused without running out of stack.
    EXPECT_EQ(parse(std::string(1000000, '[')), nullptr);
    // Repeats an opening brace and key, so each value is another object and the depth check is
    // exercised for objects as well as arrays.
    std::string objects;
    for (int i = 0; i < 100000; ++i) {
        objects += "{\"a\":";
    }
    EXPECT_EQ(parse(objects), nullptr);
}

TEST(Json, TranslatesStringEscapes) {
    // Raw literals pass the backslashes to the parser untouched. For the surrogate pair, 0xD83D
    // gives 0x3D and 0xDE00 gives 0x200, so the code point is 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600, four bytes in UTF-8. Malformed escapes disappear without failing the parse, and the
    // text after them is kept.
    const struct {
        const char* name;
        const char* text;
        std::string expected;
    } rows[] = {
        {"two-byte code point", R"("a\u00e9b")",
         "a\xC3\xA9"
         "b"},
        {"one-byte code point", R"("\u0041")", "A"},
        {"three-byte code point", R"("\u20AC")", "\xE2\x82\xAC"},
        {"surrogate pair", R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {"code point zero gives nothing", R"("\u0000x")", "x"},
        {"lone low surrogate gives nothing", R"("a\uDC00b")", "ab"},
        {"high surrogate without a second escape", R"("\uD83Dab")", "ab"},
        {"high surrogate before a non-low escape", R"("\uD83D\u0041b")", "b"},
        {"too few hex digits", R"("\u12")", ""},
        {"too few hex digits before text", R"("\u12zq")", "zq"},
        {"control escapes", R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {"other escaped bytes stand for themselves", R"("\"\\\/\q")", "\"\\/q"},
        {"cut off after a backslash", "\"ab\\", "ab"},
        {"cut off inside a code point", "\"ab\\u00", "ab"},
        {"cut off after a high surrogate", "\"ab\\uD83D\\u", "ab"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const JsonTree root = parse(row.text);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->type, JsonString);
        EXPECT_EQ(std::string(root->valueString), row.expected);
    }
}

TEST(Json, NullKeyMatchesOnlyUnnamedMembers) {
    const JsonTree object = parse(R"({"a": 1})");
    const JsonTree array = parse("[7, 8]");
    EXPECT_EQ(jsonGetItem(object.get(), nullptr), nullptr);
    // Array elements have no name, so a null key matches the first of them; the object's member is
    // named and doesn't match.
    EXPECT_EQ(jsonGetItem(array.get(), nullptr), array->child);
}

// Counts live blocks and fails the allocation numbered s_failAt.
int s_allocations = 0;
int s_live = 0;
// Allocations are numbered from 0, so -1 matches none and lets them all through.
int s_failAt = -1;

void* countingMalloc(size_t size) {
    // Compares the number before raising it. A refused call still uses up a number but doesn't
    // count as a live block.
    if (s_allocations++ == s_failAt) {
        return nullptr;
    }
    ++s_live;
    return std::malloc(size);
}

void countingFree(void* pointer) {
    // Also counts down for a null pointer, so the balance returns to 0 only if null is never
    // passed here.
    --s_live;
    std::free(pointer);
}

TEST(Json, FreesEverythingWhenAnAllocationFails) {
    const char* text = R"({"account": "a", "rank": [{"node": 1, "nick": "\u00e9"}, [true, null]], "x": "y"})";
    jsonSetHooks(countingMalloc, countingFree);
    s_allocations = 0;
    s_failAt = -1;
    // A run without failures, to learn how many allocations this text takes. The raw pointer lets
    // the test dispose the tree before it checks the balance.
    Json* whole = jsonParse(text);
    const int needed = s_allocations;
    ASSERT_NE(whole, nullptr);
    jsonDispose(whole);
    EXPECT_EQ(s_live, 0);
    // Fails each allocation in turn, from the first to the last. Whatever was built up to that
    // point must be freed and the parse must return null.
    for (int failAt = 0; failAt < needed; ++failAt) {
        SCOPED_TRACE(failAt);
        s_allocations = 0;
        s_failAt = failAt;
        EXPECT_EQ(jsonParse(text), nullptr);
        EXPECT_EQ(s_live, 0) << "a partial tree leaked";
    }
    jsonSetHooks(nullptr, nullptr);
}

std::string s_lastFile;
int s_lastLine = 0;
size_t s_lastSize = 0;

void* debugMalloc(size_t size, const char* file, int line) {
    s_lastFile = file != nullptr ? file : "";
    s_lastLine = line;
    s_lastSize = size;
    return std::malloc(size);
}

TEST(Json, UsesTheDebugHookInPlaceOfMalloc) {
    jsonSetHooks(nullptr, nullptr, debugMalloc);
    // Cleared so that the size checked below must come from this parse.
    s_lastSize = 0;
    JsonTree root = parse("\"abc\"");
    // The tree outlives the debug hook. That works because debugMalloc() hands out plain
    // std::malloc memory.
    jsonSetHooks(nullptr, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(s_lastSize, 4u) << "the string's bytes and its NUL, allocated last";
    EXPECT_NE(s_lastFile.find("Json.cpp"), std::string::npos);
    EXPECT_GT(s_lastLine, 0);

    // 4 * 8 gives the 32 bytes that are compared with zeros below.
    void* zeroed = jsonCalloc(4, 8, "here", 1);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(std::memcmp(zeroed, std::string(32, '\0').data(), 32), 0);
    jsonFree(zeroed);
    // Half the size_t range times 4 doesn't fit in size_t; the call must return null instead of
    // allocating the wrapped product.
    EXPECT_EQ(jsonCalloc(std::numeric_limits<size_t>::max() / 2, 4, "here", 2), nullptr)
        << "overflowing size";
}

} // namespace
} // namespace tessel
