// libFuzzer target over both ".fnt" readers: BMFontConfiguration::parseConfigData on the bytes (a "BMF"
// start picks the binary reader), then a walk over what it read. No GL: page images are only named.
#include <cstdint>

#include "2d/BMFontConfiguration.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"

namespace {
class FuzzConfiguration : public tessel::BMFontConfiguration {};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* configuration = new FuzzConfiguration();
    if (configuration->parseConfigData(data, size, "/fuzz/font.fnt")) {
        uint64_t sum = configuration->getAtlasName().size() + uint64_t(configuration->getCommonHeight());
        for (const tessel::BMFontCharDef& def : configuration->getCharDefinitions()) {
            sum += def.charID + uint64_t(def.xAdvance) + (def.rect.size.width > 0.0f ? 1 : 0);
            sum += uint64_t(configuration->getKerningAmount(def.charID, def.charID));
        }
        if (sum == 0x5eed) {
            configuration->getPadding();
        }
    }
    configuration->release();
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
