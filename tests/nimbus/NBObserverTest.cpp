// The observer base: its interval gate, observing until its event, the kind it observes, its handlers
// and its copies; and the behaviour base's clone.
#include "nimbus/core/NBObserver.h"

#include <gtest/gtest.h>

#include <limits>

#include "NimbusTestSupport.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using Type = NBParticle3D::ParticleType;

// Drives a recording observer by hand, one particle per frame and without a running technique, so
// that a test can read off exactly which frames passed its gates.
class NBObserverTest : public NimbusTest {
protected:
    /// The frames, from 1, in which the observer observed the one particle it is shown.
    static std::vector<int> observedFrames(RecordingObserver* observer, float delta, int frames) {
        NBParticle3D particle;
        std::vector<int> observed;
        for (int frame = 1; frame <= frames; ++frame) {
            // Comparing the count before and after the update tells whether this frame was
            // observed, whatever the observer had counted earlier. That lets a test call this
            // again with the same observer.
            const int before = observer->observeCount;
            // Called before the update in each frame, in the order that the interval gate is
            // tested with. The particle is flagged as the first of its frame.
            observer->preUpdateObserver(delta);
            observer->updateObserver(&particle, delta, true);
            if (observer->observeCount > before) {
                observed.push_back(frame);
            }
        }
        return observed;
    }
};

