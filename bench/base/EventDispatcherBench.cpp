// Dispatching one touch through many node listeners and one custom event to many listeners, against a
// plain loop over the same callbacks.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/PoolManager.h"
#include "platform/Touch.h"

namespace {

using namespace tessel;

// A director with a running scene of `nodeCount` nodes, each with a one-by-one listener that declines.
struct TouchScene {
    explicit TouchScene(int nodeCount, long* calls) {
        director = Director::getInstance();
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
        scene = Scene::create();
        director->runWithScene(scene);
        director->setNextScene();
        for (int i = 0; i < nodeCount; ++i) {
            Node* node = Node::create();
            // Spread over a few z levels so the numbering has buckets to merge.
            node->setLocalZOrder(i % 7);
            scene->addChild(node);
            nodes.push_back(node);
            auto* listener = EventListenerTouchOneByOne::create();
            listener->onTouchBegan = [calls](Touch*, Event*) {
                ++*calls;
                return false;
            };
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    ~TouchScene() {
        director->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    Director* director = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Scene* scene = nullptr;
    std::vector<Node*> nodes;
};

void BM_TouchDispatch_NodeListeners(benchmark::State& state) {
    const int listenerCount = static_cast<int>(state.range(0));
    long calls = 0;
    TouchScene setup(listenerCount, &calls);
    Touch touch;
    touch.setTouchInfo(0, 10, 10);
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::Began);
    event.setTouches({&touch});
    setup.dispatcher->dispatchEvent(&event); // the first dispatch sorts; time the steady state
    calls = 0;
    for (auto _ : state) {
        setup.dispatcher->dispatchEvent(&event);
    }
    state.SetItemsProcessed(state.iterations() * listenerCount);
    state.counters["callsPerTouch"] = double(calls) / double(state.iterations());
}
BENCHMARK(BM_TouchDispatch_NodeListeners)->Arg(1000);

// The same touch after a z-order change every time: each dispatch numbers the whole scene again.
void BM_TouchDispatch_NodeListenersResorted(benchmark::State& state) {
    const int listenerCount = static_cast<int>(state.range(0));
    long calls = 0;
    TouchScene setup(listenerCount, &calls);
    Touch touch;
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::Began);
    event.setTouches({&touch});
    setup.dispatcher->dispatchEvent(&event);
    int z = 0;
    for (auto _ : state) {
        setup.nodes.front()->setLocalZOrder(++z);
        setup.dispatcher->dispatchEvent(&event);
    }
    state.SetItemsProcessed(state.iterations() * listenerCount);
}
BENCHMARK(BM_TouchDispatch_NodeListenersResorted)->Arg(1000);

void BM_CustomDispatch_FixedListeners(benchmark::State& state) {
    const int listenerCount = static_cast<int>(state.range(0));
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->setEnabled(true);
    long calls = 0;
    for (int i = 0; i < listenerCount; ++i) {
        dispatcher->addCustomEventListener("tick", [&calls](EventCustom*) { ++calls; });
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    dispatcher->dispatchCustomEvent("tick");
    calls = 0;
    for (auto _ : state) {
        dispatcher->dispatchCustomEvent("tick");
    }
    state.SetItemsProcessed(state.iterations() * listenerCount);
    state.counters["callsPerEvent"] = double(calls) / double(state.iterations());
    director->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_CustomDispatch_FixedListeners)->Arg(1000);

// The floor: the same number of std::function calls in a flat vector.
void BM_DispatchFloor_FlatCalls(benchmark::State& state) {
    const int listenerCount = static_cast<int>(state.range(0));
    long calls = 0;
    std::vector<std::function<void(Event*)>> functions(listenerCount, [&calls](Event*) { ++calls; });
    EventCustom event("tick");
    for (auto _ : state) {
        for (auto& function : functions) {
            function(&event);
        }
    }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * listenerCount);
}
BENCHMARK(BM_DispatchFloor_FlatCalls)->Arg(1000);

} // namespace
