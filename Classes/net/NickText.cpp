/*
 * Decodes UTF-8 one character at a time and applies the nickname rules to each. cleanNick and
 * isCleanNick walk the text with the same two functions, so what cleanNick returns passes
 * isCleanNick. A rule changed in either function changes both.
 */
#include "net/NickText.h"

// Needs at below the text's size. Returns the length, 1 to 4, or 0 for a broken sequence, with
// outCodePoint then left unset. The bytes E2 82 AC give length 3 and code 0x20AC.
size_t utf8SequenceAt(const std::string& text, size_t at, uint32_t* outCodePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
        *outCodePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Indexed by length, this refuses a code written longer than needed: E0 80 80 decodes to 0,
    // below 0x800.
    const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    *outCodePoint = code;
    return length;
}

bool isHiddenNickCharacter(uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) ||      // C0, DEL, C1
           code == 0x2028 || code == 0x2029 ||                   // line and paragraph separators
           code == 0x061C || code == 0x200E || code == 0x200F || // the direction marks
           (code >= 0x202A && code <= 0x202E) ||                 // embeddings and overrides
           (code >= 0x2066 && code <= 0x2069);                   // isolates
}

std::string cleanNick(const std::string& nick, size_t maxBytes) {
    std::string out;
    size_t at = 0;
    while (at < nick.size()) {
        uint32_t code = 0;
        const size_t length = utf8SequenceAt(nick, at, &code);
        if (length == 0) {
            // Only one byte is skipped, so a good character right after a broken one is still
            // found.
            ++at;
            continue;
        }
        if (!isHiddenNickCharacter(code)) {
            // Stops at the first character that does not fit: with 31 bytes taken and a limit of
            // 32, a two-byte character ends the nick, even if a shorter one follows.
            if (out.size() + length > maxBytes) {
                break;
            }
            out.append(nick, at, length);
        }
        at += length;
    }
    return out;
}

// An empty nick counts as clean.
bool isCleanNick(const std::string& nick) {
    size_t at = 0;
    while (at < nick.size()) {
        uint32_t code = 0;
        const size_t length = utf8SequenceAt(nick, at, &code);
        if (length == 0 || isHiddenNickCharacter(code)) {
            return false;
        }
        at += length;
    }
    return true;
}
