// Inflating zlib and gzip blocks held in memory, and the engine's "TSZ!"/"TSZp" compressed archives
// (a 16-byte big-endian header, then a zlib stream; "TSZp" enciphers everything from byte 12 on).
#pragma once

#include <cstdint>

namespace tessel {

/// Stateless operations, except the process-wide archive key. Every buffer handed back was allocated
/// with malloc and belongs to the caller, who frees it with free(). Any thread.
class ZipUtils {
public:
    /// The hint inflateMemory starts with.
    static constexpr int64_t kDefaultSizeHint = 256 * 1024;
    /// Largest unpacked block or archive payload accepted (a 8192 x 8192 RGBA image): a corrupt length
    /// field or a compression bomb must not make us allocate without bound.
    static constexpr int64_t kMaxInflatedBytes = 256LL * 1024 * 1024;
    /// Bytes in a TSZ header.
    static constexpr int64_t kTszHeaderBytes = 16;
    /// Words in the archive key stream.
    static constexpr int kKeyStreamWords = 1024;

    ZipUtils() = delete;

    /// Inflates a zlib or gzip block (the header is detected) into a new buffer that starts at sizeHint
    /// bytes and doubles as needed. Returns the zlib status: 0 (Z_OK) with *out and *outLength set, or
    /// Z_DATA_ERROR (-3) for corrupt or truncated data, Z_MEM_ERROR (-4) when memory runs out or the
    /// result would pass kMaxInflatedBytes, or the initialisation's own error. *out is null on failure.
    static int inflateMemoryStatus(const unsigned char* in, int64_t inLength, unsigned char** out,
                                   int64_t* outLength, int64_t sizeHint);

    /// The unpacked length, or 0 with *out null on any failure (logged).
    static int64_t inflateMemoryWithSizeHint(const unsigned char* in, int64_t inLength, unsigned char** out,
                                             int64_t sizeHint);

    /// inflateMemoryWithSizeHint with kDefaultSizeHint.
    static int64_t inflateMemory(const unsigned char* in, int64_t inLength, unsigned char** out);

    /// Whether the bytes are at least a TSZ header long and start with "TSZ!" or "TSZp".
    static bool hasTszMagic(const unsigned char* bytes, int64_t length);

    /// Whether the bytes start with the gzip magic 0x1F 0x8B.
    static bool hasGzipMagic(const unsigned char* bytes, int64_t length);

    /// Unpacks a TSZ archive into a new buffer of exactly the length its header gives and returns that
    /// length; -1 (logged) for a short or unsupported header or corrupt data, *out then untouched for a
    /// refused header and null otherwise. The input is never modified, not even when enciphered.
    static int64_t inflateTszBuffer(const unsigned char* in, int64_t inLength, unsigned char** out);

    /// Deciphers (or, being its own inverse, enciphers) host-order words in place with the key stream of
    /// the current archive key, building the stream on first use. Safe on several threads at once.
    static void decipherTszWords(uint32_t* words, int64_t count);

    /// Sets one of the four 32-bit parts (index 0 to 3) of the archive key. The application sets all
    /// four at start-up, before any resource loads; the key is a build setting and is never logged.
    /// A changed part makes the next decipher rebuild the key stream.
    static void setArchiveKeyPart(int index, uint32_t value);
};

} // namespace tessel
