/*
 * Pins down who owns the buffer behind a Data: copy() duplicates bytes, while moves and fastSet()
 * hand the pointer itself over. Fixtures come from makeData and content checks go through holds;
 * comparing addresses is what tells a fresh buffer from one that changed hands. A buffer given to
 * fastSet() comes from std::malloc, and one taken back goes to std::free, so both sides must stay
 * with that allocator.
 */
#include "base/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace tessel {
namespace {

constexpr unsigned char kBytes[] = {1, 2, 3, 4, 5, 6};

// The caller keeps size within the array behind bytes; kBytes offers six.
Data makeData(const unsigned char* bytes, int64_t size) {
    Data data;
    data.copy(bytes, size);
    return data;
}

// The size and null checks come first because memcmp must not run on a shorter or missing buffer.
// A Data without a buffer fails here even for size 0.
bool holds(const Data& data, const unsigned char* bytes, int64_t size) {
    return data.getSize() == size && data.getBytes() != nullptr &&
           std::memcmp(data.getBytes(), bytes, static_cast<size_t>(size)) == 0;
}

TEST(Data, CopyWithoutBytesStaysNull) {
    const struct {
        const char* name;
        const unsigned char* bytes;
        int64_t size;
    } rows[] = {
        {"size 0 with a valid source", kBytes, 0},
        {"negative size with a valid source", kBytes, -4},
        {"null source with a positive size", nullptr, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts with three bytes, so ending up null shows that copy() dropped the old content.
        Data data = makeData(kBytes, 3);
        data.copy(row.bytes, row.size);
        EXPECT_TRUE(data.isNull());
        EXPECT_EQ(data.getBytes(), nullptr);
        EXPECT_EQ(data.getSize(), 0);
    }
}

TEST(Data, CopyAllocatesItsOwnBuffer) {
    Data data;
    data.copy(kBytes, 4);
    EXPECT_FALSE(data.isNull());
    EXPECT_NE(data.getBytes(), kBytes);
    EXPECT_TRUE(holds(data, kBytes, 4));
}

TEST(Data, CopyMayReadFromItsOwnBuffer) {
    Data data = makeData(kBytes, 6);
    // The source lies inside the buffer being replaced: offsets 2 to 4 of {1, 2, 3, 4, 5, 6} hold
    // 3, 4, 5. They have to be read before the old buffer is freed.
    data.copy(data.getBytes() + 2, 3);
    const unsigned char expected[] = {3, 4, 5};
    EXPECT_TRUE(holds(data, expected, 3));
}

TEST(Data, CopiesAreDeep) {
    Data source = makeData(kBytes, 6);

    Data constructed(source);
    Data assigned = makeData(kBytes, 2);
    assigned = source;
    for (const Data* copy : {&constructed, &assigned}) {
        EXPECT_NE(copy->getBytes(), source.getBytes());
        EXPECT_TRUE(holds(*copy, kBytes, 6));
    }
    // A shared buffer would show the 99 in the copies too.
    source.getBytes()[0] = 99;
    EXPECT_EQ(constructed.getBytes()[0], 1);
    EXPECT_EQ(assigned.getBytes()[0], 1);

    Data& alias = source;
    // Self-assignment: freeing the old buffer before reading it would lose the 99.
    source = alias;
    EXPECT_EQ(source.getSize(), 6);
    EXPECT_EQ(source.getBytes()[0], 99);
}

TEST(Data, CopyOfNullIsNull) {
    const Data empty;
    const Data constructed(empty);
    Data assigned = makeData(kBytes, 3);
    assigned = empty;
    EXPECT_TRUE(constructed.isNull());
    EXPECT_TRUE(assigned.isNull());
    EXPECT_EQ(assigned.getBytes(), nullptr);
}

TEST(Data, MovesHandTheBufferOverAndLeaveTheSourceNull) {
    Data source = makeData(kBytes, 5);
    unsigned char* const buffer = source.getBytes();

    Data constructed(std::move(source));
    EXPECT_EQ(constructed.getBytes(), buffer);
    EXPECT_EQ(constructed.getSize(), 5);
    EXPECT_TRUE(source.isNull()); // NOLINT(bugprone-use-after-move): the moved-from state is specified
    EXPECT_EQ(source.getSize(), 0);

    // The target's previous buffer is freed (the sanitizer build catches a leak here).
    Data assigned = makeData(kBytes, 2);
    assigned = std::move(constructed);
    EXPECT_EQ(assigned.getBytes(), buffer);
    EXPECT_EQ(assigned.getSize(), 5);
    EXPECT_TRUE(constructed.isNull()); // NOLINT(bugprone-use-after-move): as above

    Data& alias = assigned;
    // A self-move that freed its buffer and then took the pointer over would fail here.
    assigned = std::move(alias);
    EXPECT_EQ(assigned.getBytes(), buffer);
    EXPECT_EQ(assigned.getSize(), 5);

    // std::vector moves its elements on reallocation, instead of copying them, when the move
    // constructor is noexcept.
    static_assert(std::is_nothrow_move_constructible_v<Data>);
    static_assert(std::is_nothrow_move_assignable_v<Data>);
}

TEST(Data, FastSetTakesTheBufferWithoutCopying) {
    auto* buffer = static_cast<unsigned char*>(std::malloc(4));
    std::memcpy(buffer, kBytes, 4);
    Data data;
    data.fastSet(buffer, 4);
    EXPECT_EQ(data.getBytes(), buffer);
    EXPECT_TRUE(holds(data, kBytes, 4));
}

TEST(Data, FastSetToNullGivesUpABufferWithoutFreeingIt) {
    Data data = makeData(kBytes, 4);
    unsigned char* taken = data.getBytes();
    data.fastSet(nullptr, 0);
    EXPECT_TRUE(data.isNull());
    // Still ours to read and free: a Data that freed it here would make this a use after free.
    EXPECT_EQ(taken[3], 4);
    std::free(taken);
}

TEST(Data, IsNullWhenTheSizeIsZeroEvenWithABuffer) {
    Data data;
    // isNull() being true does not prove that no buffer is held.
    data.fastSet(static_cast<unsigned char*>(std::malloc(1)), 0);
    EXPECT_NE(data.getBytes(), nullptr);
    EXPECT_TRUE(data.isNull());
    data.clear();
    EXPECT_EQ(data.getBytes(), nullptr);
    EXPECT_TRUE(Data::Null.isNull());
}

} // namespace
} // namespace tessel