TEST_F(NBObserverTest, ObservesEveryFrameOrOncePerInterval) {
    RecordingObserver* always = RecordingObserver::create();
    EXPECT_EQ(observedFrames(always, 0.02f, 4), (std::vector<int>{1, 2, 3, 4}));

    RecordingObserver* gated = RecordingObserver::create();
    gated->setObserverInterval(0.05f);
    // The first frame observes at once. After that, frame 2 brings the total to 0.04 s, still
    // short of 0.05, and frame 3 brings it to 0.06 s, so the observer looks again.
    EXPECT_EQ(observedFrames(gated, 0.02f, 3), (std::vector<int>{1, 3}));

    LogCapture capture;
    gated->setObserverInterval(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(capture.sawLineContaining("interval NaN refused"));
    // A refused value leaves the previous interval standing.
    EXPECT_EQ(gated->getObserverInterval(), 0.05f);
}

TEST_F(NBObserverTest, ObservesUntilItsHandlersHaveRunWhenAsked) {
    RecordingObserver* observer = RecordingObserver::create();
    observer->result = true;
    observer->setObserveUntilEvent(true);
    // No handler: the handlers never run, so it keeps observing.
    EXPECT_EQ(observedFrames(observer, 0.1f, 3).size(), 3u);
    EXPECT_FALSE(observer->hasEventHandlersExecuted());

    RecordingHandler* handler = RecordingHandler::create();
    observer->addEventHandler(handler);
    EXPECT_EQ(handler->getParentObserver(), observer);
    // The observer fires in frame 1, its handler runs, and frames 2 and 3 are skipped because the
    // event has happened.
    EXPECT_EQ(observedFrames(observer, 0.1f, 3), (std::vector<int>{1}));
    EXPECT_EQ(handler->handleCount, 1);
    // A start clears the mark that the handlers have run, so the observer fires once more and the
    // handler's count goes from 1 to 2.
    observer->notifyStart();
    EXPECT_EQ(observedFrames(observer, 0.1f, 2), (std::vector<int>{1}));
    EXPECT_EQ(handler->handleCount, 2);
}

TEST_F(NBObserverTest, ObservesOnlyTheKindItIsSetTo) {
    RecordingObserver* observer = RecordingObserver::create();
    observer->setParticleTypeToObserve(Type::Emitter);
    // The matching kind comes last, so the two refused kinds are shown not to stop later particles
    // from being observed.
    for (Type type : {Type::Visual, Type::Technique, Type::Emitter}) {
        NBParticle3D particle;
        particle.particleType = type;
        observer->updateObserver(&particle, 0.1f, false);
    }
    EXPECT_EQ(observer->seenTypes, (std::vector<Type>{Type::Emitter}));

    // Disabled: nothing at all, not even the first-particle hook's call.
    observer->setEnabled(false);
    // This particle has the kind that is observed, so only the disabled state can hold it back;
    // the count stays at the 1 from the loop above.
    NBParticle3D particle;
    particle.particleType = Type::Emitter;
    observer->updateObserver(&particle, 0.1f, true);
    EXPECT_EQ(observer->observeCount, 1);
    // The first setEnabled is what a start restores.
    observer->setEnabled(true);
    observer->notifyStart();
    // The first call passed false, so the start undoes the later true.
    EXPECT_FALSE(observer->isEnabled());
}

TEST_F(NBObserverTest, ACopyHasHandlersOfTheSameTypesPointingAtTheCopy) {
    RecordingObserver* source = RecordingObserver::create("watch", nullptr);
    source->setObserverInterval(0.5f);
    source->setParticleTypeToObserve(Type::Technique);
    source->setObserveUntilEvent(true);
    // Rescaled before any handler is added. The copy must hand the scale on to its own handler as
    // well, which the last check reads.
    source->notifyRescaled({2, 2, 2});
    RecordingHandler* known = RecordingHandler::create();
    // The type name is what a copy uses to make a handler of the same kind. The second handler
    // below has none, so it cannot be remade and is logged and left out.
    known->setEventHandlerType(RecordingHandler::kType);
    known->setName("first");
    source->addEventHandler(known);
    RecordingHandler* untyped = RecordingHandler::create();
    untyped->setName("made in code");
    source->addEventHandler(untyped);

    // Set up before the copy, since the message about the untyped handler is logged while copying.
    LogCapture capture;
    RecordingObserver* copy = RecordingObserver::create();
    source->copyAttributesTo(copy);
    EXPECT_TRUE(
        capture.sawLineContaining("nimbus: observer 'watch': event handler 'made in code' of type ''"));
    EXPECT_EQ(copy->getName(), "watch");
    EXPECT_EQ(copy->getObserverType(), RecordingObserver::kType);
    EXPECT_EQ(copy->getObserverInterval(), 0.5f);
    EXPECT_EQ(copy->getParticleTypeToObserve(), Type::Technique);
    EXPECT_TRUE(copy->isObserveUntilEvent());
    EXPECT_EQ(copy->getObserverScale(), (Vec3{2, 2, 2}));
    ASSERT_EQ(copy->getEventHandlers().size(), 1u);
    NBEventHandler* handler = copy->getEventHandlers()[0];
    // The copy owns a separate handler. Sharing the source's would leave its parent pointing at
    // the wrong observer.
    EXPECT_NE(handler, known);
    EXPECT_EQ(handler->getName(), "first");
    EXPECT_EQ(handler->getEventHandlerType(), RecordingHandler::kType);
    EXPECT_EQ(handler->getParentObserver(), copy);
    EXPECT_EQ(handler->getEventHandlerScale(), (Vec3{2, 2, 2}));
}

TEST_F(NBObserverTest, ABehaviourCloneIsANewBehaviourWithTheSameAttributes) {
    NBParticleSystem3D* technique = makeTechnique();
    NBBehaviour* behaviour = NBBehaviour::create();
    // Adding the behaviour to the technique sets its particle system, which the clone is expected
    // to carry over too.
    technique->addBehaviourTemplate(behaviour);
    behaviour->setBehaviourType("Kind");
    behaviour->notifyRescaled({4, 4, 4});
    NBBehaviour* copy = behaviour->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, behaviour);
    EXPECT_EQ(copy->getBehaviourType(), "Kind");
    EXPECT_EQ(copy->getBehaviourScale(), (Vec3{4, 4, 4}));
    EXPECT_EQ(copy->getParticleSystem(), technique);
}

} // namespace
} // namespace tessel::test
