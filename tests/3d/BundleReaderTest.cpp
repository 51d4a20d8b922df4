/*
 * Pins down how BundleReader moves through a byte buffer handed to init as a pointer and a length.
 * The read calls share one position, which tell reports and seek moves, so the tests check it
 * after successes and failures alike. Raw reads hand over whatever bytes remain, while values,
 * matrices and strings come whole or are refused. Before init, reads, seeks and strings give zero,
 * false or empty results.
 */
#include "3d/BundleReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "math/Mat4.h"

namespace tessel {
namespace {

TEST(BundleReader, ReadCountsAPartialItemAsRead) {
    struct Row {
        const char* name;
        size_t bytes;
        size_t size;
        size_t count;
        size_t expected;
        int64_t positionAfter;
    };
    // The expected count rounds up: 6 bytes in items of 4 are one whole item and one of 2 bytes,
    // reported as 2, while the position stops at 6 and not at 8.
    const Row rows[] = {
        {"6 bytes for 4 items of 4", 6, 4, 4, 2, 6},  {"exactly enough", 8, 4, 2, 2, 8},
        {"more than enough", 16, 4, 2, 2, 8},         {"no byte left", 0, 4, 1, 0, 0},
        {"3 bytes for one item of 4", 3, 4, 1, 1, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<char> bytes(row.bytes);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = char(i + 1);
        }
        BundleReader reader;
        // The literal gives the empty row a non-null pointer of length 0, which keeps it apart
        // from a reader that has no buffer.
        reader.init(bytes.empty() ? "" : bytes.data(), int64_t(bytes.size()));
        std::vector<char> out(row.size * row.count, 0);
        EXPECT_EQ(reader.read(out.data(), row.size, row.count), row.expected);
        EXPECT_EQ(reader.tell(), row.positionAfter);
        const size_t copied = std::min(row.bytes, row.size * row.count);
        // An empty vector's data may be null, which memcmp may not be given even for no bytes.
        if (copied > 0) {
            EXPECT_EQ(std::memcmp(out.data(), bytes.data(), copied), 0);
        }
        if (copied < out.size()) {
            EXPECT_EQ(out[copied], 0) << "copied past the bytes left";
        }
    }
}

TEST(BundleReader, ReadsNothingWithoutABuffer) {
    BundleReader reader;
    char out[4] = {};
    EXPECT_EQ(reader.read(out, 1, 4), 0u);
    EXPECT_FALSE(reader.seek(0, 0));
    EXPECT_TRUE(reader.readString().empty());
    Mat4 matrix;
    EXPECT_FALSE(reader.readMatrix(&matrix));
}

TEST(BundleReader, SeeksFromEachOriginWithoutBoundingThePosition) {
    const char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    BundleReader reader;
    reader.init(bytes, 8);
    // Origin 0 counts from the start, 1 from the current position (2 + 3 = 5) and 2 from the end
    // (8 - 1 = 7). Another origin is refused and the position stays.
    EXPECT_TRUE(reader.seek(2, 0));
    EXPECT_EQ(reader.tell(), 2);
    EXPECT_TRUE(reader.seek(3, 1));
    EXPECT_EQ(reader.tell(), 5);
    EXPECT_TRUE(reader.seek(-1, 2));
    EXPECT_EQ(reader.tell(), 7);
    EXPECT_FALSE(reader.seek(0, 3));
    EXPECT_EQ(reader.tell(), 7);
    // Positions outside the buffer are accepted, and the reads there yield nothing. At -50
    // bytesLeft is 0, not 58.
    EXPECT_TRUE(reader.seek(100, 0));
    char out = 0;
    EXPECT_EQ(reader.read(&out, 1, 1), 0u);
    EXPECT_TRUE(reader.seek(-50, 0));
    EXPECT_EQ(reader.read(&out, 1, 1), 0u);
    EXPECT_EQ(reader.bytesLeft(), 0);
}

TEST(BundleReader, ReadsStringsAndRefusesCountsPastTheEnd) {
    struct Row {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* text;
        bool whole;
        int64_t positionAfter;
    };
    // A refused count has still consumed its 4-byte word, so the position is 4; a cut word
    // consumes nothing.
    const Row rows[] = {
        {"a text", {3, 0, 0, 0, 'a', 'b', 'c', 'd'}, "abc", true, 7},
        {"an empty text", {0, 0, 0, 0, 'a'}, "", true, 4},
        {"a count past the end", {9, 0, 0, 0, 'a', 'b'}, "", false, 4},
        {"a count of 0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, "", false, 4},
        {"a cut count word", {3, 0}, "", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BundleReader reader;
        reader.init(reinterpret_cast<const char*>(row.bytes.data()), int64_t(row.bytes.size()));
        // The old content shows that a refused read empties the caller's string too.
        std::string text = "stale";
        EXPECT_EQ(reader.readString(&text), row.whole);
        EXPECT_EQ(text, row.text);
        EXPECT_EQ(reader.tell(), row.positionAfter);
        reader.seek(0, 0);
        EXPECT_EQ(reader.readString(), row.text);
    }
}

TEST(BundleReader, ReadsWholeValuesAndMatricesOnly) {
    // 17 floats are 68 bytes: one matrix takes 64 and leaves 4.
    float floats[17];
    for (int i = 0; i < 17; ++i) {
        floats[i] = float(i);
    }
    BundleReader reader;
    reader.init(reinterpret_cast<const char*>(floats), sizeof floats);
    Mat4 matrix;
    EXPECT_TRUE(reader.readMatrix(&matrix));
    EXPECT_EQ(matrix.m[15], 15.0f);
    uint64_t tooWide = 0;
    EXPECT_FALSE(reader.readValue(&tooWide)); // 4 bytes left
    EXPECT_EQ(reader.tell(), 64);
    EXPECT_FALSE(reader.readMatrix(&matrix));
    // The two refused reads moved nothing, so the last float is still there to read.
    float last = 0;
    EXPECT_TRUE(reader.readValue(&last));
    EXPECT_EQ(last, 16.0f);
}

TEST(BundleReader, BoundsCountsByTheBytesLeft) {
    const char bytes[12] = {};
    BundleReader reader;
    reader.init(bytes, 12);
    EXPECT_TRUE(reader.canHold(3, 4));
    EXPECT_FALSE(reader.canHold(4, 4));
    EXPECT_FALSE(reader.canHold(0xFFFFFFFFull, 64));
    // No items fit whatever their size.
    EXPECT_TRUE(reader.canHold(0, 64));
    reader.seek(12, 0);
    EXPECT_FALSE(reader.canHold(1, 1));
}

} // namespace
} // namespace tessel
