/*
 * Pins down how a Value converts, copies, moves, resets and describes itself, for scalars, text
 * and the three container types. Conversion tests walk tables of literal expectations, while the
 * assignment and mismatch tests draw fresh values from a shared sample list. Where two whole
 * values must match, the tests compare their type and description text. Several tests compare
 * container addresses, because whether a container is shared, reused or replaced is part of the
 * behaviour being fixed here.
 */
#include "base/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "base/TextJoin.h"
#include "support/LogCapture.h"

namespace tessel {
namespace {

using Type = Value::Type;

// The cast selects the byte constructor; a plain int would produce an INTEGER value instead.
Value byteValue(int byte) {
    return Value(static_cast<unsigned char>(byte));
}

// One value of every type, each with content that tells it apart in a description.
struct Sample {
    const char* name;
    // A factory rather than a stored value, so a test can move from or overwrite its copy without
    // spoiling the next iteration.
    Value (*make)();
};

// The maps hold a single key, so their descriptions do not depend on hash order and can be
// compared as text.
const Sample kSamples[] = {
    {"none", [] { return Value(); }},
    {"byte", [] { return byteValue(66); }},
    {"integer", [] { return Value(-12); }},
    {"float", [] { return Value(1.5f); }},
    {"double", [] { return Value(0.25); }},
    {"boolean", [] { return Value(true); }},
    {"string", [] { return Value("text"); }},
    {"vector",
     [] {
         return Value(ValueVector{Value(1), Value("two")});
     }},
    {"map",
     [] {
         return Value(ValueMap{{"key", Value(ValueVector{Value(3)})}});
     }},
    {"int key map",
     [] {
         return Value(ValueMapIntKey{{7, Value(false)}});
     }},
};

// The rows cover what callers may rely on when the stored type is not the one asked for. A
// container converts to zero, false and empty text even when it has elements, so conversion cannot
// be used to test for emptiness.
TEST(Value, ConvertsEveryTypeToEveryOther) {
    const struct {
        const char* name;
        Value value;
        Type type;
        // Fractions are dropped toward zero, so 2.9 gives 2 and -2.9 gives -2. Text is read as an
        // integer prefix: "12abc" gives 12, and "1e3" gives 1 although the floating-point columns
        // read it as 1000.
        int asInt;
        float asFloat;
        // A float widens exactly, so the float rows expect static_cast<double>(2.9f), which
        // differs from the double 2.9. Text keeps at most seven fraction digits: "0.123456789"
        // reads as 0.1234567.
        double asDouble;
        // Text is false only when it is exactly "0" or "false". The comparison respects case and
        // blanks, so "False", " 0", "no" and even empty text are true.
        bool asBool;
        // A byte becomes the one character with that code, not its decimal digits, so byte 0 gives
        // a string of length 1 holding a NUL. Floats print seven decimals and doubles sixteen,
        // which exposes binary rounding: 2.9f prints as 2.9000001.
        std::string asString;
    } rows[] = {
        {"none", Value(), Type::NONE, 0, 0.0f, 0.0, false, ""},
        {"byte 65", byteValue(65), Type::BYTE, 65, 65.0f, 65.0, true, "A"},
        {"byte 0", byteValue(0), Type::BYTE, 0, 0.0f, 0.0, false, std::string(1, '\0')},
        {"byte 255", byteValue(255), Type::BYTE, 255, 255.0f, 255.0, true, "\xff"},
        {"integer -12", Value(-12), Type::INTEGER, -12, -12.0f, -12.0, true, "-12"},
        {"integer 0", Value(0), Type::INTEGER, 0, 0.0f, 0.0, false, "0"},
        {"float 2.9", Value(2.9f), Type::FLOAT, 2, 2.9f, static_cast<double>(2.9f), true, "2.9000001"},
        {"float -2.9", Value(-2.9f), Type::FLOAT, -2, -2.9f, static_cast<double>(-2.9f), true, "-2.9000001"},
        {"float 1.5", Value(1.5f), Type::FLOAT, 1, 1.5f, 1.5, true, "1.5000000"},
        {"float 0", Value(0.0f), Type::FLOAT, 0, 0.0f, 0.0, false, "0.0000000"},
        {"double 0.1", Value(0.1), Type::DOUBLE, 0, 0.1f, 0.1, true, "0.1000000000000000"},
        {"double -2.9", Value(-2.9), Type::DOUBLE, -2, -2.9f, -2.9, true, "-2.8999999999999999"},
        {"double 0", Value(0.0), Type::DOUBLE, 0, 0.0f, 0.0, false, "0.0000000000000000"},
        {"boolean true", Value(true), Type::BOOLEAN, 1, 1.0f, 1.0, true, "true"},
        {"boolean false", Value(false), Type::BOOLEAN, 0, 0.0f, 0.0, false, "false"},
        {"text 12abc", Value("12abc"), Type::STRING, 12, 12.0f, 12.0, true, "12abc"},
        {"text abc", Value("abc"), Type::STRING, 0, 0.0f, 0.0, true, "abc"},
        {"text 0", Value("0"), Type::STRING, 0, 0.0f, 0.0, false, "0"},
        {"text false", Value(std::string("false")), Type::STRING, 0, 0.0f, 0.0, false, "false"},
        {"text False", Value("False"), Type::STRING, 0, 0.0f, 0.0, true, "False"},
        {"text no", Value("no"), Type::STRING, 0, 0.0f, 0.0, true, "no"},
        {"text blank 0", Value(" 0"), Type::STRING, 0, 0.0f, 0.0, true, " 0"},
        {"empty text", Value(""), Type::STRING, 0, 0.0f, 0.0, true, ""},
        {"null text", Value(static_cast<const char*>(nullptr)), Type::STRING, 0, 0.0f, 0.0, true, ""},
        {"text with 9 fraction digits", Value("0.123456789"), Type::STRING, 0, 0.1234567f, 0.1234567, true,
         "0.123456789"},
        {"text -7.5 after a blank", Value(" -7.5"), Type::STRING, -7, -7.5f, -7.5, true, " -7.5"},
        {"text with an exponent", Value("1e3"), Type::STRING, 1, 1000.0f, 1000.0, true, "1e3"},
        {"vector", Value(ValueVector{Value(5)}), Type::VECTOR, 0, 0.0f, 0.0, false, ""},
        {"map", Value(ValueMap{{"5", Value(5)}}), Type::MAP, 0, 0.0f, 0.0, false, ""},
        {"int key map", Value(ValueMapIntKey{{5, Value(5)}}), Type::INT_KEY_MAP, 0, 0.0f, 0.0, false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value.getType(), row.type);
        EXPECT_EQ(row.value.isNull(), row.type == Type::NONE);
        EXPECT_EQ(row.value.asInt(), row.asInt);
        // Compared exactly, without a tolerance, so a detour through another precision would show
        // up here.
        EXPECT_EQ(row.value.asFloat(), row.asFloat);
        EXPECT_EQ(row.value.asDouble(), row.asDouble);
        EXPECT_EQ(row.value.asBool(), row.asBool);
        EXPECT_EQ(row.value.asString(), row.asString);
    }
}

// Converting an out-of-range floating-point number to int is undefined behaviour in C++, so
// asInt() has to clamp first: 3e9 gives INT_MAX, and NaN gives 0. The value -2147483648.5 is below
// INT_MIN but truncates onto it. Text clamps as well, even when its digits exceed a 64-bit long.
TEST(Value, AsIntSaturatesOutOfRangeNumbers) {
    const struct {
        const char* name;
        Value value;
        int expected;
    } rows[] = {
        {"float above the int range", Value(3e9f), INT_MAX},
        {"float below the int range", Value(-3e9f), INT_MIN},
        {"float NaN", Value(std::numeric_limits<float>::quiet_NaN()), 0},
        {"double infinity", Value(std::numeric_limits<double>::infinity()), INT_MAX},
        {"double below the int range", Value(-1e300), INT_MIN},
        {"double truncating to the int minimum", Value(-2147483648.5), INT_MIN},
        {"text at the int maximum", Value("2147483647"), INT_MAX},
        {"text at the int minimum", Value("-2147483648"), INT_MIN},
        {"text above the int range", Value("3000000000"), INT_MAX},
        {"text below the int range", Value("-3000000000"), INT_MIN},
        {"text past the long range", Value("99999999999999999999999"), INT_MAX},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value.asInt(), row.expected);
    }
}

TEST(Value, FormatsNumbersAsPrintfDoesInTheCLocale) {
    // Both -2.5e-8f and -0.0f must print as "-0.0000000": the sign survives although no digit
    // does.
    const float floats[] = {0.1f, -2.5e-8f, 123456.789f, 3.4e38f, -0.0f};
    for (float f : floats) {
        char expected[512];
        std::snprintf(expected, sizeof(expected), "%.7f", static_cast<double>(f));
        SCOPED_TRACE(expected);
        EXPECT_EQ(Value(f).asString(), expected);
    }
    const double doubles[] = {1.0 / 3.0, -1e-20, 9007199254740993.0, 1e300, -1.7976931348623157e308};
    for (double d : doubles) {
        // The longest case is the lowest double: a sign, 309 digits, a point and 16 decimals, 327
        // characters in all, so 512 leaves room for the terminator and nothing is cut.
        char expected[512];
        std::snprintf(expected, sizeof(expected), "%.16f", d);
        SCOPED_TRACE(expected);
        EXPECT_EQ(Value(d).asString(), expected);
    }
}

TEST(Value, ContainerAccessorsAnswerTheNullContainerOnATypeMismatch) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        // Being const, this selects the read-only accessors; the mutable ones behave differently
        // on a mismatch.
        const Value value = sample.make();
        const Type type = value.getType();
        if (type != Type::VECTOR) {
            // Comparing addresses proves that the shared null object itself is returned; another
            // empty vector would not do.
            EXPECT_EQ(&value.asValueVector(), &ValueVectorNull);
        }
        if (type != Type::MAP) {
            EXPECT_EQ(&value.asValueMap(), &ValueMapNull);
        }
        if (type != Type::INT_KEY_MAP) {
            EXPECT_EQ(&value.asIntKeyMap(), &ValueMapIntKeyNull);
        }
    }
    // These objects are shared by all mismatched reads, so an element left in one would appear in
    // unrelated values.
    EXPECT_TRUE(ValueVectorNull.empty());
    EXPECT_TRUE(ValueMapNull.empty());
    EXPECT_TRUE(ValueMapIntKeyNull.empty());
    EXPECT_TRUE(Value::Null.isNull());
}

