/*
 * Turns a password into a 16-byte key and encrypts database pages and byte ranges with it. The
 * constructor takes the key that deriveKey gives; pageKey and pageIv then depend only on that key
 * and the page number, so pages can be handled in any order. Page encryption, decryption and
 * header checks go through cbc, while applyStream runs counter mode. Both set up the one shared
 * context afresh, so calls on one object must not overlap. Page 1 has two stored layouts: both are
 * read, only the newer is written.
 */
#include "storage/PageCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

namespace {

// Fills up short passwords and seeds the owner key. A changed byte gives other keys, and existing
// saves stop opening.
constexpr uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                  0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                  0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
constexpr char kSqliteMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                   'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
constexpr uint8_t kSalt[4] = {0x73, 0x41, 0x6C, 0x54};

PageCipher::Block md5(const uint8_t* bytes, size_t size) {
    PageCipher::Block out{};
    unsigned int length = 0;
    EVP_Digest(bytes, size, out.data(), &length, EVP_md5(), nullptr);
    return out;
}

void storeLittleEndian(uint32_t v, uint8_t* b) {
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
    b[2] = static_cast<uint8_t>(v >> 16);
    b[3] = static_cast<uint8_t>(v >> 24);
}

// "abc" becomes its 3 bytes and the first 29 of kPadding; an empty password becomes kPadding
// itself. Passwords that share their first 32 bytes give the same key.
std::array<uint8_t, 32> pad(std::string_view password) {
    std::array<uint8_t, 32> out{};
    const size_t used = password.size() < 32 ? password.size() : 32;
    std::memcpy(out.data(), password.data(), used);
    std::memcpy(out.data() + used, kPadding, 32 - used);
    return out;
}

} // namespace

// keySize must not be 0, since it is the divisor that repeats the key over the 256 steps. The
// uint8_t indices rely on wrapping at 256.
void rc4Apply(const uint8_t* key, size_t keySize, uint8_t* bytes, size_t size) {
    uint8_t s[256];
    for (int i = 0; i < 256; ++i) {
        s[i] = static_cast<uint8_t>(i);
    }
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + s[i] + key[size_t(i) % keySize]);
        std::swap(s[i], s[j]);
    }
    uint8_t a = 0;
    uint8_t b = 0;
    for (size_t n = 0; n < size; ++n) {
        a = static_cast<uint8_t>(a + 1);
        b = static_cast<uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        bytes[n] ^= s[static_cast<uint8_t>(s[a] + s[b])];
    }
    // A plain memset of a dying array may be optimised away; OPENSSL_cleanse is not.
    OPENSSL_cleanse(s, sizeof(s));
}

// The digest d comes from kPadding alone, so it is the same for every password. The password
// enters through userPad, which is scrambled into ownerKey by 20 RC4 passes and then hashed
// together with it, 51 times in all. Each count is part of the key format.
PageCipher::Block PageCipher::deriveKey(std::string_view password) {
    std::array<uint8_t, 32> userPad = pad(password);
    Block d = md5(kPadding, sizeof(kPadding));
    for (int i = 0; i < 50; ++i) {
        d = md5(d.data(), d.size());
    }
    std::array<uint8_t, 32> ownerKey = userPad;
    for (int i = 0; i < 20; ++i) {
        Block roundKey;
        for (size_t b = 0; b < roundKey.size(); ++b) {
            // Round 0 uses d unchanged, round 19 uses it with each byte XORed with 0x13.
            roundKey[b] = static_cast<uint8_t>(d[b] ^ i);
        }
        rc4Apply(roundKey.data(), roundKey.size(), ownerKey.data(), ownerKey.size());
    }
    uint8_t joined[64];
    std::memcpy(joined, userPad.data(), 32);
    std::memcpy(joined + 32, ownerKey.data(), 32);
    Block k = md5(joined, sizeof(joined));
    for (int i = 0; i < 50; ++i) {
        k = md5(k.data(), k.size());
    }
    OPENSSL_cleanse(joined, sizeof(joined));
    OPENSSL_cleanse(userPad.data(), userPad.size());
    return k;
}

PageCipher::Block PageCipher::pageKey(const Block& key, uint32_t pageNumber) {
    uint8_t input[24];
    std::memcpy(input, key.data(), 16);
    // The byte order is fixed whatever the platform: page 258 (0x102) goes in as 02 01 00 00.
    storeLittleEndian(pageNumber, input + 16);
    std::memcpy(input + 20, kSalt, 4);
    Block out = md5(input, sizeof(input));
    OPENSSL_cleanse(input, sizeof(input));
    return out;
}

