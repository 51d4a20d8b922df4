// Layout files from memory through the loader with every reader, the 3D ones included, headless: the
// verifier must refuse whatever would make a reader read outside the bytes, and nothing built may leak.
// Each input's timeline is built too and stepped over the tree, at the file's own speed and at 1.
//
// The seed roundtrip.lyt (fuzz/corpus/lyt) is the screen of the readers' round-trip test (a node of every
// reader's class, a nested layout and an audio node, its options written by the readers' own XML
// writers), which that test writes out when asked:
//   TESSEL_WRITE_LYT_SEED=$PWD/fuzz/corpus/lyt/roundtrip.lyt \
//     build/test/tests/editor-support/tessel_editor_support_reader_tests \
//     --gtest_filter=LytRoundTripTest.EveryNodeOfTheScreenHasThePropertiesItsElementGave
// Its file references name the test's temporary folder, gone by then: the readers' missing-file paths.
#include <cstddef>
#include <cstdint>

#include "2d/Node.h"
#include "3d/reader/Readers3D.h"
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "editor-support/LytLoader.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "editor-support/timeline/ActionTimelineCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool s_ready = [] {
        tessel::Director::getInstance();
        tessel::LytLoader::getInstance();
        // The 3D nodes' readers too, so that their options are fuzzed as well.
        mosaic::registerReaders3D();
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
    mosaic::timeline::ActionTimeline* action =
        mosaic::timeline::ActionTimelineCache::getInstance()->loadAnimationWithDataBuffer(data);
    if (action) {
        tessel::Node* target = root ? root : tessel::Node::create();
        action->startWithTarget(target);
        action->gotoFrameAndPlay(0, true);
        for (int i = 0; i < 120; ++i) {
            if (i == 60) {
                // The second half at speed 1, so that a file speed of 0 or far off still walks frames.
                action->setTimeSpeed(1.0f);
                action->gotoFrameAndPlay(0, action->getDuration(), false);
            }
            action->step(1.0f / 60.0f);
        }
    }
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
