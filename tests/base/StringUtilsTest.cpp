/*
 * Checks UTF-8 validation, character counting and conversion to UTF-16, UTF-32 and wide text, plus
 * two character classifiers. The tests go from single sequences to whole strings, then to the
 * string-level conversion, and last to the cursor-based converters. Those take pointers to the
 * caller's cursors and move them, so the tests check where source and target end up as well as the
 * result code. Ill-formed input is built byte by byte, and most tables name each row in the trace.
 */
#include "base/StringUtils.h"
#include "base/TextJoin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tessel {
namespace {

using StringUtils::ConversionFlags;
using StringUtils::ConversionResult;

// Taking int lets callers list values above 0x7F without a narrowing error where char is signed.
// Building from numbers also avoids string escapes, where a hex escape would swallow any hex
// digits that follow it.
std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values) {
        text.push_back(static_cast<char>(value));
    }
    return text;
}

// The rows sit on the edges of the legal ranges. ED 9F BF is U+D7FF, while ED A0 80 would be
// U+D800, the first surrogate. F4 8F BF BF is U+10FFFF, and F4 90 80 80 would be 0x110000. E0 9F
// BF would decode to 0x7FF, which fits in two bytes, so it is overlong. The length passed must
// match the lead byte: 41 80 fails as a sequence of two although 41 alone is legal.
TEST(Utf8Sequence, AcceptsWellFormedFormsAndRejectsOverlongSurrogateAndOutOfRange) {
    const struct {
        const char* name;
        std::string sequence;
        bool legal;
    } rows[] = {
        {"ascii", bytes({0x41}), true},
        {"two bytes", bytes({0xC3, 0xA9}), true},
        {"three bytes", bytes({0xE4, 0xB8, 0xAD}), true},
        {"four bytes", bytes({0xF0, 0x9F, 0x98, 0x80}), true},
        {"largest code point", bytes({0xF4, 0x8F, 0xBF, 0xBF}), true},
        {"last before surrogates", bytes({0xED, 0x9F, 0xBF}), true},
        {"overlong zero", bytes({0xC0, 0x80}), false},
        {"overlong C1", bytes({0xC1, 0xBF}), false},
        {"overlong three bytes", bytes({0xE0, 0x9F, 0xBF}), false},
        {"overlong four bytes", bytes({0xF0, 0x8F, 0xBF, 0xBF}), false},
        {"surrogate", bytes({0xED, 0xA0, 0x80}), false},
        {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), false},
        {"lead F5", bytes({0xF5, 0x80, 0x80, 0x80}), false},
        {"lone continuation", bytes({0x80}), false},
        {"bad second byte", bytes({0xC3, 0x41}), false},
        {"bad third byte", bytes({0xE4, 0xB8, 0x41}), false},
        {"bad fourth byte", bytes({0xF0, 0x9F, 0x98, 0xC0}), false},
        {"five bytes", bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), false},
        {"ascii followed by a continuation", bytes({0x41, 0x80}), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StringUtils::isLegalUtf8Sequence(reinterpret_cast<const uint8_t*>(row.sequence.data()),
                                                   static_cast<int>(row.sequence.size())),
                  row.legal);
    }
    const uint8_t zero = 0;
    // A length of zero is not a legal sequence, whatever the pointer shows.
    EXPECT_FALSE(StringUtils::isLegalUtf8Sequence(&zero, 0));
}

TEST(Utf8String, StopsAtTheStartOfTheFirstBadOrCutShortSequence) {
    const std::string text = tessel::joinText("ab", bytes({0xE4, 0xB8, 0xAD}), "c", bytes({0xE4, 0xB8}));
    const auto* begin = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* cursor = begin;
    EXPECT_FALSE(StringUtils::isLegalUtf8String(&cursor, begin + text.size()));
    // Two letters, three bytes for the ideograph and one more letter make 6, the offset where the
    // cut-short E4 B8 starts.
    EXPECT_EQ(cursor - begin, 6);

    cursor = begin;
    // Ending the range before the cut-short sequence makes the same text legal, and the cursor
    // then stops at the end of the range.
    EXPECT_TRUE(StringUtils::isLegalUtf8String(&cursor, begin + 6));
    EXPECT_EQ(cursor, begin + 6);
}

