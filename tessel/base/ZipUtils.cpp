/*
 * Unpacks zlib and gzip streams of unknown size, and TSZ archives whose header states the size,
 * into malloc'ed buffers that pass to the caller on success. Plain streams go through
 * inflateMemoryStatus(), which grows its buffer as needed, while inflateTszBuffer() checks the
 * header, deciphers a copy if necessary and unpacks in one shot. Deciphering uses a process-wide
 * key stream built on first use from four key parts. Those parts must be set before an enciphered
 * archive is opened; changing one makes the next deciphering rebuild the stream.
 */
#include "base/ZipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/ByteOrder.h"
#include "base/Log.h"
#include "base/Macros.h"

namespace tessel {

namespace {

// The archive key and its key stream. One mutex guards both: the main thread and the texture loader
// thread may decipher their first archive at the same moment, and the stream is built by whichever
// comes first.
struct ArchiveKeyState {
    // Held for the whole of a deciphering, so a key part cannot change while the stream is in use.
    std::mutex mutex;
    uint32_t keyParts[4] = {0, 0, 0, 0};
    uint32_t keyStream[ZipUtils::kKeyStreamWords] = {};
    bool keyStreamValid = false;
};

ArchiveKeyState& archiveKeyState() {
    // Built on the first call; the language makes that initialisation thread-safe, so the mutex
    // inside exists before anyone locks it.
    static ArchiveKeyState s_state;
    return s_state;
}

// XXTEA (Corrected Block TEA) encryption in place, n >= 2 words, 6 + 52 / n rounds.
void xxteaEncrypt(uint32_t* v, int n, const uint32_t key[4]) {
    constexpr uint32_t kDelta = 0x9E3779B9;
    // Integer division: blocks of more than 52 words get the minimum of 6 rounds.
    int rounds = 6 + 52 / n;
    uint32_t sum = 0;
    // The block is treated as a ring, so the left neighbour of the first word is the last one.
    uint32_t z = v[n - 1];
    uint32_t y = 0;
    do {
        sum += kDelta;
        // Changes with the round and permutes which key word each position uses. The unsigned sums
        // are meant to wrap modulo 2^32.
        const uint32_t e = (sum >> 2) & 3;
        int p = 0;
        for (; p < n - 1; ++p) {
            y = v[p + 1];
            v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
            z = v[p];
        }
        // The last word's right neighbour is v[0], already changed in this round. The loop left p
        // at n - 1, which the key index in the next step relies on.
        y = v[0];
        v[n - 1] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
        z = v[n - 1];
    } while (--rounds > 0);
}

const char* zlibStatusName(int status) {
    switch (status) {
    case Z_DATA_ERROR:
        return "data error";
    case Z_MEM_ERROR:
        return "memory error";
    case Z_BUF_ERROR:
        return "buffer error";
    case Z_STREAM_ERROR:
        return "stream error";
    case Z_VERSION_ERROR:
        return "version error";
    case Z_NEED_DICT:
        return "needs a dictionary";
    default:
        return "error";
    }
}

} // namespace

int ZipUtils::inflateMemoryStatus(const unsigned char* in, int64_t inLength, unsigned char** out,
                                  int64_t* outLength, int64_t sizeHint) {
    *out = nullptr;
    *outLength = 0;
    // zlib counts input in 32-bit units; no block we unpack comes near that.
    if (in == nullptr || inLength <= 0 || inLength > int64_t(UINT_MAX)) {
        return Z_DATA_ERROR;
    }
    // A zero or negative hint starts at 64 bytes and a huge one at the limit. A close hint only
    // saves reallocations: from 1000 bytes, a 3000-byte result passes through 2000 and 4000.
    int64_t bufferSize = std::clamp<int64_t>(sizeHint, 64, kMaxInflatedBytes);
    auto* buffer = static_cast<unsigned char*>(std::malloc(size_t(bufferSize)));
    if (buffer == nullptr) {
        return Z_MEM_ERROR;
    }

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in); // zlib's input pointer is not const but is only read
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bufferSize);
    // 15 + 32: a 32 KiB window with the zlib or gzip header detected.
    int status = inflateInit2(&stream, 15 + 32);
    if (status != Z_OK) {
        std::free(buffer);
        return status;
    }

    for (;;) {
        status = inflate(&stream, Z_NO_FLUSH);
        // The only successful way out; running out of input or room is never taken for the end.
        if (status == Z_STREAM_END) {
            *outLength = bufferSize - stream.avail_out;
            status = inflateEnd(&stream);
            break;
        }
        // Z_BUF_ERROR is left out on purpose: it only says no progress was possible, and the tests
        // below tell a cut stream from a full buffer.
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR ||
            status == Z_STREAM_ERROR) {
            inflateEnd(&stream);
            // No dictionary is ever supplied, so a stream asking for one counts as bad data.
            status = status == Z_NEED_DICT ? Z_DATA_ERROR : status;
            break;
        }
        // Input used up with room left: the stream was cut before its end marker, and growing the
        // buffer would never finish it.
        if (stream.avail_in == 0 && stream.avail_out > 0) {
            inflateEnd(&stream);
            status = Z_DATA_ERROR;
            break;
        }
        if (bufferSize >= kMaxInflatedBytes) {
            inflateEnd(&stream);
            status = Z_MEM_ERROR;
            break;
        }
        // Doubling keeps the number of copies small; the last step is shortened to land on the
        // limit.
        const int64_t grownSize = std::min(bufferSize * 2, kMaxInflatedBytes);
        auto* grown = static_cast<unsigned char*>(std::realloc(buffer, size_t(grownSize)));
        // A failed realloc leaves the old block allocated, so buffer still points to it and is
        // freed after the loop.
        if (grown == nullptr) {
            inflateEnd(&stream);
            status = Z_MEM_ERROR;
            break;
        }
        buffer = grown;
        // The block may have moved, so the write position is recomputed from the bytes already
        // produced. bufferSize must still be the old size here: 64 with no room left continues at
        // offset 64, with 64 bytes free after growing to 128.
        stream.next_out = buffer + (bufferSize - stream.avail_out);
        stream.avail_out += static_cast<uInt>(grownSize - bufferSize);
        bufferSize = grownSize;
    }

    // Every failure inside the loop ends here, after inflateEnd(), so the buffer is freed in one
    // place.
    if (status != Z_OK) {
        std::free(buffer);
        *outLength = 0;
        return status;
    }
    *out = buffer;
    return Z_OK;
}

