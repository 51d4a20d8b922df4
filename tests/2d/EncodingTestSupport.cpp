/*
 * Turns bytes into base64 text or compressed streams and reads files back as bytes. Both
 * compressors share one deflate routine and differ only in the window bits they hand it. A failed
 * compression comes back as an empty vector, which a real stream never is, since even empty input
 * yields a header and trailer.
 */
#include "EncodingTestSupport.h"

#include <zlib.h>

#include <fstream>
#include <iterator>

namespace tessel::test {

namespace {

// windowBits 15 writes a zlib header, 31 a gzip one.
Bytes deflateWith(const Bytes& plain, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    // Deflate runs once with Z_FINISH and reaches Z_STREAM_END only if everything fits, so the
    // buffer takes zlib's upper bound plus 32 spare bytes.
    Bytes out(deflateBound(&stream, uLong(plain.size())) + 32);
    stream.next_in = const_cast<Bytef*>(plain.data());
    stream.avail_in = uInt(plain.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(status == Z_STREAM_END ? stream.total_out : 0);
    deflateEnd(&stream);
    return out;
}

} // namespace

std::string base64Encode(const Bytes& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left gives two symbols and two pads: 0x4D becomes indices 19 and 16, so "TQ==".
    if (i + 1 == bytes.size()) {
        const uint32_t v = uint32_t(bytes[i]) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

Bytes zlibCompress(const Bytes& bytes) {
    return deflateWith(bytes, 15);
}

Bytes gzipCompress(const Bytes& bytes) {
    return deflateWith(bytes, 31);
}

Bytes readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace tessel::test
