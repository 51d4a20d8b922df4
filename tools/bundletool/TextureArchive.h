// ".pvr.ccz" textures: the picture as a PVR version 3 file (one level, RGBA8888, premultiplied colours
// with the header's premultiplied flag) inside the engine's TSZ archive, enciphered ("TSZp") with the
// process's archive key or plain ("TSZ!", for debugging).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bundletool {

/// A PVR v3 file of width x height premultiplied RGBA8888 pixels.
std::vector<uint8_t> makePvr3(const uint8_t* premultipliedRgba, int width, int height);

/// The payload in a TSZ archive. Enciphering uses the engine's archive cipher with the key that
/// ZipUtils::setArchiveKeyPart has set. Empty (logged) when zlib fails.
std::vector<uint8_t> makeTszArchive(const std::vector<uint8_t>& payload, bool encipher);

/// Decodes the image file (PNG or JPEG, through the engine's decoder, which premultiplies PNG colours)
/// and returns its ".pvr.ccz" bytes. Empty (logged, naming the file) when the file cannot be decoded.
std::vector<uint8_t> makeTextureArchive(const std::string& imagePath, bool encipher);

} // namespace bundletool
