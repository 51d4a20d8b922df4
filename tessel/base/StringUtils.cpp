/*
 * Decodes and validates UTF-8 in a fixed order: trailingBytesForUtf8 takes a sequence's length
 * from its lead byte, the length is checked against the end of the input, isLegalUtf8Sequence
 * judges the bytes, and only then does accumulate form a code point. convertUtf8 is the decoding
 * loop for both output widths; convertUtf8ToWide picks a width, and utf8ToUtf16 runs it on a
 * scratch buffer. The two character tests at the end are independent range checks.
 */
#include "base/StringUtils.h"

#include <cstring>
#include <vector>

namespace tessel {
namespace StringUtils {

namespace {

// Trailing bytes after a lead byte; 5- and 6-byte forms are counted so that they are rejected whole.
int trailingBytesForUtf8(uint8_t lead) {
    if (lead < 0xC0) {
        return 0;
    }
    if (lead < 0xE0) {
        return 1;
    }
    if (lead < 0xF0) {
        return 2;
    }
    if (lead < 0xF8) {
        return 3;
    }
    if (lead < 0xFC) {
        return 4;
    }
    return 5;
}

// The marker bits the accumulation carries along, per sequence length 1 to 6.
constexpr uint32_t kOffsetsFromUtf8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                          0x03C82080u, 0xFA082080u, 0x82082080u};

constexpr char32_t kReplacementChar = 0xFFFD;
constexpr char32_t kMaxBmp = 0xFFFF;
constexpr char32_t kMaxLegalUtf32 = 0x10FFFF;
constexpr char32_t kSurrogateHighStart = 0xD800;
constexpr char32_t kSurrogateLowStart = 0xDC00;
constexpr char32_t kSurrogateLowEnd = 0xDFFF;

bool isContinuation(uint8_t byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// Adds the raw bytes, markers included, shifting by 6 between them, then subtracts the markers'
// known sum in one step. For C3 A9, (0xC3 << 6) + 0xA9 = 0x3169, less 0x3080 gives U+00E9.
char32_t accumulate(const uint8_t* source, int length) {
    uint32_t ch = 0;
    for (int i = 0; i < length - 1; ++i) {
        ch += source[i];
        ch <<= 6;
    }
    ch += source[length - 1];
    return static_cast<char32_t>(ch - kOffsetsFromUtf8[length - 1]);
}

// The decoding loop shared by both widths; `Unit` is char16_t or char32_t.
template <class Unit>
ConversionResult convertUtf8(const uint8_t** sourceStart, const uint8_t* sourceEnd, Unit** targetStart,
                             Unit* targetEnd, ConversionFlags flags) {
    ConversionResult result = ConversionResult::OK;
    const uint8_t* source = *sourceStart;
    Unit* target = *targetStart;
    while (source < sourceEnd) {
        const int extra = trailingBytesForUtf8(*source);
        // A sequence needs extra + 1 bytes, so E2 with two bytes left (2 >= 2) is cut short. This
        // must come before the legality test, which reads the trailing bytes.
        if (extra >= sourceEnd - source) {
            result = ConversionResult::SOURCE_EXHAUSTED;
            break;
        }
        if (!isLegalUtf8Sequence(source, extra + 1)) {
            result = ConversionResult::SOURCE_ILLEGAL;
            break;
        }
        const char32_t ch = accumulate(source, extra + 1);
        // Tested after legality, so an ill-formed sequence is reported even when the output is
        // full. The source has not moved yet, so a later call can resume at this character.
        if (target >= targetEnd) {
            result = ConversionResult::TARGET_EXHAUSTED;
            break;
        }
        const bool isSurrogate = ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd;
        if constexpr (sizeof(Unit) == 2) {
            if (ch <= kMaxBmp || ch > kMaxLegalUtf32) {
                if (isSurrogate || ch > kMaxLegalUtf32) {
                    if (flags == ConversionFlags::STRICT) {
                        result = ConversionResult::SOURCE_ILLEGAL;
                        break;
                    }
                    *target++ = static_cast<Unit>(kReplacementChar);
                } else {
                    *target++ = static_cast<Unit>(ch);
                }
            } else {
                // A surrogate pair is written whole or not at all: with one unit of room left,
                // nothing is stored and the source stays on this character.
                if (target + 1 >= targetEnd) {
                    result = ConversionResult::TARGET_EXHAUSTED;
                    break;
                }
                // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give 0xD83D and the low ten,
                // 0x200, give 0xDE00.
                const char32_t value = ch - 0x10000;
                *target++ = static_cast<Unit>((value >> 10) + kSurrogateHighStart);
                *target++ = static_cast<Unit>((value & 0x3FF) + kSurrogateLowStart);
            }
        } else {
            if (ch <= kMaxLegalUtf32) {
                if (isSurrogate) {
                    if (flags == ConversionFlags::STRICT) {
                        result = ConversionResult::SOURCE_ILLEGAL;
                        break;
                    }
                    *target++ = kReplacementChar;
                } else {
                    *target++ = ch;
                }
            } else {
                // Unreachable with legal sequences; kept so that the loop never writes a non-character.
                result = ConversionResult::SOURCE_ILLEGAL;
                *target++ = kReplacementChar;
            }
        }
        source += extra + 1;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

} // namespace

bool isLegalUtf8Sequence(const uint8_t* source, int length) {
    if (length < 1 || length > 4) {
        return false;
    }
    const uint8_t lead = source[0];
    // The length must be the one the lead byte announces: "A" followed by a continuation byte is two
    // sequences, not one.
    if (trailingBytesForUtf8(lead) + 1 != length) {
        return false;
    }
    if (length == 4 && !isContinuation(source[3])) {
        return false;
    }
    if (length >= 3 && !isContinuation(source[2])) {
        return false;
    }
    if (length >= 2) {
        const uint8_t second = source[1];
        if (!isContinuation(second)) {
            return false;
        }
        // These leads narrow the second byte's range: after E0 and F0 a lower value would be an
        // overlong form, after ED a higher one would encode a surrogate (ED A0 80 is U+D800), and
        // after F4 a higher one would pass U+10FFFF.
        switch (lead) {
        case 0xE0:
            if (second < 0xA0) {
                return false;
            }
            break;
        case 0xED:
            if (second > 0x9F) {
                return false;
            }
            break;
        case 0xF0:
            if (second < 0x90) {
                return false;
            }
            break;
        case 0xF4:
            if (second > 0x8F) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    // Catches what the length test lets through: stray continuation bytes, which count as length
    // 1; C0 and C1, which can only start overlong forms; and F5 to F7, which start 4-byte values
    // above U+10FFFF.
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4) {
        return false;
    }
    return true;
}

bool isLegalUtf8String(const uint8_t** source, const uint8_t* sourceEnd) {
    while (*source != sourceEnd) {
        const int length = trailingBytesForUtf8(**source) + 1;
        // The remaining room is compared first, so the short circuit keeps isLegalUtf8Sequence
        // from reading past the end. It also keeps the cursor from stepping over sourceEnd, which
        // the != in the loop condition depends on.
        if (length > sourceEnd - *source || !isLegalUtf8Sequence(*source, length)) {
            return false;
        }
        *source += length;
    }
    return true;
}

// Goes by size, not by a terminator, so a zero byte counts as an ordinary character and the text
// after it is checked too.
bool isLegalUtf8(const std::string& text) {
    const auto* cursor = reinterpret_cast<const uint8_t*>(text.data());
    return isLegalUtf8String(&cursor, cursor + text.size());
}

int utf8StringLength(const uint8_t* utf8) {
    int count = 0;
    const uint8_t* p = utf8;
    while (*p != 0) {
        const int length = trailingBytesForUtf8(*p) + 1;
        // Test each trailing byte against the terminator before reading the next one.
        for (int i = 1; i < length; ++i) {
            if (p[i] == 0) {
                return 0;
            }
        }
        if (!isLegalUtf8Sequence(p, length)) {
            return 0;
        }
        p += length;
        ++count;
    }
    return count;
}

ConversionResult convertUtf8ToUtf16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd, ConversionFlags flags) {
    return convertUtf8<char16_t>(sourceStart, sourceEnd, targetStart, targetEnd, flags);
}

ConversionResult convertUtf8ToUtf32(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd, ConversionFlags flags) {
    return convertUtf8<char32_t>(sourceStart, sourceEnd, targetStart, targetEnd, flags);
}

bool convertUtf8ToWide(int wideCharSize, const std::string& text, char** outputCursor,
                       const uint8_t** errorPosition) {
    const auto* source = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* sourceEnd = source + text.size();
    ConversionResult result = ConversionResult::OK;
    if (wideCharSize == 1) {
        const uint8_t* cursor = source;
        if (isLegalUtf8String(&cursor, sourceEnd)) {
            // Copied only once the whole text has passed, so a failed 1-byte conversion writes
            // nothing, whereas the wider ones leave the characters before the error in the output
            // and the cursor after them.
            std::memcpy(*outputCursor, text.data(), text.size());
            *outputCursor += text.size();
        } else {
            result = ConversionResult::SOURCE_ILLEGAL;
        }
        source = cursor;
    } else if (wideCharSize == 2) {
        // The caller's buffer must be aligned for the unit type. Room for text.size() units is
        // enough: one to three bytes make one unit and four bytes make two.
        auto* target = reinterpret_cast<char16_t*>(*outputCursor);
        result =
            convertUtf8ToUtf16(&source, sourceEnd, &target, target + text.size(), ConversionFlags::STRICT);
        *outputCursor = reinterpret_cast<char*>(target);
    } else if (wideCharSize == 4) {
        auto* target = reinterpret_cast<char32_t*>(*outputCursor);
        result =
            convertUtf8ToUtf32(&source, sourceEnd, &target, target + text.size(), ConversionFlags::STRICT);
        *outputCursor = reinterpret_cast<char*>(target);
    }
    if (result != ConversionResult::OK) {
        if (errorPosition != nullptr) {
            *errorPosition = source;
        }
        return false;
    }
    return true;
}

bool utf8ToUtf16(const std::string& utf8, std::u16string& outUtf16) {
    if (utf8.empty()) {
        outUtf16.clear();
        return true;
    }
    // Decoding into a scratch buffer keeps outUtf16 intact on failure. The extra zero unit ends
    // the text for the assign below, which reads up to the first zero: "A\0B" yields "A", though
    // an error after the zero still fails the call.
    std::vector<char16_t> buffer(utf8.size() + 1, 0);
    char* cursor = reinterpret_cast<char*>(buffer.data());
    const uint8_t* errorPosition = nullptr;
    if (!convertUtf8ToWide(2, utf8, &cursor, &errorPosition)) {
        return false;
    }
    outUtf16.assign(buffer.data());
    return true;
}

int utf8CharacterCount(const std::string& utf8) {
    return utf8StringLength(reinterpret_cast<const uint8_t*>(utf8.c_str()));
}

bool isUnicodeSpace(char32_t ch) {
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

// Takes a single UTF-16 unit, so ideographs beyond U+FFFF arrive as surrogates, which fall between
// the Hangul and compatibility ranges and give false.
bool isCJKUnicode(char16_t ch) {
    return (ch >= 0x2E80 && ch <= 0x2FDF)     // radicals
           || (ch >= 0x2FF0 && ch <= 0x30FF)  // ideographic description, symbols, kana
           || (ch >= 0x3100 && ch <= 0x31BF)  // bopomofo, Hangul compatibility jamo
           || (ch >= 0x31C0 && ch <= 0x4DFF)  // strokes, enclosed and compatibility forms, extension A
           || (ch >= 0x4E00 && ch <= 0x9FBF)  // unified ideographs
           || (ch >= 0xAC00 && ch <= 0xD7AF)  // Hangul syllables
           || (ch >= 0xF900 && ch <= 0xFAFF)  // compatibility ideographs
           || (ch >= 0xFE30 && ch <= 0xFE4F); // compatibility forms
}

} // namespace StringUtils
} // namespace tessel
