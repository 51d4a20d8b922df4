/*
 * Checks the counted string class: printf-style formatting with its size limit, reading an integer
 * from the start of the text, and equality and cloning. Strings come from create() or
 * createWithFormat() and are not released here, since the autorelease pool owns them.
 */
#include "base/__String.h"

#include <gtest/gtest.h>

#include "base/__Array.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

using LegacyString = test::TesselTest;

TEST_F(LegacyString, FormatsPrintfStyleAndCutsAtTheBufferSize) {
    EXPECT_EQ(__String::createWithFormat("%s has %d hp", "slime", 40)->getString(), "slime has 40 hp");
    // 2.25 is exact in binary, so it is a tie that rounds to the even digit, 2.2, and is then
    // padded with zeros to five characters.
    EXPECT_EQ(formatString("<%05.1f>", 2.25), "<002.2>");

    const std::string huge(200000, 'q');
    const std::string cut = __String::createWithFormat("%s", huge.c_str())->getString();
    // One byte of the buffer goes to the terminating zero, hence the minus one. In the next check
    // the "!" falls beyond the cut, so the length is the same.
    EXPECT_EQ(cut.size(), static_cast<size_t>(kMaxFormattedStringBytes - 1));
    EXPECT_EQ(formatString("%s!", huge.c_str()).size(), static_cast<size_t>(kMaxFormattedStringBytes - 1));
}

TEST_F(LegacyString, ReadsTheLeadingNumber) {
    struct Row {
        const char* text;
        int expected;
    };
    // Reading stops at the first character that cannot belong to the number, and text with no
    // leading number gives 0 instead of an error.
    const Row rows[] = {{"", 0}, {"42", 42}, {"12abc", 12}, {"abc", 0}, {"-7 gold", -7}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(__String::create(row.text)->intValue(), row.expected);
    }
}

TEST_F(LegacyString, EqualsOnlyAnotherStringWithTheSameBytes) {
    __String* text = __String::create("abc");
    EXPECT_TRUE(text->isEqual(__String::create("abc")));
    EXPECT_FALSE(text->isEqual(__String::create("abcd")));
    // The fourth byte is a zero. A comparison that stopped at the terminator would call these
    // equal, so the length has to count too.
    EXPECT_FALSE(text->isEqual(__String::create(std::string("abc\0", 4))));
    EXPECT_FALSE(text->isEqual(__Array::create()));
    EXPECT_FALSE(text->isEqual(nullptr));

    __String* copy = text->clone();
    EXPECT_NE(copy, text);
    EXPECT_TRUE(copy->isEqual(text));
    EXPECT_EQ(copy->getReferenceCount(), 1u) << "the clone is autoreleased";
}

} // namespace
} // namespace tessel
