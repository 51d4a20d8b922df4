// Software decoding of PVRTC version 1 (4 bits per pixel in 4 x 4 blocks, 2 bits per pixel in 8 x 4
// blocks) into RGBA8888, for GPUs without the IMG compression extension.
#pragma once

#include <cstdint>

namespace tessel {

/// Bytes of one PVRTC level: max(width / block width, 2) x max(height / 4, 2) blocks of 8 bytes.
int64_t pvrtcLevelBytes(int width, int height, bool twoBitMode);

/// Decodes pvrtcLevelBytes(width, height, twoBitMode) bytes into width x height x 4 bytes (R, G, B, A).
/// The texture tiles: the blocks of the far edge blend into the near one. False, writing nothing, when
/// width or height is not a power of two. Any thread.
bool decodePVRTC(const unsigned char* encoded, int width, int height, unsigned char* out, bool twoBitMode);

} // namespace tessel