// Writing through a mismatched mutable accessor is harmless but lost: the next call hands out an
// empty container again. Callers must reset() the value to a container type before filling it.
TEST(Value, MutableAccessorsOnAMismatchHandOutAnEmptyContainerAndKeepTheValue) {
    Value text("text");
    text.asValueVector().push_back(Value(1));
    text.asValueMap()["k"] = Value(2);
    text.asIntKeyMap()[3] = Value(3);
    EXPECT_TRUE(text.asValueVector().empty());
    EXPECT_TRUE(text.asValueMap().empty());
    EXPECT_TRUE(text.asIntKeyMap().empty());
    EXPECT_EQ(text.getType(), Type::STRING);
    EXPECT_EQ(text.asString(), "text");

    // A matching type hands out its own container, which takes writes.
    Value vector(ValueVector{});
    vector.asValueVector().push_back(Value(4));
    ASSERT_EQ(vector.asValueVector().size(), 1u);
    EXPECT_EQ(vector.asValueVector()[0].asInt(), 4);
}

// A wrong type is reported because it points to a mistake in the caller, while a NONE value counts
// as simply absent and stays quiet, through both the mutable and the const accessors.
TEST(Value, LogsAMismatchButNotAMissingValue) {
    test::LogCapture capture;
    const Value number(5);
    (void)number.asValueMap();
    EXPECT_TRUE(capture.sawLineContaining("value: asValueMap() on a INTEGER value"));

    Value missing;
    (void)missing.asValueVector();
    (void)std::as_const(missing).asIntKeyMap();
    EXPECT_TRUE(capture.takeLines().empty());
}

