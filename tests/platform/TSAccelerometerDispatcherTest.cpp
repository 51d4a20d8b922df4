// Samples handed to the accelerometer dispatcher (the Linux host has no sensor) reaching acceleration
// listeners through the director's dispatcher, turned to the interface orientation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Acceleration.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "platform/Device.h"
#include "platform/ios/TSAccelerometerDispatcher.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

using Orientation = TSAccelerometerDispatcher::Orientation;

// Builds a sample in one expression, so the tests can write it inline.
Acceleration sample(double x, double y, double z, double timestamp) {
    Acceleration acc;
    acc.x = x;
    acc.y = y;
    acc.z = z;
    acc.timestamp = timestamp;
    return acc;
}

// Registers one acceleration listener and records what reaches it in _seen. Tests push samples in
// at the dispatcher and read the results there, which covers the whole path through the director's
// event dispatcher.
class Accelerometer : public test::TesselTest {
protected:
    void SetUp() override {
        TesselTest::SetUp();
        _director = Director::getInstance();
        _director->getEventDispatcher()->setEnabled(true);
        _director->getEventDispatcher()->addEventListenerWithFixedPriority(
            EventListenerAcceleration::create([this](Acceleration* acc, Event*) {
                // The values are copied out, so the checks do not depend on how long the event's
                // Acceleration lives. The callback captures the fixture and must not run after it
                // is destroyed.
                _seen.push_back(Sample{acc->x, acc->y, acc->z, acc->timestamp});
            }),
            1);
    }

    void TearDown() override {
        // The dispatcher lives for the process: leave it as the next test expects it.
        Device::setAccelerometerEnabled(false);
        // Interval and orientation are reset for every test, even those that leave them alone,
        // because a failed ASSERT ends a test body early and skips any clean-up written there.
        Device::setAccelerometerInterval(TSAccelerometerDispatcher::kDefaultIntervalSeconds);
        dispatcher()->setInterfaceOrientation(Orientation::Portrait);
        endFrame();
        _director->release();
        TesselTest::TearDown();
    }

    static TSAccelerometerDispatcher* dispatcher() {
        return TSAccelerometerDispatcher::sharedAccelerometerDispatcher();
    }

    Director* _director = nullptr;
    struct Sample {
        double x, y, z, timestamp;
    };
    std::vector<Sample> _seen;
};

TEST_F(Accelerometer, SamplesAreTurnedToTheInterfaceOrientationAndDispatched) {
    struct Row {
        const char* name;
        Orientation orientation;
        // The expected axes for the input (0.25, -0.5). Landscape right gives (-y, x) = (0.5,
        // 0.25) and landscape left gives (y, -x) = (-0.5, -0.25). The two inputs differ in size
        // and in sign, so a swapped axis and a wrong sign both show.
        double x, y;
    } const rows[] = {
        {"portrait", Orientation::Portrait, 0.25, -0.5},
        {"portrait upside down", Orientation::PortraitUpsideDown, 0.5, -0.25},
        {"landscape right", Orientation::LandscapeRight, 0.5, 0.25},
        {"landscape left", Orientation::LandscapeLeft, -0.5, -0.25},
    };
    test::LogCapture capture;
    Device::setAccelerometerEnabled(true);
    capture.takeLines(); // the host says once that it has no sensor
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        _seen.clear();
        dispatcher()->setInterfaceOrientation(row.orientation);
        ASSERT_TRUE(dispatcher()->accelerometer(sample(0.25, -0.5, 0.75, 12.5)));
        // Checked straight after the call with no frame run in between: the listener has to be
        // called before accelerometer returns.
        ASSERT_EQ(_seen.size(), 1u);
        EXPECT_DOUBLE_EQ(_seen[0].x, row.x);
        EXPECT_DOUBLE_EQ(_seen[0].y, row.y);
        EXPECT_DOUBLE_EQ(_seen[0].z, 0.75);
        EXPECT_DOUBLE_EQ(_seen[0].timestamp, 12.5);
    }
    // Handling samples in the known orientations must log nothing; the line about the missing
    // sensor was taken out before the loop.
    EXPECT_TRUE(capture.takeLines().empty());
}

TEST_F(Accelerometer, SamplesGoNowhereWhileDisabled) {
    // Relies on TearDown having switched the accelerometer off after the test before, since the
    // dispatcher is shared by them all.
    EXPECT_FALSE(dispatcher()->isAccelerometerEnabled());
    EXPECT_FALSE(dispatcher()->accelerometer(sample(1, 2, 3, 4)));

    Device::setAccelerometerEnabled(true);
    EXPECT_TRUE(dispatcher()->accelerometer(sample(1, 2, 3, 4)));
    Device::setAccelerometerEnabled(false);
    EXPECT_FALSE(dispatcher()->accelerometer(sample(5, 6, 7, 8)));

    // Of the three samples only the middle one, sent while enabled, may arrive. A refused sample
    // is dropped and not kept for later: enabling does not deliver the first one.
    ASSERT_EQ(_seen.size(), 1u);
    EXPECT_DOUBLE_EQ(_seen[0].x, 1);
}

TEST_F(Accelerometer, AnUnknownOrientationIsLoggedAndLeavesTheAxes) {
    test::LogCapture capture;
    Device::setAccelerometerEnabled(true);
    // The value 9 lies outside the four orientations used above, and the setter takes it without
    // complaint to the caller.
    dispatcher()->setInterfaceOrientation(static_cast<Orientation>(9));
    // Emptied after the setter, so the message looked for below must come from handling the
    // sample.
    capture.takeLines();
    ASSERT_TRUE(dispatcher()->accelerometer(sample(0.1, 0.2, 0.3, 1)));
    EXPECT_TRUE(capture.sawLineContaining("unknow orientation"));
    ASSERT_EQ(_seen.size(), 1u);
    EXPECT_DOUBLE_EQ(_seen[0].x, 0.1);
    EXPECT_DOUBLE_EQ(_seen[0].y, 0.2);
}

TEST_F(Accelerometer, TheIntervalStartsAtFiftySamplesASecond) {
    // One fiftieth of a second is 0.02. The check needs the interval that TearDown restores,
    // because the lines below change it for the whole process.
    EXPECT_FLOAT_EQ(dispatcher()->getAccelerometerInterval(), 0.02f);
    Device::setAccelerometerInterval(0.1f);
    EXPECT_FLOAT_EQ(dispatcher()->getAccelerometerInterval(), 0.1f);
}

TEST(DeviceServices, DensityIsThePhoneDensityAtTheScreenScale) {
    // No director view here: scale 1, and the desktop reports no device kind.
    EXPECT_EQ(Device::getDPI(), 163);
}

TEST(DeviceServices, WhatTheHostCannotDoIsSaidOnce) {
    test::LogCapture capture;
    Device::vibrate(0.1f);
    Device::setKeepScreenOn(true);
    const std::vector<std::string> first = capture.takeLines();
    // Both messages must still be unsaid at this point, so an earlier test in the same process
    // that used either service would leave the count short.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0].find("device: vibrate is not available"), std::string::npos);
    EXPECT_NE(first[1].find("device: keep-screen-on is not available"), std::string::npos);
    Device::vibrate(0.1f);
    // The argument differs from the first call and there is still no line: the message is given
    // once for the service, not once for each setting.
    Device::setKeepScreenOn(false);
    EXPECT_TRUE(capture.takeLines().empty());
}

} // namespace
} // namespace tessel
