// JSON value getters: defaults for absent, null and wrongly typed members, and checked indexes.
#include "editor-support/mosaic/DictionaryHelper.h"

#include <gtest/gtest.h>

namespace mosaic {
namespace {

// One small document holds a value of each kind the getters must tell apart. It is parsed afresh
// for each test, and -1 mostly serves as a default that no valid entry equals.
class DictionaryHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        document.Parse(R"({"i": 7, "big": 3e12, "f": 2.5, "t": true, "one": 1, "s": "text", "n": null,
                           "a": [1.5, "x", null, {"k": 1}], "o": {"k": 2}})");
        // Stops the test when the text does not parse, since the getters would otherwise return
        // defaults for the wrong reason.
        ASSERT_FALSE(document.HasParseError());
    }
    rapidjson::Document document;
    DictionaryHelper* helper = DictionaryHelper::getInstance();
};

TEST_F(DictionaryHelperTest, ScalarGettersGiveTheDefaultForAbsentNullAndWrongTypes) {
    EXPECT_EQ(helper->getIntValue(document, "i", -1), 7);
    // A fractional number is accepted as an integer and cut: 2.5 gives 2.
    EXPECT_EQ(helper->getIntValue(document, "f", -1), 2);
    // 3e12 does not fit in a 32-bit int, so the default comes back and not a wrapped value.
    EXPECT_EQ(helper->getIntValue(document, "big", -1), -1);
    EXPECT_EQ(helper->getIntValue(document, "s", -1), -1);
    EXPECT_EQ(helper->getIntValue(document, "n", -1), -1);
    EXPECT_EQ(helper->getIntValue(document, "missing", -1), -1);
    EXPECT_FLOAT_EQ(helper->getFloatValue(document, "f", -1), 2.5f);
    // An integer is accepted where a float is asked for, but the object on the next line is not.
    EXPECT_FLOAT_EQ(helper->getFloatValue(document, "i", -1), 7);
    EXPECT_FLOAT_EQ(helper->getFloatValue(document, "o", -1), -1);
    EXPECT_TRUE(helper->getBooleanValue(document, "t", false));
    EXPECT_FALSE(helper->getBooleanValue(document, "one", true)) << "only JSON true is true";
    EXPECT_TRUE(helper->getBooleanValue(document, "n", true));
    EXPECT_STREQ(helper->getStringValue(document, "s", "def"), "text");
    EXPECT_STREQ(helper->getStringValue(document, "i", "def"), "def");
    // Without a default argument the result is a null pointer, so such callers must check it.
    EXPECT_EQ(helper->getStringValue(document, "missing"), nullptr);
    // A root that is no object has no members.
    EXPECT_EQ(helper->getIntValue(document["a"], "k", -1), -1);
    // RapidJSON asserts on a member lookup in a value that is no object, so the helper has to test
    // the type first.
    EXPECT_EQ(helper->getIntValue(document["s"], "k", -1), -1);
}

TEST_F(DictionaryHelperTest, ArrayGettersCheckTypeAndIndex) {
    // The count covers each element whatever its type, the null included.
    EXPECT_EQ(helper->getArrayCount(document, "a", -1), 4);
    EXPECT_EQ(helper->getArrayCount(document, "o", -1), -1);
    EXPECT_FLOAT_EQ(helper->getFloatValueFromArray(document, "a", 0, -1), 1.5f);
    EXPECT_FLOAT_EQ(helper->getFloatValueFromArray(document, "a", 1, -1), -1);
    // Both ends are checked: 9 lies past the four elements, and -1 must not wrap to a large
    // unsigned index.
    EXPECT_FLOAT_EQ(helper->getFloatValueFromArray(document, "a", 9, -1), -1);
    EXPECT_FLOAT_EQ(helper->getFloatValueFromArray(document, "a", -1, -1), -1);
    EXPECT_FLOAT_EQ(helper->getFloatValueFromArray(document, "s", 0, -1), -1);
    EXPECT_STREQ(helper->getStringValueFromArray(document, "a", 1, "def"), "x");
    // A null element is in range but is no string, so it gives the default.
    EXPECT_STREQ(helper->getStringValueFromArray(document, "a", 2, "def"), "def");
    EXPECT_EQ(helper->getIntValue(helper->getSubDictionaryFromArray(document, "a", 3), "k", -1), 1);
    // A bad index yields a JSON null and not an error; 4 is the first index past the end.
    EXPECT_TRUE(helper->getSubDictionaryFromArray(document, "a", 4).IsNull());
    EXPECT_TRUE(helper->getSubDictionaryAt(document["a"], 7).IsNull());
    EXPECT_TRUE(helper->getSubDictionaryAt(document["o"], 0).IsNull());
    EXPECT_EQ(helper->getIntValue(helper->getSubDictionary(document, "o"), "k", -1), 2);
    EXPECT_TRUE(helper->checkIndexExist(document["a"], 3));
    EXPECT_FALSE(helper->checkIndexExist(document["a"], 4));
    EXPECT_FALSE(helper->checkIndexExist(document["o"], 0));
    // Presence is not the same as a usable value: "n" exists, although the getters treat its null
    // as absent.
    EXPECT_TRUE(helper->hasMember(document, "n"));
    EXPECT_FALSE(helper->hasMember(document["a"], "n"));
}

} // namespace
} // namespace mosaic
