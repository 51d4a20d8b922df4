// A 500-node layout six levels deep, every struct field and a layout component on each node, loaded from
// memory into nodes, beside the floor: verifying the same bytes and walking every table into locals
// without building anything. The verifier alone is measured too, for its share of the load. Argument 0
// is a layout of plain nodes, 1 the same layout with every other node a widget.
#include <benchmark/benchmark.h>

#include <vector>

#include <flatbuffers/flatbuffers.h>

#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace {

using namespace mosaic::lyt;
constexpr int kNodeCount = 500;
constexpr int kDepth = 6;

struct Layout {
    flatbuffers::FlatBufferBuilder builder;
    int written = 0;
    bool mixed = false;

    explicit Layout(bool withWidgets) : mixed(withWidgets) {}

    flatbuffers::Offset<NodeTree> node(int depth) {
        std::vector<flatbuffers::Offset<NodeTree>> children;
        // Three children a level while nodes remain: 1 + 3 + ... reaches 500 by the sixth level.
        for (int i = 0; i < 3 && depth < kDepth && written < kNodeCount; ++i) {
            ++written;
            children.push_back(node(depth + 1));
        }
        const FloatPair skew(0, 0), position(10, 20), scale(1, 1), anchor(0.5f, 0.5f), size(100, 40);
        const ColorBytes color(255, 200, 100, 50);
        const auto layout = CreateLayoutComponentOptionsDirect(
            builder, true, false, 0.5f, 0.5f, false, false, 0, 0, false, false, "LeftEdge", "", 1, 2, 3, 4);
        const auto options = CreateNodeOptionsDirect(builder, "node", 3, &skew, 1, true, 255, 7, &position,
                                                     &scale, &anchor, &color, &size, false, false, false,
                                                     false, nullptr, "user", nullptr, nullptr, layout);
        const auto wrapper = CreateOptions(builder, flatbuffers::Offset<OptionsData>(options.o));
        const char* className = mixed && written % 2 == 0 ? "Widget" : "Node";
        return CreateNodeTreeDirect(builder, className, &children, wrapper, "");
    }

    tessel::Data bytes() {
        ++written;
        const auto root = node(1);
        builder.Finish(CreateLayoutFile(builder, 0, root));
        tessel::Data data;
        data.copy(builder.GetBufferPointer(), static_cast<int64_t>(builder.GetSize()));
        return data;
    }
};

const tessel::Data& layoutBytes(bool withWidgets) {
    static const tessel::Data s_nodes = Layout(false).bytes();
    static const tessel::Data s_mixed = Layout(true).bytes();
    return withWidgets ? s_mixed : s_nodes;
}

void BM_LoadLayoutIntoNodes(benchmark::State& state) {
    tessel::Director::getInstance();
    const tessel::Data& bytes = layoutBytes(state.range(0) != 0);
    for (auto _ : state) {
        tessel::Node* root = tessel::LytLoader::getInstance()->createNodeWithData(bytes, nullptr);
        benchmark::DoNotOptimize(root);
        tessel::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["per_node_ns"] = benchmark::Counter(
        double(state.iterations()) * kNodeCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadLayoutIntoNodes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every table of the node read into locals: what any loader must at least touch.
float walk(const NodeTree* tree) {
    float sum = 0;
    const auto* options = reinterpret_cast<const NodeOptions*>(tree->options()->data());
    sum += float(tree->classname()->size() + tree->customClassName()->size() + options->name()->size());
    sum += float(options->tag() + options->actionTag() + options->zOrder() + options->alpha() +
                 options->visible());
    sum += options->position()->x() + options->scale()->y() + options->rotationSkew()->x() +
           options->anchorPoint()->y() + options->size()->x() + options->color()->g();
    sum += float(options->userData()->size());
    const auto* layout = options->layoutComponent();
    sum += layout->positionPercentX() + layout->leftMargin() + layout->bottomMargin() +
           float(layout->horizontalEdge()->size() + layout->positionPercentXEnabled());
    for (const NodeTree* child : *tree->children()) {
        sum += walk(child);
    }
    return sum;
}

void BM_FloorVerifyAndWalk(benchmark::State& state) {
    tessel::LytLoader::getInstance(); // registers the options checks the verifier applies
    const tessel::Data& bytes = layoutBytes(state.range(0) != 0);
    for (auto _ : state) {
        const bool valid = mosaic::LytVerifier::getInstance()->verifyLayoutFile(
            bytes.getBytes(), size_t(bytes.getSize()), nullptr);
        benchmark::DoNotOptimize(valid);
        benchmark::DoNotOptimize(walk(flatbuffers::GetRoot<LayoutFile>(bytes.getBytes())->nodeTree()));
    }
    state.counters["per_node_ns"] = benchmark::Counter(
        double(state.iterations()) * kNodeCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FloorVerifyAndWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_VerifierAlone(benchmark::State& state) {
    tessel::LytLoader::getInstance(); // registers the options checks
    const tessel::Data& bytes = layoutBytes(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(mosaic::LytVerifier::getInstance()->verifyLayoutFile(
            bytes.getBytes(), size_t(bytes.getSize()), nullptr));
    }
}
BENCHMARK(BM_VerifierAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