int64_t ZipUtils::inflateMemoryWithSizeHint(const unsigned char* in, int64_t inLength, unsigned char** out,
                                            int64_t sizeHint) {
    int64_t length = 0;
    const int status = inflateMemoryStatus(in, inLength, out, &length, sizeHint);
    if (status != Z_OK || *out == nullptr) {
        std::free(*out);
        *out = nullptr;
        log("zip: inflating %lld bytes failed: %s (%d)%s", static_cast<long long>(inLength),
            zlibStatusName(status), status,
            status == Z_MEM_ERROR ? ", or the result passes the 256 MiB limit" : "");
        // A valid stream with no content also returns 0, but leaves *out non-null; that pointer
        // tells the two apart.
        return 0;
    }
    return length;
}

int64_t ZipUtils::inflateMemory(const unsigned char* in, int64_t inLength, unsigned char** out) {
    return inflateMemoryWithSizeHint(in, inLength, out, kDefaultSizeHint);
}

// The length is tested before the bytes are read. The fourth byte tells the plain form '!' from
// the enciphered form 'p'.
bool ZipUtils::hasTszMagic(const unsigned char* bytes, int64_t length) {
    return bytes != nullptr && length >= kTszHeaderBytes && bytes[0] == 'T' && bytes[1] == 'S' &&
           bytes[2] == 'Z' && (bytes[3] == '!' || bytes[3] == 'p');
}

