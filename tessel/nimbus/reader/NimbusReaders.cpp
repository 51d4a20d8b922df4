// Registers the scripted-particle node reader with the object factory and its options check with the
// layout verifier during static initialisation. The Nimbus library is static: every program that links
// it is told to refer to the anchor below (see CMakeLists.txt), so that this file is linked in and the
// layout loader finds the reader by name.
#include "base/ObjectFactory.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "nimbus/reader/Particle3DReader.h"

extern "C" {
// Referred to by the Nimbus library's link interface; its value means nothing.
extern const int tessel_link_nimbus_readers;
const int tessel_link_nimbus_readers = 1;
}

namespace mosaic {

namespace {

[[maybe_unused]] const bool s_registered = [] {
    tessel::ObjectFactory::getInstance()->registerType(
        tessel::ObjectFactory::TypeEntry("Particle3DReader", &Particle3DReader::createInstance));
    LytVerifier::getInstance()->registerOptions("Particle3DReader",
                                                &LytVerifier::verifyAs<lyt::Particle3DOptions>);
    return true;
}();

} // namespace

} // namespace mosaic
