// Encoders the particle and tile-map tests write their fixtures with: base64 and zlib or gzip streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::test {

using Bytes = std::vector<unsigned char>;

/// RFC 4648 base64 with padding, no line breaks.
std::string base64Encode(const Bytes& bytes);
/// A zlib stream of the bytes.
Bytes zlibCompress(const Bytes& bytes);
/// A gzip stream of the bytes.
Bytes gzipCompress(const Bytes& bytes);
/// The whole file; empty when it cannot be read.
Bytes readFileBytes(const std::string& path);

} // namespace tessel::test
