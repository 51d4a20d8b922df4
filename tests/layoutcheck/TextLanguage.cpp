/*
 * Sorts code points into scripts by a table of ranges, takes the script with the highest letter
 * count as a table's language, and finds the first character of a text which that language does
 * not admit. Counting and searching share one UTF-8 decoder but treat bad bytes differently:
 * ofTexts steps over them, while firstForeign stops and reports them. The numeric values of Script
 * index both the names and the counts, so a change to the enum has to be carried into
 * kScriptNames.
 */
#include "layoutcheck/TextLanguage.h"

#include <array>
#include <cstdio>
#include <iterator>

#include "base/TextJoin.h"

namespace tessel::layoutcheck {

namespace {

// Both ends are included, so a single character has the same first and last, as 0x00AA does.
struct Range {
    char32_t first;
    char32_t last;
    Script script;
};

// Letters of each script by block. Anything not listed (ASCII punctuation and digits, Latin-1's
// symbols, general punctuation, arrows, mathematical and geometric symbols, dingbats) is of no script.
constexpr Range kLetters[] = {
    {U'A', U'Z', Script::Latin},
    {U'a', U'z', Script::Latin},
    {0x00AA, 0x00AA, Script::Latin},
    {0x00BA, 0x00BA, Script::Latin},
    {0x00C0, 0x00D6, Script::Latin},
    {0x00D8, 0x00F6, Script::Latin},
    {0x00F8, 0x024F, Script::Latin},
    {0x1E00, 0x1EFF, Script::Latin},
    {0x2C60, 0x2C7F, Script::Latin},
    {0xA720, 0xA7FF, Script::Latin},
    {0x0370, 0x03FF, Script::Greek},
    {0x1F00, 0x1FFF, Script::Greek},
    {0x0400, 0x052F, Script::Cyrillic},
    {0x0590, 0x05FF, Script::Hebrew},
    {0x0600, 0x06FF, Script::Arabic},
    {0x0750, 0x077F, Script::Arabic},
    {0x0E00, 0x0E7F, Script::Thai},
    {0x1100, 0x11FF, Script::Hangul},
    {0x3130, 0x318F, Script::Hangul},
    {0xAC00, 0xD7AF, Script::Hangul},
    {0x3040, 0x30FF, Script::Kana},
    {0x31F0, 0x31FF, Script::Kana},
    // CJK punctuation and the full-width forms are set among Han text only: in any other language they
    // are as foreign as the ideographs.
    {0x3000, 0x303F, Script::Han},
    {0x3400, 0x4DBF, Script::Han},
    {0x4E00, 0x9FFF, Script::Han},
    {0xF900, 0xFAFF, Script::Han},
    {0xFF00, 0xFFEF, Script::Han},
    {0x20000, 0x2FA1F, Script::Han},
};

// Must follow the order of Script, because scriptName indexes it by value; the assertion below
// checks the length and not the order.
constexpr const char* kScriptNames[] = {"none",   "Latin", "Greek",  "Cyrillic", "Hebrew",
                                        "Arabic", "Thai",  "Hangul", "Kana",     "Han"};
static_assert(std::size(kScriptNames) == size_t(Script::Han) + 1, "a name for every script");

// Decodes one UTF-8 sequence at text[*at]; false for an ill-formed one.
bool nextCodePoint(const std::string& text, size_t* at, char32_t* out) {
    // *at must lie inside the text. It and *out are written at the end, after the bytes have been
    // checked, so a failed call leaves both as they were and the caller has to move on itself.
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(*at);
    int extra = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text fails here: in a text of 5 bytes, a two-byte lead
    // at index 4 would need index 5.
    if (*at + size_t(extra) >= text.size()) {
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        const uint8_t next = byte(*at + size_t(i));
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        // Six bits come from each following byte: E6 88 91 starts as 0x6, becomes 0x188 and ends
        // as 0x6211.
        value = (value << 6) | (next & 0x3F);
    }
    *at += size_t(extra) + 1;
    *out = value;
    return true;
}

// The reverse of nextCodePoint. The limits are where 7, 11 and 16 payload bits run out; U+00E9
// needs two bytes, C3 A9.
std::string utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
    return out;
}

} // namespace

const char* scriptName(Script script) {
    return kScriptNames[size_t(script)];
}

// The ranges do not overlap, so their order does not affect the result. Gaps are deliberate in
// effect: 0x00D7, the multiplication sign, lies between two Latin ranges and comes out as None.
Script scriptOf(char32_t codePoint) {
    for (const Range& range : kLetters) {
        if (codePoint >= range.first && codePoint <= range.last) {
            return range.script;
        }
    }
    return Script::None;
}

TextLanguage TextLanguage::ofTexts(const std::vector<std::string>& texts) {
    std::array<size_t, std::size(kScriptNames)> counts{};
    for (const std::string& text : texts) {
        for (size_t at = 0; at < text.size();) {
            char32_t c = 0;
            if (!nextCodePoint(text, &at, &c)) {
                // The decoder did not move, so without this step the loop would not end; one byte
                // on, decoding can pick up at the next good lead byte.
                ++at;
                continue;
            }
            ++counts[size_t(scriptOf(c))];
        }
    }
    size_t best = size_t(Script::Latin);
    // Starting at Latin leaves None out, so a table full of digits is not won by them. The strict
    // comparison gives a tie to the script listed earlier, and texts without letters stay Latin.
    for (size_t s = size_t(Script::Latin); s < counts.size(); ++s) {
        if (counts[s] > counts[best]) {
            best = s;
        }
    }
    return TextLanguage(Script(best));
}

bool TextLanguage::allows(char32_t codePoint) const {
    const Script script = scriptOf(codePoint);
    // The exception runs one way: Han takes kana, but a language of Kana does not take Han
    // characters.
    return script == Script::None || script == _script || (_script == Script::Han && script == Script::Kana);
}

std::string TextLanguage::firstForeign(const std::string& utf8) const {
    for (size_t at = 0; at < utf8.size();) {
        const size_t start = at;
        char32_t c = 0;
        if (!nextCodePoint(utf8, &at, &c)) {
            char text[48];
            std::snprintf(text, sizeof text, "ill-formed UTF-8 at byte %zu", start);
            return text;
        }
        if (!allows(c)) {
            char code[16];
            // Pads to four hex digits, so 'O' reads U+004F, while a code point above U+FFFF shows
            // its five or six.
            std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
            return joinText(code, " '", utf8Of(c), "' (", scriptName(scriptOf(c)), ")");
        }
    }
    return {};
}

} // namespace tessel::layoutcheck
