// The four type registries: one instance each, the engine's emitter types, null for every word without
// a type, and types added from outside, which copies of techniques and observers use.
#include <gtest/gtest.h>

#include <typeinfo>

#include "NimbusTestSupport.h"
#include "nimbus/emitters/NBCircleEmitter.h"
#include "nimbus/emitters/NBLineEmitter.h"
#include "nimbus/emitters/NBMeshSurfaceEmitter.h"
#include "nimbus/emitters/NBPointEmitter.h"
#include "nimbus/emitters/NBPositionEmitter.h"
#include "nimbus/emitters/NBSlaveEmitter.h"
#include "nimbus/emitters/NBSphereSurfaceEmitter.h"
#include "nimbus/emitters/TSNBBoxEmitter.h"

namespace tessel::test {
namespace {

// Adds nothing to the base fixture. The test types used below, such as TestPointEmitter, are
// already registered when a case starts, as no case adds them itself.
class NBTypeManagersTest : public NimbusTest {};

TEST_F(NBTypeManagersTest, GiveNullForEveryWordWithoutAType) {
    EXPECT_EQ(NBEmitterManager::Instance(), NBEmitterManager::Instance());
    for (const char* word :
         {"", "box", "point", "Vertex", "LinearForce", "onTime", "doExpire", "testpoint"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(NBEmitterManager::Instance()->createEmitter(word), nullptr);
        EXPECT_EQ(NBEmitterManager::Instance()->getTranslator(word), nullptr);
        // LinearForce is a real affector type, so only the other three registries must refuse it;
        // its affector is checked after the loop.
        if (std::string(word) != "LinearForce") {
            EXPECT_EQ(NBAffectorManager::Instance()->createAffector(word), nullptr);
        }
        EXPECT_EQ(NBObserverManager::Instance()->createObserver(word), nullptr);
        EXPECT_EQ(NBEventHandlerManager::Instance()->createEventHandler(word), nullptr);
    }
    EXPECT_NE(NBAffectorManager::Instance()->createAffector("LinearForce"), nullptr);
    // These two are emitter types. Each registry has its own words, so a word known to the
    // emitters means nothing to the other three.
    for (const char* word : {"Box", "Point"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(NBAffectorManager::Instance()->createAffector(word), nullptr);
        EXPECT_EQ(NBObserverManager::Instance()->createObserver(word), nullptr);
        EXPECT_EQ(NBEventHandlerManager::Instance()->createEventHandler(word), nullptr);
    }
}

TEST_F(NBTypeManagersTest, MakesTheEngineEmitterOfEachTypeWordWithItsTranslator) {
    struct Row {
        const char* word;
        // A reference, because std::type_info cannot be copied; what typeid returns lives until
        // the program ends, so the rows may keep it.
        const std::type_info& type;
    };
    const Row rows[] = {
        {"Box", typeid(TSNBBoxEmitter)},         {"Circle", typeid(NBCircleEmitter)},
        {"Line", typeid(NBLineEmitter)},         {"Point", typeid(NBPointEmitter)},
        {"Position", typeid(NBPositionEmitter)}, {"SphereSurface", typeid(NBSphereSurfaceEmitter)},
    };
    NBEmitterManager* manager = NBEmitterManager::Instance();
    NBScriptTranslator* previous = nullptr;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        NBEmitter* emitter = manager->createEmitter(row.word);
        ASSERT_NE(emitter, nullptr);
        // Compares the exact dynamic type, so an emitter of a derived class would not pass for the
        // one in the row.
        EXPECT_EQ(typeid(*emitter), row.type);
        NBScriptTranslator* translator = manager->getTranslator(row.word);
        EXPECT_NE(translator, nullptr);
        EXPECT_NE(translator, previous) << "each type has a translator of its own";
        // Asking twice gives the same translator: the manager keeps one for the word, while
        // createEmitter makes a new object at each call.
        EXPECT_EQ(manager->getTranslator(row.word), translator);
        previous = translator;
    }
}

TEST_F(NBTypeManagersTest, MakeANewComponentOfAnAddedTypeAtEachCall) {
    NBEmitter* first = NBEmitterManager::Instance()->createEmitter(TestPointEmitter::kType);
    NBEmitter* second = NBEmitterManager::Instance()->createEmitter(TestPointEmitter::kType);
    ASSERT_NE(first, nullptr);
    // Two calls give two objects, so that techniques using the same type word do not share an
    // emitter and its state.
    EXPECT_NE(first, second);
    EXPECT_NE(dynamic_cast<TestPointEmitter*>(first), nullptr);
    EXPECT_NE(NBAffectorManager::Instance()->createAffector(RecordingAffector::kType), nullptr);
    EXPECT_NE(NBObserverManager::Instance()->createObserver(RecordingObserver::kType), nullptr);
    EXPECT_NE(NBEventHandlerManager::Instance()->createEventHandler(RecordingHandler::kType), nullptr);

    // A word keeps its first type; a missing function is refused.
    EXPECT_FALSE(NBEmitterManager::Instance()->addEmitterType(TestPointEmitter::kType,
                                                              []() -> NBEmitter* { return nullptr; }));
    // The function refused above returns null, so getting an emitter here shows that the first
    // function is still the one in use.
    EXPECT_NE(NBEmitterManager::Instance()->createEmitter(TestPointEmitter::kType), nullptr);
    EXPECT_FALSE(NBAffectorManager::Instance()->addAffectorType("Another", nullptr));
    // The refused call leaves no entry behind: the word stays unknown and gives null like any
    // other, and no empty function is called.
    EXPECT_EQ(NBAffectorManager::Instance()->createAffector("Another"), nullptr);
}

} // namespace
} // namespace tessel::test
