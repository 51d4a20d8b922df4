// Binary model bundles: each input is loaded as a ".t3b" by a fresh bundle, then every section is asked
// for (both clip names of the seeds and the first clip), so each reader meets hostile counts and cuts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "3d/Bundle3D.h"
#include "platform/FileUtils.h"

namespace {

std::string inputPath(const char* extension) {
    static const std::string path = "/tmp/tessel-fuzz-" + std::to_string(::getpid()) + extension;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path = inputPath(".t3b");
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
