#include "data/DataFileCipher.h"

#include <cstdint>
#include <cstring>

#include "base/Data.h"
#include "ground/GameKeys.h"

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

uint32_t mix(uint32_t y, uint32_t z, uint32_t sum, uint32_t p, uint32_t e, const uint32_t key[4]) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

uint32_t loadLittleEndian(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void storeLittleEndian(uint32_t v, unsigned char* b) {
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
    b[2] = static_cast<unsigned char>(v >> 16);
    b[3] = static_cast<unsigned char>(v >> 24);
}

// Words stored in place as little-endian bytes, whatever the host and the alignment; the shifts compile
// to plain loads and stores on a little-endian host.
struct ByteWords {
    unsigned char* bytes;
    uint32_t get(uint32_t i) const { return loadLittleEndian(bytes + 4 * size_t(i)); }
    void set(uint32_t i, uint32_t v) const { storeLittleEndian(v, bytes + 4 * size_t(i)); }
};

struct HostWords {
    uint32_t* words;
    uint32_t get(uint32_t i) const { return words[i]; }
    void set(uint32_t i, uint32_t v) const { words[i] = v; }
};

template <class Words> void xxtea(Words v, int32_t n, const uint32_t key[4]) {
    if (n > 1) {
        const uint32_t count = static_cast<uint32_t>(n);
        uint32_t rounds = 6 + 52 / count;
        uint32_t sum = 0;
        uint32_t z = v.get(count - 1);
        while (rounds-- > 0) {
            sum += kDelta;
            const uint32_t e = (sum >> 2) & 3;
            for (uint32_t p = 0; p < count; ++p) {
                const uint32_t y = v.get((p + 1) % count);
                z = v.get(p) + mix(y, z, sum, p, e, key);
                v.set(p, z);
            }
        }
    } else if (n < -1) {
        // -n, taken in 64 bits so that the most negative count cannot overflow.
        const uint32_t count = static_cast<uint32_t>(-static_cast<int64_t>(n));
        uint32_t rounds = 6 + 52 / count;
        uint32_t sum = rounds * kDelta;
        uint32_t y = v.get(0);
        while (rounds-- > 0) {
            const uint32_t e = (sum >> 2) & 3;
            for (uint32_t p = count; p-- > 0;) {
                const uint32_t z = v.get((p + count - 1) % count);
                y = v.get(p) - mix(y, z, sum, p, e, key);
                v.set(p, y);
            }
            sum -= kDelta;
        }
    }
}

} // namespace

void xxteaDecipher(uint32_t* v, int32_t n, const uint32_t key[4]) {
    xxtea(HostWords{v}, n, key);
}

void dataFileKeyWords(uint32_t outKey[4]) {
    static_assert(sizeof(game_keys::kDataFileKey) == 17, "the data-file key is 16 characters");
    const auto* chars = reinterpret_cast<const unsigned char*>(game_keys::kDataFileKey);
    for (int i = 0; i < 4; ++i) {
        outKey[i] = loadLittleEndian(chars + 4 * i);
    }
}

namespace {

// Runs XXTEA over the whole little-endian words of the bytes: forward to encipher, backward to decipher.
void transformWords(unsigned char* bytes, size_t size, bool encipher) {
    const size_t wordCount = size / 4;
    // Tables are far below 8 GiB; a count past int32 would be a corrupt size, left as it is.
    if (wordCount < 2 || !bytes || wordCount > size_t(INT32_MAX)) {
        return;
    }
    uint32_t key[4];
    dataFileKeyWords(key);
    const int32_t n = static_cast<int32_t>(wordCount);
    xxtea(ByteWords{bytes}, encipher ? n : -n, key);
    std::memset(key, 0, sizeof(key));
}

} // namespace

void decipherDataFile(tessel::Data& data) {
    if (data.getSize() <= 0) {
        return;
    }
    transformWords(data.getBytes(), static_cast<size_t>(data.getSize()), false);
}

void decipherDataBytes(unsigned char* bytes, size_t size) {
    transformWords(bytes, size, false);
}

void encipherDataBytes(unsigned char* bytes, size_t size) {
    transformWords(bytes, size, true);
}