// Zero is the answer both for empty text and for bad text, so a caller can't tell the two apart by
// the count. One bad sequence voids the whole count: "ab" followed by a cut-short sequence gives
// 0, not 2. The zero-byte row passes the length 5 explicitly, since the string would otherwise end
// at the zero and the row would prove nothing.
TEST(Utf8CharacterCount, CountsCharactersAndGivesZeroForBadText) {
    const struct {
        const char* name;
        std::string text;
        int expected;
    } rows[] = {
        {"empty", "", 0},
        {"two letters and a three-byte character", tessel::joinText("ab", bytes({0xE4, 0xB8, 0xAD})), 3},
        {"emoji", bytes({0xF0, 0x9F, 0x98, 0x80}), 1},
        {"last sequence cut short", tessel::joinText("ab", bytes({0xE4, 0xB8})), 0},
        {"lead byte alone at the end", tessel::joinText("a", bytes({0xC3})), 0},
        {"surrogate inside", tessel::joinText("a", bytes({0xED, 0xA0, 0x80}), "b"), 0},
        {"stops at a zero byte", std::string("ab\0cd", 5), 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StringUtils::utf8CharacterCount(row.text), row.expected);
    }
}

// U+1F600 needs a surrogate pair: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give 0xD83D
// and whose lower ten bits 0x200 give 0xDE00.
TEST(Utf8ToUtf16, ConvertsBmpAndSupplementaryCharacters) {
    const struct {
        const char* name;
        std::string text;
        std::u16string expected;
    } rows[] = {
        {"ascii", "Hi", u"Hi"},
        {"accent and ideograph", bytes({0xC3, 0xA9, 0xE4, 0xB8, 0xAD}), u"\u00E9\u4E2D"},
        {"U+1F600", bytes({0xF0, 0x9F, 0x98, 0x80}), std::u16string{char16_t(0xD83D), char16_t(0xDE00)}},
        {"stops at U+0000", std::string("ab\0cd", 5), u"ab"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Old content shows that the result replaces the output instead of being appended to it.
        std::u16string out = u"previous";
        EXPECT_TRUE(StringUtils::utf8ToUtf16(row.text, out));
        EXPECT_EQ(out, row.expected);
    }
}

TEST(Utf8ToUtf16, ClearsOnEmptyTextAndLeavesTheOutputOnBadText) {
    std::u16string out = u"kept";
    EXPECT_TRUE(StringUtils::utf8ToUtf16("", out));
    EXPECT_TRUE(out.empty());

    // The first text has a good start, "ab", so it also shows that a partial conversion does not
    // leak into the output.
    const std::string badTexts[] = {tessel::joinText("ab", bytes({0xC3})), bytes({0xC0, 0x80}),
                                    bytes({0xED, 0xA0, 0x80}), bytes({0xF4, 0x90, 0x80, 0x80}),
                                    bytes({0xFF})};
    for (const std::string& text : badTexts) {
        out = u"kept";
        EXPECT_FALSE(StringUtils::utf8ToUtf16(text, out));
        EXPECT_EQ(out, u"kept");
    }
}

// The emoji needs two UTF-16 units and the target has room for one. Half a pair must not be
// written, and the source cursor stays on the lead byte so that a caller can retry with more room.
TEST(ConvertUtf8ToUtf16, ReportsAFullTargetWithoutMovingEitherCursor) {
    const std::string text = bytes({0xF0, 0x9F, 0x98, 0x80});
    const auto* source = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* sourceCursor = source;
    char16_t target[1] = {0};
    char16_t* targetCursor = target;
    EXPECT_EQ(StringUtils::convertUtf8ToUtf16(&sourceCursor, source + text.size(), &targetCursor, target + 1,
                                              ConversionFlags::STRICT),
              ConversionResult::TARGET_EXHAUSTED);
    EXPECT_EQ(sourceCursor, source);
    EXPECT_EQ(targetCursor, target);
}

// The two results differ by what is left in the source. F0 announces four bytes and three are
// there, so the source is exhausted; E0 80 80 has its full length but is overlong, so it is
// illegal.
TEST(ConvertUtf8ToUtf16, StopsOnTheOffendingSequenceAfterWritingWhatCameBefore) {
    const struct {
        const char* name;
        std::string text;
        ConversionResult result;
    } rows[] = {
        {"cut short", tessel::joinText("ab", bytes({0xF0, 0x9F, 0x98})), ConversionResult::SOURCE_EXHAUSTED},
        {"ill formed", tessel::joinText("ab", bytes({0xE0, 0x80, 0x80})), ConversionResult::SOURCE_ILLEGAL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto* source = reinterpret_cast<const uint8_t*>(row.text.data());
        const uint8_t* sourceCursor = source;
        std::vector<char16_t> target(8, 0);
        char16_t* targetCursor = target.data();
        EXPECT_EQ(StringUtils::convertUtf8ToUtf16(&sourceCursor, source + row.text.size(), &targetCursor,
                                                  target.data() + target.size(), ConversionFlags::STRICT),
                  row.result);
        // Each letter before the bad sequence takes one byte and one UTF-16 unit, so both cursors
        // stand at 2.
        EXPECT_EQ(sourceCursor - source, 2);
        EXPECT_EQ(targetCursor - target.data(), 2);
        EXPECT_EQ(target[0], u'a');
        EXPECT_EQ(target[1], u'b');
    }
}

// One character of each length, 1 + 2 + 3 + 4 = 10 bytes, becomes four units. They fill the target
// exactly, which still counts as OK because no source is left.
TEST(ConvertUtf8ToUtf32, DecodesEveryLength) {
    const std::string text =
        tessel::joinText("a", bytes({0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80}));
    const auto* source = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* sourceCursor = source;
    char32_t target[4] = {};
    char32_t* targetCursor = target;
    EXPECT_EQ(StringUtils::convertUtf8ToUtf32(&sourceCursor, source + text.size(), &targetCursor, target + 4,
                                              ConversionFlags::STRICT),
              ConversionResult::OK);
    EXPECT_EQ(sourceCursor, source + text.size());
    EXPECT_EQ(targetCursor, target + 4);
    EXPECT_EQ(target[0], U'a');
    EXPECT_EQ(target[1], U'\u00E9');
    EXPECT_EQ(target[2], U'\u4E2D');
    EXPECT_EQ(target[3], U'\U0001F600');
}

// The first argument is the width of the wide character in bytes. With width 1 the text is checked
// and copied as it is, so "a" and the two-byte accent advance the cursor by 3.
TEST(ConvertUtf8ToWide, CopiesCheckedBytesAndPointsAtTheError) {
    std::vector<char> out(16, 'x');
    char* cursor = out.data();
    const uint8_t* error = nullptr;
    const std::string good = tessel::joinText("a", bytes({0xC3, 0xA9}));
    EXPECT_TRUE(StringUtils::convertUtf8ToWide(1, good, &cursor, &error));
    EXPECT_EQ(cursor - out.data(), 3);
    EXPECT_EQ(std::string(out.data(), 3), good);

    const std::string bad = tessel::joinText("ab", bytes({0xC3}));
    cursor = out.data();
    EXPECT_FALSE(StringUtils::convertUtf8ToWide(4, bad, &cursor, &error));
    // The error points into the caller's string, at the lone lead byte after "ab", so it is valid
    // only as long as that string is.
    EXPECT_EQ(error, reinterpret_cast<const uint8_t*>(bad.data()) + 2);
    EXPECT_FALSE(StringUtils::convertUtf8ToWide(1, bad, &cursor, &error));
    EXPECT_EQ(error, reinterpret_cast<const uint8_t*>(bad.data()) + 2);

    cursor = out.data();
    // For width 3 the answer is true even with the bad text, and nothing is written: true alone
    // does not mean that text was converted.
    EXPECT_TRUE(StringUtils::convertUtf8ToWide(3, bad, &cursor, &error));
    EXPECT_EQ(cursor, out.data());
}

// Several rows are neighbours across a range edge: U+200A is a space and U+200B is not, U+FE4F
// counts as CJK and U+FE50 does not. U+3000 is both a space and CJK. Keep new rows at or below
// U+FFFF, because the CJK check takes a char16_t and the cast would cut off higher bits.
TEST(UnicodeCharacterTests, ClassifySpacesAndCjk) {
    const struct {
        char32_t ch;
        bool space;
        bool cjk;
    } rows[] = {
        {0x0020, true, false},  {0x0009, true, false},  {0x000D, true, false}, {0x0085, true, false},
        {0x00A0, true, false},  {0x1680, true, false},  {0x2000, true, false}, {0x200A, true, false},
        {0x2028, true, false},  {0x202F, true, false},  {0x205F, true, false}, {0x3000, true, true},
        {0x200B, false, false}, {0x0041, false, false}, {0x4E2D, false, true}, {0x3042, false, true},
        {0xAC00, false, true},  {0xFF21, false, false}, {0x2E80, false, true}, {0x2FE0, false, false},
        {0xFE4F, false, true},  {0xFE50, false, false},
    };
    for (const auto& row : rows) {
        // Cast to a number because C++20 streams do not accept char32_t.
        SCOPED_TRACE(static_cast<unsigned>(row.ch));
        EXPECT_EQ(StringUtils::isUnicodeSpace(row.ch), row.space);
        EXPECT_EQ(StringUtils::isCJKUnicode(static_cast<char16_t>(row.ch)), row.cjk);
    }
}

} // namespace
} // namespace tessel
