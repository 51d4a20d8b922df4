// The four type registries: one instance each, no engine type yet (every word gives null), and types
// added from outside, which copies of techniques and observers use.
#include <gtest/gtest.h>

#include "NimbusTestSupport.h"

namespace tessel::test {
namespace {

class NBTypeManagersTest : public NimbusTest {};

TEST_F(NBTypeManagersTest, GiveNullForEveryWordWithoutAType) {
    EXPECT_EQ(NBEmitterManager::Instance(), NBEmitterManager::Instance());
    for (const char* word :
         {"", "Box", "Point", "Vertex", "LinearForce", "OnTime", "DoExpire", "testpoint"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(NBEmitterManager::Instance()->createEmitter(word), nullptr);
        EXPECT_EQ(NBAffectorManager::Instance()->createAffector(word), nullptr);
        EXPECT_EQ(NBObserverManager::Instance()->createObserver(word), nullptr);
        EXPECT_EQ(NBEventHandlerManager::Instance()->createEventHandler(word), nullptr);
    }
}

TEST_F(NBTypeManagersTest, MakeANewComponentOfAnAddedTypeAtEachCall) {
    NBEmitter* first = NBEmitterManager::Instance()->createEmitter(TestPointEmitter::kType);
    NBEmitter* second = NBEmitterManager::Instance()->createEmitter(TestPointEmitter::kType);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(dynamic_cast<TestPointEmitter*>(first), nullptr);
    EXPECT_NE(NBAffectorManager::Instance()->createAffector(RecordingAffector::kType), nullptr);
    EXPECT_NE(NBObserverManager::Instance()->createObserver(RecordingObserver::kType), nullptr);
    EXPECT_NE(NBEventHandlerManager::Instance()->createEventHandler(RecordingHandler::kType), nullptr);

    // A word keeps its first type; a missing function is refused.
    EXPECT_FALSE(NBEmitterManager::Instance()->addEmitterType(TestPointEmitter::kType,
                                                              []() -> NBEmitter* { return nullptr; }));
    EXPECT_NE(NBEmitterManager::Instance()->createEmitter(TestPointEmitter::kType), nullptr);
    EXPECT_FALSE(NBAffectorManager::Instance()->addAffectorType("Another", nullptr));
    EXPECT_EQ(NBAffectorManager::Instance()->createAffector("Another"), nullptr);
}

} // namespace
} // namespace tessel::test
