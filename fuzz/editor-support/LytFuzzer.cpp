// Layout files from memory through the loader with every reader the engine registers, headless: the
// verifier must refuse whatever would make a reader read outside the bytes, and nothing built may leak.
#include <cstddef>
#include <cstdint>

#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "editor-support/mosaic/LytLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool s_ready = [] {
        tessel::Director::getInstance();
        tessel::LytLoader::getInstance();
        return true;
    }();
    (void)s_ready;
    tessel::Data data;
    data.copy(bytes, static_cast<int64_t>(size));
    tessel::Node* root = tessel::LytLoader::getInstance()->createNodeWithData(data, nullptr);
    if (root) {
        // Touch what readers copied out of the bytes, which are gone after the pool clears.
        volatile size_t length = root->getName().size();
        (void)length;
    }
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
