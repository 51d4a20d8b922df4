// One visit of a 10,000-node tree: with clean transforms (matrices reused), with the root's flag dirty
// (every model-view recomputed), and with every node moved (every node matrix rebuilt too), beside the
// floor of the same number of plain matrix products.
#include <benchmark/benchmark.h>

#include <vector>

#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "math/Mat4.h"

namespace {

using tessel::Mat4;
using tessel::Node;

// A root, branches of 100 leaves each, and as many branches as the node count allows.
struct Tree {
    explicit Tree(int nodeCount) {
        tessel::Director::getInstance();
        root = Node::create();
        root->retain();
        nodes.push_back(root);
        const int leavesPerBranch = 100;
        int remaining = nodeCount - 1;
        while (remaining > 0) {
            Node* branch = Node::create();
            root->addChild(branch);
            nodes.push_back(branch);
            --remaining;
            for (int i = 0; i < leavesPerBranch && remaining > 0; ++i, --remaining) {
                Node* leaf = Node::create();
                leaf->setPositionXY(float(i), 1.0f);
                leaf->setContentSize(tessel::Size(10, 10));
                leaf->setAnchorPoint(tessel::Vec2(0.5f, 0.5f));
                branch->addChild(leaf);
                nodes.push_back(leaf);
            }
        }
        tessel::PoolManager::getInstance()->getCurrentPool()->clear();
        // Untimed first visit: sorts the children and computes every matrix once.
        root->visit(nullptr, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    }
    ~Tree() { root->release(); }
    Node* root = nullptr;
    std::vector<Node*> nodes;
};

void BM_NodeVisit_Clean(benchmark::State& state) {
    Tree tree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        tree.root->visit(nullptr, Mat4::IDENTITY, 0);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.nodes.size()));
}
BENCHMARK(BM_NodeVisit_Clean)->Arg(10000);

void BM_NodeVisit_ParentDirty(benchmark::State& state) {
    Tree tree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        tree.root->visit(nullptr, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.nodes.size()));
}
BENCHMARK(BM_NodeVisit_ParentDirty)->Arg(10000);

// Every node gets a new rotation before the visit, so each rebuilds its node-to-parent matrix; the
// setter calls are part of the figure.
void BM_NodeVisit_AllNodesMoved(benchmark::State& state) {
    Tree tree(static_cast<int>(state.range(0)));
    float angle = 0.0f;
    for (auto _ : state) {
        angle = angle == 0.0f ? 1.0f : 0.0f;
        for (Node* node : tree.nodes) {
            node->setRotation(angle);
        }
        tree.root->visit(nullptr, Mat4::IDENTITY, 0);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.nodes.size()));
}
BENCHMARK(BM_NodeVisit_AllNodesMoved)->Arg(10000);

// The floor: one matrix product per node over flat arrays.
void BM_NodeVisitFloor_FlatMultiply(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<Mat4> local(count);
    std::vector<Mat4> world(count);
    for (size_t i = 0; i < count; ++i) {
        Mat4::createTranslation(float(i), 1.0f, 0.0f, &local[i]);
    }
    const Mat4 parent;
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            world[i] = parent * local[i];
        }
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_NodeVisitFloor_FlatMultiply)->Arg(10000);

} // namespace