PageCipher::Block PageCipher::pageIv(uint32_t pageNumber) {
    uint8_t seeds[16];
    // Signed 32-bit arithmetic as the scheme defines it; the page number wraps into int32 like it.
    int32_t z = static_cast<int32_t>(pageNumber + 1u);
    for (int i = 0; i < 4; ++i) {
        // Computes 40692 * z mod 2147483399 without leaving 32 bits: the remainder stays below
        // 52774, so the product fits. Page 1 starts from z = 2, giving 81384; then q = 1 and the
        // remainder 28610 give 1164194329.
        const int32_t q = z / 52774;
        z = 40692 * (z - 52774 * q) - 3791 * q;
        if (z < 0) {
            z += 2147483399;
        }
        storeLittleEndian(static_cast<uint32_t>(z), seeds + 4 * i);
    }
    return md5(seeds, sizeof(seeds));
}

uint32_t PageCipher::pageSizeFromHeaderFields(const uint8_t* b) {
    // SQLite stores the size big-endian in two bytes, with 1 standing for 65536. These shifts
    // cover both: 10 00 gives 4096, 00 01 gives 65536.
    const uint32_t size = uint32_t(b[0]) << 8 | uint32_t(b[1]) << 16;
    const bool powerOfTwo = size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
    if (!powerOfTwo || b[5] != 0x40 || b[6] != 0x20 || b[7] != 0x20) {
        return 0;
    }
    return size;
}

PageCipher::PageCipher(const Block& key) : _key(key) {
    _page1Key = pageKey(_key, 1);
    _page1Iv = pageIv(1);
    _ctx = EVP_CIPHER_CTX_new();
}

PageCipher::~PageCipher() {
    EVP_CIPHER_CTX_free(_ctx);
    OPENSSL_cleanse(_key.data(), _key.size());
    OPENSSL_cleanse(_page1Key.data(), _page1Key.size());
}