// Ten samples give 100 pairs, including each type onto itself. Assignment has to release whatever
// the target held and take on the new type, so the target starts with real content instead of
// being empty.
TEST(Value, CopiesAndMovesBetweenEveryPairOfTypes) {
    for (const Sample& target : kSamples) {
        for (const Sample& source : kSamples) {
            SCOPED_TRACE(std::string(source.name) + " into " + target.name);
            // Kept apart from the donor below, which is empty after the move and could no longer
            // serve as the reference.
            const Value original = source.make();

            Value copied = target.make();
            copied = original;
            EXPECT_EQ(copied.getType(), original.getType());
            EXPECT_EQ(copied.getDescription(), original.getDescription());

            Value moved = target.make();
            Value donor = source.make();
            moved = std::move(donor);
            EXPECT_EQ(moved.getType(), original.getType());
            EXPECT_EQ(moved.getDescription(), original.getDescription());
            // Moving resets the donor to NONE instead of leaving its old type with hollow content.
            EXPECT_TRUE(donor.isNull()); // NOLINT(bugprone-use-after-move): the moved-from state is specified
        }
    }
}

TEST(Value, CopiesAreDeep) {
    Value original(ValueMap{{"list", Value(ValueVector{Value(1)})}});
    Value copy(original);
    // Writes at two depths: the nested list grows to two elements and the outer map gains a key. A
    // copy that shared either level would change the original too.
    copy.asValueMap()["list"].asValueVector().push_back(Value(2));
    copy.asValueMap()["extra"] = Value("x");

    EXPECT_EQ(original.asValueMap().size(), 1u);
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 1u);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 2u);
}

