// Material scripts: each input is loaded as a material file into a cache made for it alone (compiled
// under one fixed path whose kept tree is dropped again afterwards), and every material read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "nimbus/script/NBMaterialCache.h"
#include "nimbus/script/NBScriptCompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const std::string path = tessel::joinText("/tmp/tessel-fuzz-", ::getpid(), ".material");
    // A new file each time: rewriting one in place makes the file system flush it on close.
    std::remove(path.c_str());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
    {
        tessel::NBMaterialCache cache;
        if (cache.loadMaterialFile(path)) {
            for (const char* name : {"", "FireMat", "M"}) {
                if (const tessel::NBMaterial* material = cache.getMaterial(name)) {
                    if (material->blendFunc.src == 0x5eed && material->textureFile.size() == 7) {
                        std::fputc(' ', stderr);
                    }
                }
            }
        }
        tessel::NBScriptCompiler::Instance()->dropCachedFile(path);
        tessel::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    return 0;
}