bool PageCipher::cbc(bool encrypt, const Block& key, const Block& iv, const uint8_t* in, uint8_t* out,
                     size_t size) {
    if (!_ctx || size % 16 != 0 || size > size_t(INT32_MAX)) {
        return false;
    }
    int written = 0;
    int finalWritten = 0;
    // With padding off the output is exactly as long as the input, so a page keeps its size; whole
    // 16-byte blocks are then required.
    if (EVP_CipherInit_ex(_ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(_ctx, 0) != 1 ||
        EVP_CipherUpdate(_ctx, out, &written, in, static_cast<int>(size)) != 1 ||
        EVP_CipherFinal_ex(_ctx, out + written, &finalWritten) != 1) {
        return false;
    }
    return size_t(written + finalWritten) == size;
}

bool PageCipher::encryptPage(uint32_t pageNumber, const uint8_t* plain, uint8_t* out, size_t pageSize) {
    // Page 1 is split after byte 16, and both runs need at least one block.
    if (pageSize < 32 || pageSize % 16 != 0) {
        return false;
    }
    if (pageNumber != 1) {
        const Block key = pageKey(_key, pageNumber);
        return cbc(true, key, pageIv(pageNumber), plain, out, pageSize);
    }
    uint8_t headerFields[8];
    std::memcpy(headerFields, plain + 16, 8);
    // Two runs from the same IV: bytes 0..15, then 16..end; the encrypted 16..23 move to 8..15 so that
    // 16..23 can stay plain for a reader that needs the page size before it can decrypt.
    if (!cbc(true, _page1Key, _page1Iv, plain, out, 16) ||
        !cbc(true, _page1Key, _page1Iv, plain + 16, out + 16, pageSize - 16)) {
        return false;
    }
    // This copy must come before the next one overwrites 16..23. It drops the encrypted half of
    // the first block, which can then no longer be decrypted; decryptPage writes the constant
    // magic there instead.
    std::memcpy(out + 8, out + 16, 8);
    std::memcpy(out + 16, headerFields, 8);
    return true;
}

bool PageCipher::decryptPage(uint32_t pageNumber, uint8_t* page, size_t pageSize) {
    if (pageSize < 32 || pageSize % 16 != 0) {
        return false;
    }
    // Decrypting into a separate buffer keeps the page as it was read if a step fails.
    std::vector<uint8_t> plain(pageSize);
    if (pageNumber != 1) {
        const Block key = pageKey(_key, pageNumber);
        // Success here says nothing about the key: a wrong one yields other bytes and still
        // returns true.
        if (!cbc(false, key, pageIv(pageNumber), page, plain.data(), pageSize)) {
            return false;
        }
        std::memcpy(page, plain.data(), pageSize);
        return true;
    }
    uint8_t headerFields[8];
    std::memcpy(headerFields, page + 16, 8);
    if (pageSizeFromHeaderFields(headerFields) != 0) {
        std::memcpy(plain.data(), page, 16);
        // Puts the moved ciphertext back in place for the run; the plain fields return right after
        // it, before any failure is reported.
        std::memcpy(page + 16, page + 8, 8);
        const bool decrypted = cbc(false, _page1Key, _page1Iv, page + 16, plain.data() + 16, pageSize - 16);
        std::memcpy(page + 16, headerFields, 8);
        // The fields exist both plain and encrypted, so their agreement is the test of the key.
        if (!decrypted || std::memcmp(plain.data() + 16, headerFields, 8) != 0) {
            return false;
        }
        std::memcpy(plain.data(), kSqliteMagic, 16);
    } else {
        // The legacy layout: the whole page is one run and decrypts to the standard header.
        if (!cbc(false, _page1Key, _page1Iv, page, plain.data(), pageSize) ||
            std::memcmp(plain.data(), kSqliteMagic, 16) != 0) {
            return false;
        }
    }
    std::memcpy(page, plain.data(), pageSize);
    OPENSSL_cleanse(plain.data(), plain.size());
    return true;
}

PageCipher::HeaderCheck PageCipher::checkHeader(const uint8_t* first32, uint32_t* outPageSize) {
    uint8_t block[32];
    uint8_t plain[32];
    const uint32_t plainSize = pageSizeFromHeaderFields(first32 + 16);
    if (plainSize != 0) {
        // The first block of the 16..end run: its stored bytes are at 8..15 and 24..31.
        std::memcpy(block, first32 + 8, 8);
        std::memcpy(block + 8, first32 + 24, 8);
        // The first CBC block depends only on key, IV and its own 16 bytes, so the rest of the
        // page is not needed.
        if (cbc(false, _page1Key, _page1Iv, block, plain, 16) && std::memcmp(plain, first32 + 16, 8) == 0) {
            *outPageSize = plainSize;
            return HeaderCheck::Matches;
        }
        return HeaderCheck::WrongKey;
    }
    std::memcpy(block, first32, 32);
    // Two blocks are decrypted here: the first must be the magic, the second holds the page size.
    if (cbc(false, _page1Key, _page1Iv, block, plain, 32) && std::memcmp(plain, kSqliteMagic, 16) == 0) {
        const uint32_t legacySize = pageSizeFromHeaderFields(plain + 16);
        if (legacySize != 0) {
            *outPageSize = legacySize;
            return HeaderCheck::Matches;
        }
    }
    return HeaderCheck::WrongKey;
}

bool PageCipher::applyStream(uint64_t offset, uint8_t* bytes, size_t size) {
    if (!_ctx || size == 0) {
        return _ctx != nullptr;
    }
    // The counter block is the 16-byte big-endian number of the offset's block.
    Block counter{};
    // Offset 40 lies in block 2, 8 bytes in: the counter starts at 2 and 8 keystream bytes are
    // discarded below. Any range can thus be processed on its own.
    uint64_t blockIndex = offset / 16;
    for (int i = 15; i >= 8; --i) {
        counter[size_t(i)] = static_cast<uint8_t>(blockIndex);
        blockIndex >>= 8;
    }
    if (EVP_EncryptInit_ex(_ctx, EVP_aes_128_ctr(), nullptr, _key.data(), counter.data()) != 1) {
        return false;
    }
    int written = 0;
    uint8_t skip[16] = {};
    const int skipSize = static_cast<int>(offset % 16);
    if (skipSize > 0 && EVP_EncryptUpdate(_ctx, skip, &written, skip, skipSize) != 1) {
        return false;
    }
    size_t done = 0;
    while (done < size) {
        // OpenSSL takes an int length, so large ranges go in pieces of up to 1 GiB that continue
        // one keystream. If a later piece fails, the earlier ones are already changed.
        const int chunk = static_cast<int>(size - done < (1u << 30) ? size - done : (1u << 30));
        if (EVP_EncryptUpdate(_ctx, bytes + done, &written, bytes + done, chunk) != 1) {
            return false;
        }
        done += size_t(chunk);
    }
    return true;
}
