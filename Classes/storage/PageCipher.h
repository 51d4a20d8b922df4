// The save database's page cipher: the key derived from the password, AES-128-CBC per page with a key
// and IV of the page number, page 1 keeping its header fields 16..23 readable, and AES-128-CTR by file
// offset for the rollback journal. AES and MD5 come from OpenSSL libcrypto.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

class PageCipher {
public:
    using Block = std::array<uint8_t, 16>;

    /// How page 1's first 32 bytes answer the key.
    enum class HeaderCheck {
        Matches,  ///< encrypted with this key (the current or the legacy layout)
        WrongKey, ///< a database of another key, a plain file or damage: not this key's data
    };

    /// The 16-byte database key of a password (at most 32 bytes of it are used).
    static Block deriveKey(std::string_view password);
    /// MD5(key || pgno little-endian || "sAlT").
    static Block pageKey(const Block& key, uint32_t pageNumber);
    /// MD5 of four steps of the page number's congruential sequence.
    static Block pageIv(uint32_t pageNumber);
    /// The page size that plain header bytes 16..23 give, or 0 when they do not look like a header.
    static uint32_t pageSizeFromHeaderFields(const uint8_t* fields16to23);

    explicit PageCipher(const Block& key);
    ~PageCipher();
    PageCipher(const PageCipher&) = delete;
    PageCipher& operator=(const PageCipher&) = delete;

    /// Whether libcrypto gave the cipher its contexts; false leaves every operation failing.
    bool isReady() const { return _ctx != nullptr; }

    /// Encrypts one page (a multiple of 16 bytes) from `plain` into `out`; false on a cipher error.
    bool encryptPage(uint32_t pageNumber, const uint8_t* plain, uint8_t* out, size_t pageSize);
    /// Decrypts one page in place. Page 1 is checked against the key: false when it does not match
    /// (the bytes are then left as they were read).
    bool decryptPage(uint32_t pageNumber, uint8_t* page, size_t pageSize);

    /// Whether page 1's first 32 stored bytes belong to this key; `outPageSize` gets the page size.
    HeaderCheck checkHeader(const uint8_t* first32, uint32_t* outPageSize);

    /// XORs the AES-128-CTR keystream of `offset` .. `offset + size` into the bytes (both ways).
    bool applyStream(uint64_t offset, uint8_t* bytes, size_t size);

private:
    bool cbc(bool encrypt, const Block& key, const Block& iv, const uint8_t* in, uint8_t* out, size_t size);

    Block _key{};
    Block _page1Key{};
    Block _page1Iv{};
    EVP_CIPHER_CTX* _ctx = nullptr;
};

/// Plain RC4 over the bytes in place (the key derivation needs it; OpenSSL keeps it in its legacy
/// provider only).
void rc4Apply(const uint8_t* key, size_t keySize, uint8_t* bytes, size_t size);
