// libFuzzer target over Image::initWithImageData: every format detector and decoder, with the archive
// and gzip unpacking in front of them.
#include <cstdint>

#include "base/Configuration.h"
#include "base/ZipUtils.h"
#include "platform/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_ready = [] {
        tessel::Configuration::getInstance();
        const uint32_t key[4] = {0x0F1E2D3C, 0x4B5A6978, 0x8796A5B4, 0xC3D2E1F0};
        for (int i = 0; i < 4; ++i) {
            tessel::ZipUtils::setArchiveKeyPart(i, key[i]);
        }
        return true;
    }();
    (void)s_ready;
    auto* image = new tessel::Image();
    if (image->initWithImageData(data, int64_t(size))) {
        // Read every byte the image claims, as a texture upload would.
        unsigned sum = 0;
        for (int64_t i = 0; i < image->getDataLen(); ++i) {
            sum += image->getData()[i];
        }
        for (int level = 0; level < image->getNumberOfMipmaps(); ++level) {
            const tessel::MipmapLevel& l = image->getMipmaps()[level];
            for (int32_t i = 0; i < l.length; ++i) {
                sum += l.address[i];
            }
        }
        volatile unsigned keep = sum;
        (void)keep;
    }
    image->release();
    return 0;
}
