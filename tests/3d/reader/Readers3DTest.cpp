// The 3D readers as a linked program finds them: by name through the object factory, with the options
// check of each beside it. Nothing in this program names a reader class, so the engine's link interface
// alone must bring them in from the static library.
#include <gtest/gtest.h>

#include "base/ObjectFactory.h"
#include "base/Ref.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace tessel::test {
namespace {

TEST(Readers3D, TheLinkedProgramsFactoryMakesEachReaderOnceWithItsOptionsCheck) {
    for (const char* name :
         {"Node3DReader", "Sprite3DReader", "UserCameraReader", "Light3DReader", "GameNode3DReader"}) {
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