// When both sides already hold the same container type, assignment fills the existing container
// instead of allocating a new one, so its address stays the same while the old elements vanish.
TEST(Value, CopyIntoTheSameContainerTypeReusesTheTargetContainer) {
    Value target(ValueVector{Value(1), Value(2), Value(3)});
    const ValueVector* before = &target.asValueVector();
    const Value source(ValueVector{Value("a")});
    target = source;
    EXPECT_EQ(&target.asValueVector(), before);
    ASSERT_EQ(target.asValueVector().size(), 1u);
    EXPECT_EQ(target.asValueVector()[0].asString(), "a");

    Value map(ValueMap{{"old", Value(1)}});
    const ValueMap* mapBefore = &map.asValueMap();
    Value mapSource(ValueMap{{"new", Value(2)}});
    // A non-default load factor shows that the container's own copy assignment is at work: it
    // carries this setting over, whereas clearing and reinserting the elements would leave the
    // target's value.
    mapSource.asValueMap().max_load_factor(0.5f);
    map = mapSource;
    EXPECT_EQ(&map.asValueMap(), mapBefore);
    EXPECT_EQ(map.asValueMap().count("old"), 0u);
    EXPECT_EQ(map.asValueMap().at("new").asInt(), 2);
    EXPECT_EQ(map.asValueMap().max_load_factor(), 0.5f);
}

TEST(Value, AssignsFromAValueNestedInsideItself) {
    // Walking a tree with one variable: the source lives inside the container being replaced.
    Value node(ValueMap{{"child", Value(ValueVector{Value(7), Value("seven")})}});
    // The right-hand side is owned by the map that this assignment discards. Releasing the map
    // first would leave the source dangling, so the content must be secured before the old
    // container goes.
    node = node.asValueMap()["child"];
    ASSERT_EQ(node.getType(), Type::VECTOR);
    ASSERT_EQ(node.asValueVector().size(), 2u);
    EXPECT_EQ(node.asValueVector()[1].asString(), "seven");

    Value list(ValueVector{Value(ValueVector{Value(1), Value(2)}), Value(3)});
    // Here source and target are both vectors, so the container-reusing path meets an element of
    // the very vector it overwrites.
    list = list.asValueVector()[0];
    ASSERT_EQ(list.asValueVector().size(), 2u);
    EXPECT_EQ(list.asValueVector()[1].asInt(), 2);

    Value moving(ValueMap{{"child", Value(ValueMap{{"leaf", Value(9)}})}});
    // The move form has the same hazard: the child must be detached before its parent map is
    // destroyed.
    moving = std::move(moving.asValueMap()["child"]);
    ASSERT_EQ(moving.getType(), Type::MAP);
    EXPECT_EQ(moving.asValueMap().at("leaf").asInt(), 9);
}

// Self-assignment must be a no-op in both forms. A move that emptied its source as usual would
// wipe the value it had just stored.
TEST(Value, SelfAssignmentKeepsTheContent) {
    Value value(ValueVector{Value("kept")});
    Value& alias = value;
    value = alias;
    value = std::move(alias);
    ASSERT_EQ(value.asValueVector().size(), 1u);
    EXPECT_EQ(value.asValueVector()[0].asString(), "kept");
}

