/*
 * Turns Base64 text into bytes through a 256-entry lookup table built at compile time. The core
 * decoder collects four 6-bit symbols into 24 bits, writes three bytes, and settles a shorter last
 * group when it meets "=". The allocating variant sizes a buffer from the input length, runs the
 * same decoder and frees the buffer if an error is reported.
 */
#include "base/Base64.h"

#include <array>
#include <cstdlib>

#include "base/Log.h"

namespace tessel {

namespace {

// The position of a character is its 6-bit value: "A" is 0, "a" is 26, "0" is 52 and "/" is 63.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Byte to symbol value, -1 for bytes outside the alphabet.
constexpr std::array<signed char, 256> makeLookup() {
    std::array<signed char, 256> table{};
    for (auto& entry : table) {
        entry = -1;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    }
    return table;
}

constexpr std::array<signed char, 256> kLookup = makeLookup();

} // namespace

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char* out,
                 unsigned int* outLength) {
    unsigned int written = 0;
    unsigned int accumulator = 0;
    int pending = 0;
    int errors = 0;
    unsigned int i = 0;
    for (; i < inLength && in[i] != '='; ++i) {
        // The value is added into six low bits that the last shift left empty. "TWFu" gives 19,
        // 22, 5 and 46, which join to 0x4D616E and come out as the bytes of "Man".
        const int value = kLookup[in[i]];
        if (value < 0) {
            continue; // line breaks, blanks and any other byte
        }
        accumulator += static_cast<unsigned int>(value);
        if (++pending == 4) {
            out[written++] = static_cast<unsigned char>(accumulator >> 16);
            out[written++] = static_cast<unsigned char>(accumulator >> 8);
            out[written++] = static_cast<unsigned char>(accumulator);
            accumulator = 0;
            pending = 0;
        } else {
            // Makes room for the next symbol, so a group cut short by "=" has already been shifted
            // once past its last symbol; the shifts after the loop allow for that.
            accumulator <<= 6;
        }
    }
    if (i < inLength) {
        // Stopped at "=": the pending symbols of the last group carry the final bytes.
        switch (pending) {
        // Three symbols hold 18 bits, shifted up to 24, so the two bytes sit where they do in a
        // full group: "TWE=" gives "Ma".
        case 3:
            out[written++] = static_cast<unsigned char>(accumulator >> 16);
            out[written++] = static_cast<unsigned char>(accumulator >> 8);
            break;
        // Two symbols hold 12 bits, shifted up to 18, so the top eight start at bit 10: "TQ=="
        // gives 78848 >> 10 = 77, the letter "M".
        case 2:
            out[written++] = static_cast<unsigned char>(accumulator >> 10);
            break;
        case 1:
            log("base64Decode: encoding incomplete: at least 2 bits missing");
            ++errors;
            break;
        default:
            break;
        }
    }
    *outLength = written;
    return errors;
}

int base64DecodeAlloc(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    // Widened before multiplying so that a large length does not wrap at 32 bits where size_t is
    // wider. The extra byte keeps the request above zero for empty input.
    const size_t capacity = size_t(inLength) * 3 / 4 + 1;
    *out = static_cast<unsigned char*>(std::malloc(capacity));
    if (*out == nullptr) {
        return 0;
    }
    unsigned int written = 0;
    if (base64Decode(in, inLength, *out, &written) != 0) {
        log("Base64Utils: error decoding");
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    // Can also be 0 without an error, when the input holds no symbols; *out is then a real buffer
    // that the caller still has to free.
    return static_cast<int>(written);
}

} // namespace tessel
