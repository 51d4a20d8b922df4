// libFuzzer target over the particle property-list reading: the bytes as a property list, read into a
// system's settings, with the embedded image decoded. No GL: the quads are not involved.
#include <cstdint>

#include "2d/ParticleSettings.h"
#include "base/Configuration.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_ready = [] {
        tessel::Configuration::getInstance();
        return true;
    }();
    (void)s_ready;
    const tessel::ValueMap dictionary =
        tessel::FileUtils::getInstance()->getValueMapFromData(reinterpret_cast<const char*>(data), int(size));
    tessel::ParticleSettings settings;
    if (tessel::ParticleSettings::read(dictionary, &settings) && settings.hasTextureImageData &&
        !settings.textureImageData.empty()) {
        if (tessel::Image* image = tessel::ParticleSettings::decodeEmbeddedImage(settings.textureImageData)) {
            image->release();
        }
    }
    return 0;
}
