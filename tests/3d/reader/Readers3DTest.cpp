// The 3D readers as a program finds them once it has registered their table: by name through the object
// factory, with the options check of each beside it. Nothing in this program names a reader class, and
// before the registration no name resolves: the engine registers no 3D reader of its own accord.
#include <gtest/gtest.h>

#include "3d/reader/Readers3D.h"
#include "base/ObjectFactory.h"
#include "base/Ref.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace tessel::test {
namespace {

TEST(Readers3D, TheLinkedProgramsFactoryMakesEachReaderOnceWithItsOptionsCheck) {
    const char* const names[] = {"Node3DReader", "Sprite3DReader", "UserCameraReader", "Light3DReader",
                                 "GameNode3DReader"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ObjectFactory::getInstance()->createObject(name), nullptr) << "registered unasked";
        EXPECT_EQ(mosaic::LytVerifier::getInstance()->find(name), nullptr);
    }
    mosaic::registerReaders3D();
    mosaic::registerReaders3D();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Ref* first = ObjectFactory::getInstance()->createObject(name);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(dynamic_cast<mosaic::NodeReaderProtocol*>(first), nullptr);
        EXPECT_EQ(ObjectFactory::getInstance()->createObject(name), first) << "one instance per process";
        EXPECT_NE(mosaic::LytVerifier::getInstance()->find(name), nullptr);
    }
}

} // namespace
} // namespace tessel::test
