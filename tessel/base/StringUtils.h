// Checked UTF-8 decoding into UTF-16 and UTF-32, character counting and the character tests that line
// wrapping needs. Stateless free functions; ill-formed input gives a false result, never a read past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessel {
namespace StringUtils {

/// What a decoder reports.
enum class ConversionResult : int {
    OK = 0,               // everything converted
    SOURCE_EXHAUSTED = 1, // the input ends inside a multi-byte sequence
    TARGET_EXHAUSTED = 2, // the output has no room for the next character
    SOURCE_ILLEGAL = 3,   // an ill-formed sequence, or (strict) a character that cannot be represented
};

enum class ConversionFlags : int {
    STRICT = 0,  // stop at a surrogate or a value above U+10FFFF
    LENIENT = 1, // write U+FFFD in its place and go on
};

/// Whether the `length` bytes at `source` form exactly one well-formed UTF-8 sequence (no overlong
/// form, no surrogate, nothing above U+10FFFF). Lengths other than 1 to 4 are never legal. Reads at
/// most `length` bytes.
bool isLegalUtf8Sequence(const uint8_t* source, int length);

/// Walks [*source, sourceEnd) sequence by sequence. On false *source is left at the start of the
/// offending or cut-short sequence; on true it equals sourceEnd.
bool isLegalUtf8String(const uint8_t** source, const uint8_t* sourceEnd);

/// Whether the whole text is well-formed UTF-8.
bool isLegalUtf8(const std::string& text);

/// The number of characters of the zero-terminated text; 0 for the empty text and also 0 when any
/// sequence is ill formed or cut short by the terminator.
int utf8StringLength(const uint8_t* utf8);

/// Decodes [*sourceStart, sourceEnd) into [*targetStart, targetEnd). Both cursors are advanced past what
/// was converted; on a failure the source cursor is left on the offending sequence.
ConversionResult convertUtf8ToUtf16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd, ConversionFlags flags);
ConversionResult convertUtf8ToUtf32(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd, ConversionFlags flags);

/// Converts the whole text in strict mode into code units of `wideCharSize` bytes (1: a checked copy,
/// 2: UTF-16, 4: UTF-32) written at *outputCursor, which must have room for text.size() units; the
/// cursor is advanced past what was written. On failure returns false and, when errorPosition is not
/// null, points it at the offending sequence. Any other width does nothing and returns true.
bool convertUtf8ToWide(int wideCharSize, const std::string& text, char** outputCursor,
                       const uint8_t** errorPosition);

/// UTF-8 to UTF-16, stopping at the first U+0000. On ill-formed input returns false and leaves the
/// output unchanged; the empty text clears the output and returns true.
bool utf8ToUtf16(const std::string& utf8, std::u16string& outUtf16);

/// The number of characters up to the first zero byte; 0 when the text is ill formed.
int utf8CharacterCount(const std::string& utf8);

/// The White_Space characters of Unicode.
bool isUnicodeSpace(char32_t ch);

/// CJK radicals, symbols, kana, bopomofo, jamo, strokes, ideographs, Hangul syllables and
/// compatibility forms; full-width ASCII is not among them.
bool isCJKUnicode(char16_t ch);

} // namespace StringUtils
} // namespace tessel
