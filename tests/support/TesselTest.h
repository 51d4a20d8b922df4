// Base fixture: clears the autorelease pool after each test and fails the test when Ref objects leaked.
#pragma once

#include <gtest/gtest.h>

namespace tessel::test {

class TesselTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Clears the current autorelease pool, as the director does at the end of a frame.
    static void endFrame();

private:
    long _liveAtStart = 0;
};

} // namespace tessel::test
