// Fixture of the event tests: a fresh director (whose dispatcher every node uses), enabled, per test.
#pragma once

#include <string>
#include <vector>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "support/TesselTest.h"

namespace tessel::test {

class EventTest : public TesselTest {
protected:
    void SetUp() override {
        TesselTest::SetUp();
        _director = Director::getInstance();
        _dispatcher = _director->getEventDispatcher();
        _dispatcher->setEnabled(true);
    }

    void TearDown() override {
        endFrame();
        // Destroys the running scene, its nodes and the dispatcher with every listener still registered.
        _director->release();
        TesselTest::TearDown();
    }

    Director* _director = nullptr;
    EventDispatcher* _dispatcher = nullptr;
    /// What the callbacks saw, in call order.
    std::vector<std::string> _calls;
};

} // namespace tessel::test