TEST(Value, MovedFromValuesAndContainersAreEmpty) {
    Value source("text");
    Value target(std::move(source));
    EXPECT_EQ(target.asString(), "text");
    EXPECT_TRUE(source.isNull()); // NOLINT(bugprone-use-after-move): the moved-from state is specified
    EXPECT_EQ(source.asInt(), 0);
    EXPECT_EQ(source.asString(), "");

    ValueMap map{{"a", Value(1)}};
    // The standard leaves a moved-from container in a valid but unspecified state; this
    // constructor is held to the stronger promise that it is empty.
    const Value fromMap(std::move(map));
    EXPECT_TRUE(map.empty()); // NOLINT(bugprone-use-after-move): the source map is left empty
    EXPECT_EQ(fromMap.asValueMap().at("a").asInt(), 1);

    ValueVector vector{Value(1)};
    const Value fromVector(std::move(vector));
    EXPECT_TRUE(vector.empty()); // NOLINT(bugprone-use-after-move): as above
    EXPECT_EQ(fromVector.asValueVector().size(), 1u);

    // When a std::vector grows, it moves copyable elements only if their move constructor cannot
    // throw. Otherwise it copies them, and for Value that would mean deep copies of whole trees.
    static_assert(std::is_nothrow_move_constructible_v<Value>);
}

// Each row starts from the string "kept". Resetting to STRING leaves the text alone, so reset() is
// no way to clear a value; any other type starts from its zero, false or empty state.
TEST(Value, ResetKeepsContentOfTheSameTypeAndEmptiesOnAChange) {
    const struct {
        const char* name;
        Type type;
        // The byte row passes an explicit length of 3, since its expected text contains a NUL that
        // would end a C string early.
        std::string description;
    } rows[] = {
        {"to none", Type::NONE, "\n\n"},
        {"to byte", Type::BYTE, std::string("\n\0\n", 3)},
        {"to integer", Type::INTEGER, "\n0\n"},
        {"to float", Type::FLOAT, "\n0.0000000\n"},
        {"to double", Type::DOUBLE, "\n0.0000000000000000\n"},
        {"to boolean", Type::BOOLEAN, "\nfalse\n"},
        {"to string, the same type", Type::STRING, "\nkept\n"},
        {"to vector", Type::VECTOR, "\n[\n]\n"},
        {"to map", Type::MAP, "\n{\n}\n"},
        {"to int key map", Type::INT_KEY_MAP, "\n{\n}\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Value value("kept");
        value.reset(row.type);
        EXPECT_EQ(value.getType(), row.type);
        EXPECT_EQ(value.getDescription(), row.description);
    }

    Value map;
    map.reset(Type::MAP);
    EXPECT_EQ(map.asValueMap().max_load_factor(), 1.0f);
    // Switches straight from one map type to the other, so the first container has to be replaced
    // although both describe themselves alike when empty.
    map.reset(Type::INT_KEY_MAP);
    EXPECT_EQ(map.asIntKeyMap().max_load_factor(), 1.0f);
    map.clear();
    EXPECT_TRUE(map.isNull());
}

TEST(Value, DescribesNestedContainersWithTabsAndLineFeeds) {
    EXPECT_EQ(Value(5).getDescription(), "\n5\n");
    EXPECT_EQ(Value().getDescription(), "\n\n");
    // Each nesting level adds one tab. A scalar follows its key on the same line, while a
    // container opens on the next one, which leaves a blank after "0:" at the end of the line.
    EXPECT_EQ(Value(ValueVector{Value(ValueVector{Value(1)}), Value("x")}).getDescription(),
              "\n[\n\t0: \n\t[\n\t\t0: 1\n\t]\n\t1: x\n]\n");
    EXPECT_EQ(Value(ValueMapIntKey{{3, Value(true)}}).getDescription(), "\n{\n\t3: true\n}\n");

    // A map follows its iteration order, whatever it is.
    const Value map(ValueMap{{"a", Value(1)}, {"v", Value(ValueVector{Value(2)})}});
    std::string expected = "\n{\n";
    // Walking this same unmodified map yields the order getDescription() sees, so the expected
    // text is right for any hash implementation.
    for (const auto& [key, element] : map.asValueMap()) {
        expected += tessel::joinText("\t", key, ": ");
        expected += key == "a" ? "1\n" : "\n\t[\n\t\t0: 2\n\t]\n";
    }
    expected += "}\n";
    EXPECT_EQ(map.getDescription(), expected);
}

} // namespace
} // namespace tessel
