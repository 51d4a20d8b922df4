// The page cipher against values computed once by an independent script (Python's hashlib, a small RC4
// of its own and AES-128-CBC from `openssl enc -nopad`), and its own round trips and key checks.
#include "storage/PageCipher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string hex(const uint8_t* bytes, size_t size) {
    std::string out;
    // Two hex digits plus the null that snprintf writes after them.
    char digits[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof(digits), "%02x", bytes[i]);
        out += digits;
    }
    return out;
}

std::string hex(const PageCipher::Block& block) {
    return hex(block.data(), block.size());
}

// Hashes the whole buffer in one libcrypto call, so a 512-byte page is compared with the reference
// script through 32 hex digits instead of 1024.
std::string md5Hex(const std::vector<uint8_t>& bytes) {
    uint8_t digest[16];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    return hex(digest, sizeof(digest));
}

// A page 1 as SQLite writes it at 512 bytes per page: the magic, then plain header fields.
std::vector<uint8_t> headerPage() {
    std::vector<uint8_t> page(512);
    for (size_t i = 0; i < page.size(); ++i) {
        // 251 is prime, so the pattern drifts against the 16-byte cipher blocks: byte 250 holds
        // 250, byte 251 holds 0 again and byte 256 holds 5. No two blocks of the page have the
        // same plain bytes.
        page[i] = static_cast<uint8_t>(i % 251);
    }
    const char magic[] = "SQLite format 3";
    // The magic is 15 characters and its null, 16 bytes in all, which is exactly the first cipher
    // block.
    std::copy(magic, magic + 16, page.begin());
    // Read big-endian, 0x02 0x00 is 512 bytes per page. The two 1s are the write and read versions
    // for the rollback journal, 0 is the reserved space per page, and 64, 32, 32 are the payload
    // fractions that SQLite requires.
    const uint8_t fields[8] = {0x02, 0x00, 1, 1, 0, 0x40, 0x20, 0x20};
    std::copy(fields, fields + 8, page.begin() + 16);
    return page;
}

TEST(PageCipher, Rc4MatchesThePublishedVector) {
    std::string data = "Plaintext";
    const uint8_t key[] = {'K', 'e', 'y'};
    // The key is passed with its size, three bytes without a null, and the text is changed in
    // place, so the same 9 bytes are then read back as cipher text.
    rc4Apply(key, sizeof(key), reinterpret_cast<uint8_t*>(data.data()), data.size());
    EXPECT_EQ(hex(reinterpret_cast<const uint8_t*>(data.data()), data.size()), "bbf316e8d940af0ad3");
}

TEST(PageCipher, KeysAndIvsOfPagesOneAndTwoMatchTheReferenceScript) {
    const PageCipher::Block key = PageCipher::deriveKey("abcd");
    EXPECT_EQ(hex(key), "f18f54fc5647c9e2387caed18a23a4bd");
    EXPECT_EQ(hex(PageCipher::pageKey(key, 1)), "77bcdab65ca5f49809e7ca43d9530ed7");
    EXPECT_EQ(hex(PageCipher::pageIv(1)), "20d7420f9c37a35dca6fe92a1c6999a9");
    EXPECT_EQ(hex(PageCipher::pageKey(key, 2)), "39cf9c60c68e066dba27f98a30b57b02");
    EXPECT_EQ(hex(PageCipher::pageIv(2)), "b2547aac5270eef583e1d267a725d988");
    // A password that differs in its last character alone must give another key, so the derivation
    // has to use the whole of a short password.
    EXPECT_NE(hex(PageCipher::deriveKey("abce")), hex(key));
}

TEST(PageCipher, EncryptedPagesMatchTheReferenceScriptAndDecryptBack) {
    PageCipher cipher(PageCipher::deriveKey("abcd"));
    std::vector<uint8_t> plain2(512);
    for (size_t i = 0; i < plain2.size(); ++i) {
        plain2[i] = static_cast<uint8_t>(i % 251);
    }
    std::vector<uint8_t> stored(512);
    // encryptPage fills a second buffer while decryptPage works in place: `stored` goes from
    // cipher text back to plain, and the source page stays as the reference.
    ASSERT_TRUE(cipher.encryptPage(2, plain2.data(), stored.data(), stored.size()));
    EXPECT_EQ(md5Hex(stored), "d25e63153ed5618db28c6273c9c71025");
    ASSERT_TRUE(cipher.decryptPage(2, stored.data(), stored.size()));
    EXPECT_EQ(stored, plain2);

    const std::vector<uint8_t> plain1 = headerPage();
    ASSERT_TRUE(cipher.encryptPage(1, plain1.data(), stored.data(), stored.size()));
    EXPECT_EQ(md5Hex(stored), "cf3c15b097c250f9d44faecda5ed3989");
    // Bytes 16..23 stay the plain header fields.
    EXPECT_TRUE(std::equal(stored.begin() + 16, stored.begin() + 24, plain1.begin() + 16));
    uint32_t pageSize = 0;
    // The check gets no length, because the page size is part of its answer: it comes back through
    // the pointer, here 0x02 0x00 = 512.
    EXPECT_EQ(cipher.checkHeader(stored.data(), &pageSize), PageCipher::HeaderCheck::Matches);
    EXPECT_EQ(pageSize, 512u);
    ASSERT_TRUE(cipher.decryptPage(1, stored.data(), stored.size()));
    EXPECT_EQ(stored, plain1);
}

