// libFuzzer target over the inflater: zlib and gzip blocks and TSZ archives, plain and enciphered.
#include <cstdint>
#include <cstdlib>

#include "base/ZipUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_keySet = [] {
        const uint32_t key[4] = {0x0F1E2D3C, 0x4B5A6978, 0x8796A5B4, 0xC3D2E1F0};
        for (int i = 0; i < 4; ++i) {
            tessel::ZipUtils::setArchiveKeyPart(i, key[i]);
        }
        return true;
    }();
    (void)s_keySet;
    const int64_t length = int64_t(size);
    unsigned char* out = nullptr;
    // A small hint makes the buffer grow, the path large blocks take.
    const int64_t inflated = tessel::ZipUtils::inflateMemoryWithSizeHint(data, length, &out, 64);
    if (out != nullptr && inflated > 0) {
        volatile unsigned char last = out[inflated - 1]; // the whole length must be ours to read
        (void)last;
    }
    std::free(out);
    if (tessel::ZipUtils::hasTszMagic(data, length)) {
        out = nullptr;
        const int64_t unpacked = tessel::ZipUtils::inflateTszBuffer(data, length, &out);
        if (out != nullptr && unpacked > 0) {
            volatile unsigned char last = out[unpacked - 1];
            (void)last;
        }
        std::free(out);
    }
    return 0;
}
