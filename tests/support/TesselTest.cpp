/*
 * Compares the live Ref count at the start with that after the pool is cleared, so objects
 * awaiting autorelease are not reported.
 */
#include "support/TesselTest.h"

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Ref.h"

namespace tessel::test {

void TesselTest::SetUp() {
    _liveAtStart = Ref::getLiveObjectCount();
}

void TesselTest::TearDown() {
    endFrame();
    EXPECT_EQ(Ref::getLiveObjectCount(), _liveAtStart) << "Ref objects leaked by this test";
}

void TesselTest::endFrame() {
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace tessel::test
