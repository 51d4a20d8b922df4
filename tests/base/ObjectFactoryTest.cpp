#include "base/ObjectFactory.h"

#include <gtest/gtest.h>

#include "base/Ref.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

class FactoryProbe : public Ref {
public:
    static FactoryProbe* create() {
        auto* probe = new FactoryProbe();
        probe->autorelease();
        return probe;
    }
    static Ref* createInstance() { return create(); }
};

class OtherProbe : public Ref {
public:
    static Ref* createInstance() { return (new OtherProbe())->autorelease(); }
};

Ref* createNothing() {
    return nullptr;
}

// Registered during static initialisation, before main and before any test touches the factory: the
// registry has to exist whatever order the initialisers run in.
const ObjectFactory::TypeEntry s_probeEntry("FactoryProbe", &FactoryProbe::createInstance);
const ObjectFactory::TypeEntry s_probeAgain("FactoryProbe", &OtherProbe::createInstance);
const ObjectFactory::TypeEntry s_functionEntry("FunctionProbe", ObjectFactory::InstanceFunc([] {
                                                   return OtherProbe::createInstance();
                                               }));

using ObjectFactoryTest = test::TesselTest;

TEST_F(ObjectFactoryTest, RegistersDuringStaticInitialisationAndCreatesAFreshObjectEachTime) {
    Ref* first = ObjectFactory::getInstance()->createObject("FactoryProbe");
    Ref* second = ObjectFactory::getInstance()->createObject("FactoryProbe");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(dynamic_cast<FactoryProbe*>(first), nullptr) << "the first registration of a name stays";
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_NE(dynamic_cast<OtherProbe*>(ObjectFactory::getInstance()->createObject("FunctionProbe")),
              nullptr);
    EXPECT_EQ(ObjectFactory::getInstance(), ObjectFactory::getInstance());
}

TEST_F(ObjectFactoryTest, UnknownNamesGiveNullAndStayRegistrable) {
    ObjectFactory* factory = ObjectFactory::getInstance();
    EXPECT_EQ(factory->createObject("LateProbe"), nullptr);
    EXPECT_EQ(factory->createObject("LateProbe"), nullptr);
    // Asking for a name must not leave an empty record that would shadow the real one.
    const ObjectFactory::TypeEntry late("LateProbe", &FactoryProbe::createInstance);
    EXPECT_NE(dynamic_cast<FactoryProbe*>(factory->createObject("LateProbe")), nullptr);
}

TEST_F(ObjectFactoryTest, TemporaryRecordsAndFailingCreatesChangeNothing) {
    ObjectFactory* factory = ObjectFactory::getInstance();
    {
        // A loader re-registering a known name with a temporary record: the first record stays in force.
        const ObjectFactory::TypeEntry temporary("FactoryProbe", &createNothing);
    }
    EXPECT_NE(dynamic_cast<FactoryProbe*>(factory->createObject("FactoryProbe")), nullptr);

    factory->registerType(ObjectFactory::TypeEntry()); // an empty record under the empty name
    EXPECT_EQ(factory->createObject(""), nullptr);
    const ObjectFactory::TypeEntry failing("FailingProbe", &createNothing);
    EXPECT_EQ(factory->createObject("FailingProbe"), nullptr);
}

} // namespace
} // namespace tessel
