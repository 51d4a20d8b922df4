// Loading a skinned model of about 1 MB as ".t3b" and as ".t3t" through Bundle3D (load, then the mesh,
// material, node and skin sections and one clip), against the floors: reading the same bytes with
// FileUtils::getDataFromFile for the binary form, and rapidjson's in-place parse of the same text alone
// for the JSON form. Read the results as ratios to the floors.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "3d/Bundle3D.h"
#include "ModelFixture.h"
#include "platform/FileUtils.h"
#include "support/TempFolder.h"

namespace {

namespace fx = tessel::fixtures;

struct ModelFiles {
    std::string t3b;
    std::string t3t;
    std::string jsonText;
    size_t t3bBytes = 0;
};

void writeFile(const std::string& path, const void* bytes, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes, 1, size, file) != size) {
        std::fprintf(stderr, "model bench: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(file);
}

// Written once, outside the timed loops, into a folder removed at exit.
const ModelFiles& modelFiles() {
    static const tessel::test::TempFolder s_folder("tessel-model-bench");
    static const ModelFiles s_files = [] {
        if (s_folder.path().empty()) {
            std::exit(1);
        }
        ModelFiles files;
        const std::string folder = s_folder.path().string() + "/";
        const fx::Model model = fx::largeSkinnedModel(1 << 20);
        const std::vector<uint8_t> binary = fx::writeT3b(model, 0, 7);
        files.jsonText = fx::writeT3t(model, "0.3");
        files.t3b = folder + "hero.t3b";
        files.t3t = folder + "hero.t3t";
        files.t3bBytes = binary.size();
        writeFile(files.t3b, binary.data(), binary.size());
        writeFile(files.t3t, files.jsonText.data(), files.jsonText.size());
        return files;
    }();
    return s_files;
}

void loadEverySection(benchmark::State& state, const std::string& path, size_t bytes) {
    for (auto _ : state) {
        tessel::Bundle3D bundle;
        tessel::MeshDatas meshes;
        tessel::MaterialDatas materials;
        tessel::NodeDatas nodes;
        tessel::SkinData skin;
        tessel::AnimationClipData clip;
        const bool loaded = bundle.load(path) && bundle.loadMeshDatas(&meshes) &&
                            bundle.loadMaterials(&materials) && bundle.loadNodes(&nodes) &&
                            bundle.loadSkinData("", &skin) && bundle.loadAnimationData("walk", &clip);
        if (!loaded) {
            state.SkipWithError("the model did not load");
            return;
        }
        benchmark::DoNotOptimize(meshes.meshDatas.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_T3bLoad(benchmark::State& state) {
    loadEverySection(state, modelFiles().t3b, modelFiles().t3bBytes);
}
BENCHMARK(BM_T3bLoad)->Unit(benchmark::kMicrosecond);

void BM_T3bFloor_GetDataFromFile(benchmark::State& state) {
    const std::string& path = modelFiles().t3b;
    for (auto _ : state) {
        tessel::Data data = tessel::FileUtils::getInstance()->getDataFromFile(path);
        benchmark::DoNotOptimize(data.getBytes());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(modelFiles().t3bBytes));
}
BENCHMARK(BM_T3bFloor_GetDataFromFile)->Unit(benchmark::kMicrosecond);

void BM_T3tLoad(benchmark::State& state) {
    loadEverySection(state, modelFiles().t3t, modelFiles().jsonText.size());
}
BENCHMARK(BM_T3tLoad)->Unit(benchmark::kMicrosecond);

// The parse alone: a fresh copy of the text parsed in place, as the reader does.
void BM_T3tFloor_ParseInsitu(benchmark::State& state) {
    const std::string& text = modelFiles().jsonText;
    for (auto _ : state) {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        rapidjson::Document document;
        document.ParseInsitu<rapidjson::kParseIterativeFlag>(buffer.data());
        benchmark::DoNotOptimize(document.IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_T3tFloor_ParseInsitu)->Unit(benchmark::kMicrosecond);

} // namespace
