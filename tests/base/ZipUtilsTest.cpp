/*
 * Builds compressed blocks and TSZ archives in memory, hands them to ZipUtils and checks the
 * bytes, the return codes and what happens to the output pointer. The helpers work in sequence: a
 * repeatable payload is deflated, wrapped in a 16-byte header and, for enciphered archives, XORed
 * with a key stream computed here independently of the tested code. The archive key is state
 * shared across calls, so tests that decipher set it first. Buffers returned on success come from
 * malloc and are freed by the caller.
 */
#include "base/ZipUtils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"

namespace tessel {
namespace {

using Bytes = std::vector<unsigned char>;

// Compressible but not trivial: text-like bytes from a fixed linear congruential sequence.
Bytes makePayload(size_t size) {
    Bytes bytes(size);
    // A fixed start value makes the payload repeatable: the same size gives the same bytes on
    // every run.
    uint32_t state = 12345;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a sequence repeat after very short periods, so the letter is taken
        // from bits 16 to 18, which gives 'a' to 'h'.
        b = static_cast<unsigned char>('a' + (state >> 16) % 8);
    }
    return bytes;
}

// windowBits 15 writes a zlib header, 31 a gzip one.
Bytes deflateBytes(const Bytes& plain, int windowBits) {
    z_stream stream{};
    // The ASSERT macros return without a value and so cannot be used in a helper that returns one;
    // EXPECT records the failure and carries on.
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
    // the stream; the surplus is cut off below.
    Bytes out(deflateBound(&stream, plain.size()) + 32);
    stream.next_in = const_cast<Bytef*>(plain.data());
    stream.avail_in = uInt(plain.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

void putBigEndian16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

void putBigEndian32(Bytes& b, size_t at, uint32_t v) {
    // The most significant byte goes first: the shifts are 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    }
}

// Lays out the header as magic in bytes 0 to 2, kind in 3, type in 4 and 5, version in 6 and 7,
// and unpacked length in 12 to 15, with the zlib stream from byte 16. The declared length is a
// separate argument so that tests can make it disagree with the payload. Kind 'p' only marks the
// archive as enciphered; the bytes remain plain until encipherLikeTheTool runs.
Bytes makeTsz(const Bytes& plain, char kind, uint16_t type, uint16_t version, uint32_t declaredLength) {
    Bytes archive(16, 0);
    archive[0] = 'T';
    archive[1] = 'S';
    archive[2] = 'Z';
    archive[3] = static_cast<unsigned char>(kind);
    putBigEndian16(archive, 4, type);
    putBigEndian16(archive, 6, version);
    putBigEndian32(archive, 12, declaredLength);
    const Bytes packed = deflateBytes(plain, 15);
    archive.insert(archive.end(), packed.begin(), packed.end());
    return archive;
}

// The cipher as its description reads, written out independently: XXTEA over 1,024 zero words, then
// the first 512 words whole and every 64th after them.
std::vector<uint32_t> referenceKeyStream(const uint32_t key[4]) {
    std::vector<uint32_t> v(1024, 0);
    const uint32_t n = 1024;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    // XXTEA runs 6 + 52 / n rounds; with n = 1024 the integer division gives 0, which leaves 6.
    for (int round = 0; round < 6; ++round) {
        sum += 0x9E3779B9;
        const uint32_t e = (sum >> 2) & 3;
        for (uint32_t p = 0; p < n; ++p) {
            // The neighbour wraps around: for p = 1023 it is word 0, which this round has already
            // changed.
            const uint32_t y = v[(p + 1) % n];
            v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
            // The next word mixes in the value just written, so the order of the loop matters and
            // it cannot be split up or reversed.
            z = v[p];
        }
    }
    return v;
}

// Works in place on a finished archive. Because it is a plain XOR, applying it twice with the same
// key restores the input.
void encipherLikeTheTool(Bytes& archive, const uint32_t key[4]) {
    const std::vector<uint32_t> stream = referenceKeyStream(key);
    // Counting starts at byte 12, so the length field is the first word enciphered, while magic,
    // type and version stay readable. One to three bytes left over at the end are not touched.
    const size_t words = (archive.size() - 12) / 4;
    // Key-stream index: i for the first 512 words, then 512, 513, ... wrapping from 1023 to 0.
    size_t streamIndex = 512;
    for (size_t i = 0; i < words; ++i) {
        uint32_t keyWord = 0;
        if (i < 512) {
            keyWord = stream[i];
        } else if ((i - 512) % 64 == 0) {
            keyWord = stream[streamIndex];
            streamIndex = (streamIndex + 1) % 1024;
        } else {
            // Past word 512, the 63 words between two enciphered ones stay as they are and use up
            // no key stream.
            continue;
        }
        unsigned char* p = archive.data() + 12 + 4 * i;
        for (int b = 0; b < 4; ++b) {
            p[b] ^= static_cast<unsigned char>(keyWord >> (8 * b)); // little-endian words
        }
    }
}

constexpr uint32_t kTestKey[4] = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

// The key parts are static state in ZipUtils and outlive the test that sets them, so a test must
// not assume which key an earlier one left.
void setKey(const uint32_t key[4]) {
    for (int i = 0; i < 4; ++i) {
        ZipUtils::setArchiveKeyPart(i, key[i]);
    }
}

TEST(ZipUtils, InflatesZlibAndGzipBlocksOfAnySize) {
    const struct {
        const char* name;
        int windowBits;
        size_t size;
        // The starting guess for the output size. From a hint of 1, doubling takes 17 steps to
        // hold 102,400 bytes, since 2^16 is 65,536 and 2^17 is 131,072.
        int64_t hint;
    } rows[] = {
        {"small zlib block", 15, 1000, ZipUtils::kDefaultSizeHint},
        {"small gzip block", 31, 1000, ZipUtils::kDefaultSizeHint},
        {"zlib block past 256 KiB grows the buffer", 15, 700 * 1024 + 3, ZipUtils::kDefaultSizeHint},
        {"gzip block past 256 KiB grows the buffer", 31, 1024 * 1024, ZipUtils::kDefaultSizeHint},
        {"tiny hint doubles many times", 15, 100 * 1024, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes plain = makePayload(row.size);
        const Bytes packed = deflateBytes(plain, row.windowBits);
        // Only windowBits 31 produces a gzip header, so the magic test must tell the two wrappers
        // apart.
        EXPECT_EQ(ZipUtils::hasGzipMagic(packed.data(), int64_t(packed.size())), row.windowBits == 31);
        unsigned char* out = nullptr;
        // Starts at -1 so that a call which forgot to store the length could not pass by chance.
        int64_t length = -1;
        ASSERT_EQ(
            ZipUtils::inflateMemoryStatus(packed.data(), int64_t(packed.size()), &out, &length, row.hint),
            Z_OK);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(length, int64_t(plain.size()));
        EXPECT_EQ(std::memcmp(out, plain.data(), plain.size()), 0);
        std::free(out);

        // The short form returns the length directly and allocates a buffer of its own, which
        // needs a second free.
        EXPECT_EQ(ZipUtils::inflateMemory(packed.data(), int64_t(packed.size()), &out),
                  int64_t(plain.size()));
        std::free(out);
    }
}

TEST(ZipUtils, CorruptOrCutStreamsFailWithoutABuffer) {
    const Bytes plain = makePayload(300 * 1024);
    const Bytes packed = deflateBytes(plain, 15);
    Bytes corrupt = packed;
    // Skips the two-byte zlib header and the first bytes of data, so the header is accepted and
    // the error surfaces while inflating.
    for (size_t i = 10; i < 40; ++i) {
        corrupt[i] ^= 0x5A;
    }
    Bytes badHeader = packed;
    // The low four bits of the first zlib byte name the method and must be 8 for deflate, so a
    // zero byte cannot begin a valid stream.
    badHeader[0] = 0x00;
    const struct {
        const char* name;
        Bytes bytes;
    } rows[] = {
        // Without the end marker the old growth loop only stopped when memory ran out.
        {"stream cut in half", Bytes(packed.begin(), packed.begin() + long(packed.size() / 2))},
        {"stream without its last bytes", Bytes(packed.begin(), packed.end() - 6)},
        {"damaged data", corrupt},
        {"no zlib or gzip header", badHeader},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::LogCapture capture;
        // Any non-null address will do: the null checks below then prove that the failing call
        // cleared the pointer. It is never read through or freed.
        unsigned char* out = reinterpret_cast<unsigned char*>(&capture);
        int64_t length = -1;
        // A stream that ends too soon is reported as Z_DATA_ERROR, the same code as damaged data,
        // so callers need not tell the two apart.
        EXPECT_EQ(ZipUtils::inflateMemoryStatus(row.bytes.data(), int64_t(row.bytes.size()), &out, &length,
                                                ZipUtils::kDefaultSizeHint),
                  Z_DATA_ERROR);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(length, 0);
        EXPECT_EQ(ZipUtils::inflateMemory(row.bytes.data(), int64_t(row.bytes.size()), &out), 0);
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(capture.sawLineContaining("zip: inflating"));
    }
}

TEST(ZipUtils, RefusesToInflatePastTheLimit) {
    // 1 MiB of zeros deflated once and repeated: a small input that unpacks past 256 MiB.
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, 1), Z_OK);
    // The same block is fed to one stream 260 times, so the input unpacks to 260 MiB, 4 MiB over
    // the limit, without that much memory being held here.
    const Bytes zeros(1024 * 1024, 0);
    Bytes packed(2 * 1024 * 1024);
    stream.next_out = packed.data();
    stream.avail_out = uInt(packed.size());
    for (int i = 0; i < 260; ++i) {
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = uInt(zeros.size());
        // Only the last of the 260 rounds, i = 259, finishes the stream; ending it earlier would
        // make the next deflate call fail.
        ASSERT_EQ(deflate(&stream, i == 259 ? Z_FINISH : Z_NO_FLUSH), i == 259 ? Z_STREAM_END : Z_OK);
    }
    packed.resize(stream.total_out);
    deflateEnd(&stream);

    unsigned char* out = nullptr;
    int64_t length = 0;
    // Exceeding the limit reports Z_MEM_ERROR, which sets it apart from the Z_DATA_ERROR of a
    // broken stream.
    EXPECT_EQ(ZipUtils::inflateMemoryStatus(packed.data(), int64_t(packed.size()), &out, &length,
                                            ZipUtils::kDefaultSizeHint),
              Z_MEM_ERROR);
    EXPECT_EQ(out, nullptr);
}

TEST(ZipUtils, RecognisesArchiveAndGzipMagic) {
    const unsigned char archive[16] = {'T', 'S', 'Z', '!'};
    const unsigned char enciphered[16] = {'T', 'S', 'Z', 'p'};
    const unsigned char other[16] = {'T', 'S', 'Z', '?'};
    const unsigned char gzip[2] = {0x1F, 0x8B};
    EXPECT_TRUE(ZipUtils::hasTszMagic(archive, 16));
    EXPECT_TRUE(ZipUtils::hasTszMagic(enciphered, 16));
    // The magic takes four bytes, but a buffer shorter than the whole 16-byte header is turned
    // down too.
    EXPECT_FALSE(ZipUtils::hasTszMagic(archive, 15));
    EXPECT_FALSE(ZipUtils::hasTszMagic(other, 16));
    EXPECT_TRUE(ZipUtils::hasGzipMagic(gzip, 2));
    EXPECT_FALSE(ZipUtils::hasGzipMagic(gzip, 1));
    EXPECT_FALSE(ZipUtils::hasGzipMagic(archive, 16));
}

// Plain archives are accepted up to version 2, enciphered ones are already refused at version 1,
// and both need compression type 0. The 'p' rows are never enciphered, which does not matter here:
// type and version lie before the enciphered part.
TEST(ZipUtils, UnpacksPlainArchivesAndRefusesBadHeaders) {
    const Bytes plain = makePayload(5000);
    const uint32_t size = uint32_t(plain.size());
    const struct {
        const char* name;
        Bytes archive;
        bool accepted;
    } rows[] = {
        {"version 0", makeTsz(plain, '!', 0, 0, size), true},
        {"version 2", makeTsz(plain, '!', 0, 2, size), true},
        {"version 3", makeTsz(plain, '!', 0, 3, size), false},
        {"compression type 1", makeTsz(plain, '!', 1, 0, size), false},
        {"enciphered version 1", makeTsz(plain, 'p', 0, 1, size), false},
        {"enciphered compression type 1", makeTsz(plain, 'p', 1, 0, size), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::LogCapture capture;
        // Marks the output pointer with a known address. On refusal it must still be there, and
        // only the accepted branch may call free, as by then the pointer leads to a heap buffer.
        unsigned char sentinel = 0;
        unsigned char* out = &sentinel;
        const int64_t length =
            ZipUtils::inflateTszBuffer(row.archive.data(), int64_t(row.archive.size()), &out);
        if (row.accepted) {
            ASSERT_EQ(length, int64_t(plain.size()));
            EXPECT_EQ(std::memcmp(out, plain.data(), plain.size()), 0);
            std::free(out);
        } else {
            EXPECT_EQ(length, -1);
            EXPECT_EQ(out, &sentinel) << "a refused header leaves the out buffer untouched";
            EXPECT_TRUE(capture.sawLineContaining("is not supported"));
        }
    }
}

// These archives carry a supported type and version, or are too short to hold them, and fail on
// content instead. The declared length must match exactly: with 5000 bytes packed, both 5100 and
// 4900 are refused.
TEST(ZipUtils, RefusesArchivesWhoseLengthOrPayloadIsWrong) {
    const Bytes plain = makePayload(5000);
    Bytes damaged = makeTsz(plain, '!', 0, 0, uint32_t(plain.size()));
    // Byte 30 lies 14 bytes into the zlib stream, behind both the archive header and the stream's
    // own header.
    damaged[30] ^= 0xFF;
    const struct {
        const char* name;
        Bytes archive;
    } rows[] = {
        // The payload holds fewer bytes than the header says: the rest would be unwritten memory.
        {"header says more than the payload holds", makeTsz(plain, '!', 0, 0, uint32_t(plain.size()) + 100)},
        {"header says less than the payload holds", makeTsz(plain, '!', 0, 0, uint32_t(plain.size()) - 100)},
        {"header says more than the 256 MiB limit", makeTsz(plain, '!', 0, 0, 0xFFFFFFF0u)},
        {"damaged payload", damaged},
        {"shorter than a header", Bytes{'T', 'S', 'Z', '!', 0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::LogCapture capture;
        unsigned char* out = nullptr;
        EXPECT_EQ(ZipUtils::inflateTszBuffer(row.archive.data(), int64_t(row.archive.size()), &out), -1);
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(capture.sawLineContaining("zip: "));
    }
}

TEST(ZipUtils, DeciphersTheFirst512WordsAndEvery64thAfter) {
    setKey(kTestKey);
    // XOR with zero yields the key stream itself, so the buffer shows which words were touched and
    // with what. Of its 600 words, the sparse part reaches just 512 and 576, as the next would be
    // 640.
    std::vector<uint32_t> words(600, 0);
    // The length is a count of 32-bit words, not of bytes.
    ZipUtils::decipherTszWords(words.data(), int64_t(words.size()));
    const std::vector<uint32_t> stream = referenceKeyStream(kTestKey);
    for (size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(i);
        if (i < 512) {
            EXPECT_EQ(words[i], stream[i]);
        } else if (i == 512) {
            EXPECT_EQ(words[i], stream[512]);
        } else if (i == 576) {
            EXPECT_EQ(words[i], stream[513]);
        } else {
            EXPECT_EQ(words[i], 0u);
        }
    }
    // Deciphering is its own inverse.
    ZipUtils::decipherTszWords(words.data(), int64_t(words.size()));
    EXPECT_EQ(words, std::vector<uint32_t>(600, 0));
}

TEST(ZipUtils, KeyStreamWrapsAfterItsLastWord) {
    setKey(kTestKey);
    // Word 512 + 64 * k takes stream word 512 + k; k = 512 wraps to stream word 0.
    std::vector<uint32_t> words(512 + 64 * 512 + 1, 0);
    ZipUtils::decipherTszWords(words.data(), int64_t(words.size()));
    const std::vector<uint32_t> stream = referenceKeyStream(kTestKey);
    // The last stream word is reached at k = 511, since 512 + 511 = 1023; the final buffer word,
    // 64 places on, must then start over.
    EXPECT_EQ(words[512 + 64 * 511], stream[1023]);
    EXPECT_EQ(words[512 + 64 * 512], stream[0]);
}

TEST(ZipUtils, AChangedKeyRebuildsTheStreamFromScratch) {
    const uint32_t otherKey[4] = {1, 2, 3, 4};
    setKey(kTestKey);
    std::vector<uint32_t> first(8, 0);
    ZipUtils::decipherTszWords(first.data(), 8);
    // The stream is computed in place over zeroed words. A rebuild that ran over the previous
    // stream would differ when the first key returns, which is why the keys go A, B, A.
    setKey(otherKey);
    std::vector<uint32_t> second(8, 0);
    ZipUtils::decipherTszWords(second.data(), 8);
    EXPECT_NE(first, second);
    setKey(kTestKey);
    std::vector<uint32_t> again(8, 0);
    ZipUtils::decipherTszWords(again.data(), 8);
    EXPECT_EQ(again, first) << "a rebuilt stream must not depend on the stream it replaces";
}

TEST(ZipUtils, UnpacksEncipheredArchivesWithoutTouchingTheInput) {
    setKey(kTestKey);
    // Larger than 512 words, so the sparse part of the cipher is exercised too.
    const Bytes plain = makePayload(64 * 1024);
    Bytes archive = makeTsz(plain, 'p', 0, 0, uint32_t(plain.size()));
    // Guards the test's own premise: more than 600 words after byte 12 means that words 512 and
    // 576 are both enciphered.
    ASSERT_GT(archive.size(), 12u + 4 * 600);
    // Must follow makeTsz, as the cipher covers the finished length field and the packed bytes
    // alike.
    encipherLikeTheTool(archive, kTestKey);
    // The input is compared with this copy afterwards: deciphering in the caller's buffer would
    // alter it, and a second attempt on the same archive would then fail.
    const Bytes before = archive;
    unsigned char* out = nullptr;
    ASSERT_EQ(ZipUtils::inflateTszBuffer(archive.data(), int64_t(archive.size()), &out),
              int64_t(plain.size()));
    EXPECT_EQ(std::memcmp(out, plain.data(), plain.size()), 0);
    std::free(out);
    EXPECT_EQ(archive, before);

    // With another key the length word and the stream decipher to garbage.
    const uint32_t wrongKey[4] = {9, 9, 9, 9};
    setKey(wrongKey);
    test::LogCapture capture;
    EXPECT_EQ(ZipUtils::inflateTszBuffer(archive.data(), int64_t(archive.size()), &out), -1);
    setKey(kTestKey);
}

TEST(ZipUtils, ThreadsDecipheringAtOnceShareOneStream) {
    const uint32_t freshKey[4] = {0xCAFEF00D, 0xDEADBEEF, 0x0BADC0DE, 0x8BADF00D};
    setKey(freshKey); // the stream is now stale: whichever thread comes first builds it
    // Sized before any thread starts, so the references the lambdas capture stay valid, and each
    // thread writes to a buffer of its own.
    std::vector<std::vector<uint32_t>> results(4, std::vector<uint32_t>(1024, 0));
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back(
            [&result] { ZipUtils::decipherTszWords(result.data(), int64_t(result.size())); });
    }
    for (auto& t : threads) {
        // Joining first makes the threads' writes visible here; reading the results earlier would
        // be a data race.
        t.join();
    }
    const std::vector<uint32_t> stream = referenceKeyStream(freshKey);
    for (const auto& result : results) {
        EXPECT_EQ(result[0], stream[0]);
        EXPECT_EQ(result[511], stream[511]);
        // The checks above sample two stream words; this one catches a thread that used a
        // half-built stream anywhere in its buffer.
        EXPECT_EQ(result, results[0]);
    }
    setKey(kTestKey);
}

} // namespace
} // namespace tessel