TEST(PageCipher, PageOneOfAnotherKeyOrAPlainFileFailsTheCheck) {
    PageCipher right(PageCipher::deriveKey("abcd"));
    PageCipher wrong(PageCipher::deriveKey("abce"));
    const std::vector<uint8_t> plain = headerPage();
    std::vector<uint8_t> stored(512);
    ASSERT_TRUE(right.encryptPage(1, plain.data(), stored.data(), stored.size()));
    uint32_t pageSize = 0;
    EXPECT_EQ(wrong.checkHeader(stored.data(), &pageSize), PageCipher::HeaderCheck::WrongKey);
    std::vector<uint8_t> copy = stored;
    EXPECT_FALSE(wrong.decryptPage(1, copy.data(), copy.size()));
    // A refused page stays byte for byte as it was, so a caller with the wrong key has not lost
    // the stored data.
    EXPECT_EQ(copy, stored);
    // The header fields of this plain page are valid and would give 512, so valid fields alone
    // must not count as a match.
    EXPECT_EQ(right.checkHeader(plain.data(), &pageSize), PageCipher::HeaderCheck::WrongKey);
    std::vector<uint8_t> zeros(512, 0);
    EXPECT_EQ(right.checkHeader(zeros.data(), &pageSize), PageCipher::HeaderCheck::WrongKey);
}

TEST(PageCipher, ALegacyPageOneAsOneRunIsRead) {
    const PageCipher::Block key = PageCipher::deriveKey("abcd");
    PageCipher cipher(key);
    const std::vector<uint8_t> plain = headerPage();
    // The legacy layout: the whole page one CBC run, made here straight through libcrypto.
    std::vector<uint8_t> stored(512);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const PageCipher::Block pageKey = PageCipher::pageKey(key, 1);
    const PageCipher::Block iv = PageCipher::pageIv(1);
    int written = 0;
    ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, pageKey.data(), iv.data()), 1);
    // 512 is a multiple of 16, so without padding the one update writes the whole page and no
    // final call is needed. Padding would add a block that has no room in the page.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    ASSERT_EQ(EVP_EncryptUpdate(ctx, stored.data(), &written, plain.data(), 512), 1);
    EVP_CIPHER_CTX_free(ctx);
    uint32_t pageSize = 0;
    // In this layout bytes 16..23 are encrypted with the rest, so the page size cannot be read
    // straight from the stored bytes as it can in the newer layout.
    EXPECT_EQ(cipher.checkHeader(stored.data(), &pageSize), PageCipher::HeaderCheck::Matches);
    EXPECT_EQ(pageSize, 512u);
    ASSERT_TRUE(cipher.decryptPage(1, stored.data(), stored.size()));
    EXPECT_EQ(stored, plain);
}

TEST(PageCipher, TheJournalStreamRoundTripsAtAnyOffsetAndDependsOnIt) {
    PageCipher cipher(PageCipher::deriveKey("abcd"));
    std::vector<uint8_t> whole(100, 0x5a);
    ASSERT_TRUE(cipher.applyStream(7, whole.data(), whole.size()));
    // The same bytes taken in two pieces at their own offsets give the same stream.
    std::vector<uint8_t> pieces(100, 0x5a);
    ASSERT_TRUE(cipher.applyStream(7, pieces.data(), 30));
    // The first piece starts at 7 and is 30 long, so the second starts at 7 + 30 = 37. Neither
    // offset is a multiple of 16, which covers a start inside a cipher block.
    ASSERT_TRUE(cipher.applyStream(37, pieces.data() + 30, 70));
    EXPECT_EQ(pieces, whole);
    EXPECT_NE(whole, std::vector<uint8_t>(100, 0x5a));
    // Applying the stream a second time at the same offset undoes it, so one method serves both
    // directions.
    ASSERT_TRUE(cipher.applyStream(7, whole.data(), whole.size()));
    EXPECT_EQ(whole, std::vector<uint8_t>(100, 0x5a));
}

TEST(PageCipher, HeaderFieldsGiveThePageSizeOnlyWhenValid) {
    struct Row {
        const char* name;
        uint8_t fields[8];
        uint32_t expected;
    };
    // The first two bytes are the size, big-endian: 0x1000 is 4096, 0x0300 is 768 and 0x0100 is
    // 256. 65536 does not fit in two bytes, hence the stored 1. The last row has a good size but
    // 0x21 where 0x20 must stand. 0 means invalid.
    const Row rows[] = {
        {"4096", {0x10, 0x00, 1, 1, 0, 0x40, 0x20, 0x20}, 4096},
        {"65536 stored as 1", {0x00, 0x01, 1, 1, 0, 0x40, 0x20, 0x20}, 65536},
        {"512", {0x02, 0x00, 1, 1, 0, 0x40, 0x20, 0x20}, 512},
        {"not a power of two", {0x03, 0x00, 1, 1, 0, 0x40, 0x20, 0x20}, 0},
        {"256 is too small", {0x01, 0x00, 1, 1, 0, 0x40, 0x20, 0x20}, 0},
        {"wrong payload fractions", {0x10, 0x00, 1, 1, 0, 0x40, 0x20, 0x21}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PageCipher::pageSizeFromHeaderFields(row.fields), row.expected);
    }
}

} // namespace
