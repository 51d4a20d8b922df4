// JSON layout texts through the loader's JSON path, headless: any text gives a tree or null with a log
// line, never a crash, a hang or a leak; nested layouts named by the text load only if they exist.
#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "editor-support/LytLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool s_ready = [] {
        tessel::Director::getInstance();
        tessel::LytLoader::getInstance();
        return true;
    }();
    (void)s_ready;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    tessel::Node* root = tessel::LytLoader::getInstance()->loadNodeWithContent(text);
    if (root) {
        volatile size_t count = root->getChildrenCount();
        (void)count;
    }
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
