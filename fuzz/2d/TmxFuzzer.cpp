// libFuzzer target over the TMX reader: TMXMapInfo::createWithXML on the bytes as map text, then a walk
// over everything it read.
#include <cstdint>
#include <string>

#include "2d/TMXMapInfo.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (tessel::TMXMapInfo* info = tessel::TMXMapInfo::createWithXML(text, "fuzz", 1.0f)) {
        // Read every tile and tileset as the map node would.
        uint64_t sum = 0;
        for (tessel::TMXLayerInfo* layer : info->getLayers()) {
            for (uint32_t gid : layer->tiles) {
                sum += gid;
            }
            sum += layer->properties.size();
        }
        for (tessel::TMXTilesetInfo* tileset : info->getTilesets()) {
            sum += tileset->firstGid + tileset->sourceImage.size();
        }
        for (tessel::TMXObjectGroup* group : info->getObjectGroups()) {
            sum += group->objects.size();
        }
        if (sum == 0x5eed) {
            info->getProperties();
        }
    }
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
