// The data-file decipher: an XXTEA vector from an independent script, and enciphered files of every
// interesting length deciphering back with their tail bytes untouched.
#include "data/DataFileCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/Data.h"

namespace {

const uint32_t kTestKey[4] = {0x33323130, 0x37363534, 0x62613938, 0x66656463}; // "0123456789abcdef"

// Known answers pin the cipher in both directions, so a mistake that encipher and decipher shared,
// and that a mere round trip would hide, still shows.
TEST(DataFileCipher, XxteaMatchesTheReferenceScriptAndDeciphersBack) {
    struct Row {
        std::vector<uint32_t> plain;
        std::vector<uint32_t> enciphered;
    };
    const Row rows[] = {
        {{1, 2, 3, 4, 5}, {0x5a81ef44, 0x6967b998, 0xe1575596, 0x6beed4b2, 0xbdd88459}},
        {{0x64636261, 0x68676665}, {0x38691263, 0xc34cfeef}},
    };
    for (const Row& row : rows) {
        std::vector<uint32_t> words = row.plain;
        // The sign of the count picks the direction: a positive count enciphers in place, whatever
        // the function's name suggests, and the negated count below turns the same words back.
        xxteaDecipher(words.data(), int32_t(words.size()), kTestKey);
        EXPECT_EQ(words, row.enciphered);
        xxteaDecipher(words.data(), -int32_t(words.size()), kTestKey);
        EXPECT_EQ(words, row.plain);
    }
}

TEST(DataFileCipher, CountsFromMinusOneToOneLeaveTheWordsAlone) {
    // The cipher needs at least two words to mix, so these counts must be no-ops in either
    // direction.
    for (int32_t n : {-1, 0, 1}) {
        uint32_t words[2] = {7, 9};
        xxteaDecipher(words, n, kTestKey);
        EXPECT_EQ(words[0], 7u) << n;
        EXPECT_EQ(words[1], 9u) << n;
    }
}

// Enciphers a file as the bundle build does: the whole words with the build's key, the tail as is.
std::vector<unsigned char> encipherLikeTheBundle(const std::vector<unsigned char>& plain) {
    std::vector<unsigned char> out = plain;
    const size_t n = out.size() / 4;
    // Fewer than two whole words stay plain: 7 bytes give n = 1 and come back unchanged, while 8
    // bytes give n = 2 and are enciphered.
    if (n < 2) {
        return out;
    }
    uint32_t key[4];
    dataFileKeyWords(key);
    std::vector<uint32_t> words(n);
    for (size_t i = 0; i < n; ++i) {
        // Words are built lowest byte first whatever the host's byte order, so the bytes 1, 2, 3,
        // 4 become 0x04030201.
        words[i] = uint32_t(out[4 * i]) | uint32_t(out[4 * i + 1]) << 8 | uint32_t(out[4 * i + 2]) << 16 |
                   uint32_t(out[4 * i + 3]) << 24;
    }
    xxteaDecipher(words.data(), int32_t(n), key);
    for (size_t i = 0; i < n; ++i) {
        for (int b = 0; b < 4; ++b) {
            // Splits each word in the same lowest-first order. Only the first 4 * n bytes are
            // overwritten, which leaves the tail as copied from the plain bytes.
            out[4 * i + size_t(b)] = static_cast<unsigned char>(words[i] >> (8 * b));
        }
    }
    return out;
}

TEST(DataFileCipher, DecipherUndoesEncipherAtEveryLength) {
    // Lengths 0 and 7 lie below the two-word minimum, 8 is exactly two words, 9 and 11 add tails
    // of 1 and 3 bytes, and the last is 12288 words with a tail of 3.
    for (size_t length : {size_t(0), size_t(7), size_t(8), size_t(9), size_t(11), size_t(48 * 1024 + 3)}) {
        SCOPED_TRACE(length);
        std::vector<unsigned char> plain(length);
        for (size_t i = 0; i < length; ++i) {
            // The text has 22 characters, so the index wraps before its terminating zero.
            plain[i] = static_cast<unsigned char>("{\"Mons_0\": [1, 2, 3]}\n"[i % 22]);
        }
        const std::vector<unsigned char> stored = encipherLikeTheBundle(plain);
        if (length >= 8) {
            EXPECT_NE(stored, plain);
            // The 0..3 bytes past the last whole word are stored as they are.
            EXPECT_TRUE(std::equal(stored.end() - std::ptrdiff_t(length % 4), stored.end(),
                                   plain.end() - std::ptrdiff_t(length % 4)));
        } else {
            EXPECT_EQ(stored, plain);
        }
        tessel::Data data;
        if (length > 0) {
            data.copy(stored.data(), int64_t(stored.size()));
        }
        decipherDataFile(data);
        // A wrong size must end the test here, since the comparison below reads length bytes from
        // the data.
        ASSERT_EQ(data.getSize(), int64_t(length));
        if (length > 0) {
            EXPECT_EQ(std::memcmp(data.getBytes(), plain.data(), length), 0);
        }
        std::vector<unsigned char> inBuffer = stored;
        decipherDataBytes(inBuffer.data(), inBuffer.size());
        EXPECT_EQ(inBuffer, plain) << "a file read into a buffer deciphers as one read into a Data";
    }
}

// The game's own encipher, which the bundle build uses, against the independent one above.
TEST(DataFileCipher, TheBundleEncipherMatchesTheReferenceAndDeciphersBack) {
    // These lengths sit around the two-word limit, where both enciphers must agree on when to
    // leave the bytes alone.
    for (size_t length : {size_t(0), size_t(7), size_t(8), size_t(9)}) {
        SCOPED_TRACE(length);
        std::vector<unsigned char> plain(length);
        for (size_t i = 0; i < length; ++i) {
            plain[i] = static_cast<unsigned char>('a' + i);
        }
        std::vector<unsigned char> stored = plain;
        encipherDataBytes(stored.data(), stored.size());
        EXPECT_EQ(stored, encipherLikeTheBundle(plain));
        tessel::Data data;
        if (length > 0) {
            data.copy(stored.data(), int64_t(stored.size()));
        }
        decipherDataFile(data);
        ASSERT_EQ(data.getSize(), int64_t(length));
        // The length test comes first so that an empty Data is never handed to memcmp.
        EXPECT_TRUE(length == 0 || std::memcmp(data.getBytes(), plain.data(), length) == 0);
    }
}

} // namespace