bool ZipUtils::hasGzipMagic(const unsigned char* bytes, int64_t length) {
    return bytes != nullptr && length >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

int64_t ZipUtils::inflateTszBuffer(const unsigned char* in, int64_t inLength, unsigned char** out) {
    TS_FAIL_IF(!hasTszMagic(in, inLength), -1, "zip: %lld bytes are not a TSZ archive",
               static_cast<long long>(inLength));
    // The first 12 bytes are never enciphered, so form, compression type and version can be
    // checked before any memory is spent.
    const bool enciphered = in[3] == 'p';
    const uint16_t compressionType = readBigEndian16(in + 4);
    const uint16_t version = readBigEndian16(in + 6);
    TS_FAIL_IF(compressionType != 0, -1, "zip: TSZ archive compression type %u is not supported",
               unsigned(compressionType));
    TS_FAIL_IF(enciphered ? version != 0 : version > 2, -1, "zip: '%s' archive version %u is not supported",
               enciphered ? "TSZp" : "TSZ!", unsigned(version));
    // zlib's one-shot uncompress takes 32-bit lengths.
    TS_FAIL_IF(inLength - kTszHeaderBytes > int64_t(UINT_MAX), -1,
               "zip: TSZ archive of %lld bytes is too large", static_cast<long long>(inLength));

    const unsigned char* plain = in;
    unsigned char* deciphered = nullptr;
    if (enciphered) {
        // Decipher a copy: the caller's bytes may be shared or read again.
        deciphered = static_cast<unsigned char*>(std::malloc(size_t(inLength)));
        // Enciphering starts at byte 12 and covers whole words only. For 30 bytes that is (30 -
        // 12) / 4 = 4 words, and the last 2 bytes stay as copied.
        const int64_t wordCount = (inLength - 12) / 4;
        auto* words = static_cast<uint32_t*>(std::malloc(size_t(wordCount) * sizeof(uint32_t)));
        if (deciphered == nullptr || words == nullptr) {
            std::free(deciphered);
            std::free(words);
            log("zip: no memory to decipher a TSZ archive of %lld bytes", static_cast<long long>(inLength));
            return -1;
        }
        std::memcpy(deciphered, in, size_t(inLength));
        // The archive's words are little-endian whatever the host's order.
        unsigned char* p = deciphered + 12;
        for (int64_t i = 0; i < wordCount; ++i, p += 4) {
            words[i] =
                uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        }
        decipherTszWords(words, wordCount);
        p = deciphered + 12;
        for (int64_t i = 0; i < wordCount; ++i, p += 4) {
            p[0] = static_cast<unsigned char>(words[i]);
            p[1] = static_cast<unsigned char>(words[i] >> 8);
            p[2] = static_cast<unsigned char>(words[i] >> 16);
            p[3] = static_cast<unsigned char>(words[i] >> 24);
        }
        std::free(words);
        plain = deciphered;
    }

    // This field lies in the enciphered part, so it is readable only after deciphering. It is
    // big-endian, unlike the cipher words: 00 01 00 00 means 65536.
    const uint32_t length = readBigEndian32(plain + 12);
    if (int64_t(length) > kMaxInflatedBytes) {
        std::free(deciphered);
        *out = nullptr;
        log("zip: TSZ archive says it unpacks to %u bytes, above the 256 MiB limit", length);
        return -1;
    }
    // malloc(0) may return null; one byte of slack keeps an empty payload distinguishable from failure.
    auto* buffer = static_cast<unsigned char*>(std::malloc(size_t(length) + 1));
    if (buffer == nullptr) {
        std::free(deciphered);
        *out = nullptr;
        log("zip: no memory for the %u bytes of a TSZ archive", length);
        return -1;
    }
    // Room available on entry, bytes written on return. A payload longer than the header says
    // fails with a status, since the slack byte is not offered.
    uLongf unpacked = length;
    const int status =
        uncompress(buffer, &unpacked, plain + kTszHeaderBytes, uLong(inLength - kTszHeaderBytes));
    // Null for a plain archive, where free() does nothing.
    std::free(deciphered);
    // A payload shorter than its header says would hand back bytes nobody wrote.
    if (status != Z_OK || unpacked != length) {
        std::free(buffer);
        *out = nullptr;
        if (status != Z_OK) {
            log("zip: TSZ archive payload does not unpack: %s (%d)", zlibStatusName(status), status);
        } else {
            log("zip: TSZ archive payload unpacks to %lu bytes, its header says %u",
                static_cast<unsigned long>(unpacked), length);
        }
        return -1;
    }
    *out = buffer;
    return int64_t(length);
}

// XORs the words in place, so applying it twice with the same key restores them.
void ZipUtils::decipherTszWords(uint32_t* words, int64_t count) {
    if (words == nullptr || count <= 0) {
        return;
    }
    ArchiveKeyState& state = archiveKeyState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.keyStreamValid) {
        // Always from zeros, so a rebuilt stream equals the one a fresh process would build.
        std::memset(state.keyStream, 0, sizeof(state.keyStream));
        xxteaEncrypt(state.keyStream, kKeyStreamWords, state.keyParts);
        state.keyStreamValid = true;
    }
    // The first 512 words are deciphered whole; after them only every 64th word, which keeps large
    // archives cheap to open.
    constexpr int64_t kWholeWords = 512;
    constexpr int64_t kStride = 64;
    const int64_t whole = std::min(count, kWholeWords);
    for (int64_t i = 0; i < whole; ++i) {
        words[i] ^= state.keyStream[i];
    }
    int streamIndex = int(kWholeWords);
    // Words 512, 576 and 640 use stream words 512, 513 and 514: the stream index moves by one per
    // changed word, not by the stride, and wraps at the stream's end. The words between are stored
    // in the clear and must stay untouched.
    for (int64_t i = kWholeWords; i < count; i += kStride) {
        words[i] ^= state.keyStream[streamIndex];
        streamIndex = (streamIndex + 1) % kKeyStreamWords;
    }
}

void ZipUtils::setArchiveKeyPart(int index, uint32_t value) {
    TS_ASSERT(index >= 0 && index < 4, "archive key part %d: the key has parts 0 to 3", index);
    // Keeps a bad index out of the array even where the assertion does not stop the program.
    if (index < 0 || index >= 4) {
        return;
    }
    ArchiveKeyState& state = archiveKeyState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Setting an equal value keeps the built stream. Changing several parts in a row costs one
    // rebuild, at the next deciphering.
    if (state.keyParts[index] != value) {
        state.keyParts[index] = value;
        state.keyStreamValid = false;
    }
}

} // namespace tessel
