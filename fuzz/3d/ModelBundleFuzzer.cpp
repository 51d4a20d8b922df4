// Model bundles: each input is loaded by a fresh bundle as a ".t3b" or a ".t3t" (the extension the
// target is built with), then every section is asked for (the seeds' two clip names and the first
// clip), so each binary or JSON reader meets hostile counts, cuts, types and nesting.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "3d/Bundle3D.h"
#include "base/TextJoin.h"
#include "platform/FileUtils.h"

namespace {

std::string inputPath(const char* extension) {
    static const std::string path = tessel::joinText("/tmp/tessel-fuzz-", ::getpid(), extension);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path = inputPath(TESSEL_FUZZ_MODEL_EXTENSION);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
    tessel::FileUtils::getInstance()->purgeCachedEntries();

    tessel::Bundle3D bundle;
    if (bundle.load(path)) {
        tessel::MeshDatas meshes;
        tessel::MaterialDatas materials;
        tessel::NodeDatas nodes;
        tessel::SkinData skin;
        tessel::AnimationClipData clip;
        bundle.loadMeshDatas(&meshes);
        bundle.loadMaterials(&materials);
        bundle.loadNodes(&nodes);
        bundle.loadSkinData("", &skin);
        for (const char* name : {"", "walk", "run"}) {
            bundle.loadAnimationData(name, &clip);
        }
    }
    return 0;
}
