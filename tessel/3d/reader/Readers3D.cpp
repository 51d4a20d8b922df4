// Registers the 3D node readers with the object factory and their options checks with the layout
// verifier during static initialisation. The engine is a static library, whose linker keeps an object
// file only when something refers to it: every program that links the engine is told to refer to the
// anchor below (see CMakeLists.txt), so that this file, and through its table every reader, is linked
// in and the layout loader finds the readers by name.
#include "3d/reader/GameNode3DReader.h"
#include "3d/reader/Light3DReader.h"
#include "3d/reader/Node3DReader.h"
#include "3d/reader/Sprite3DReader.h"
#include "3d/reader/UserCameraReader.h"
#include "base/ObjectFactory.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/lyt_generated.h"

extern "C" {
// Referred to by the engine's link interface; its value means nothing.
extern const int tessel_link_3d_readers;
const int tessel_link_3d_readers = 3;
}

namespace mosaic {

namespace {

struct Reader3DEntry {
    const char* readerName;
    tessel::ObjectFactory::Instance create;
    LytVerifier::VerifyOptions verify;
};

const Reader3DEntry kReaders3D[] = {
    {"Node3DReader", &Node3DReader::createInstance, &LytVerifier::verifyAs<lyt::Node3DOption>},
    {"Sprite3DReader", &Sprite3DReader::createInstance, &LytVerifier::verifyAs<lyt::Sprite3DOptions>},
    {"UserCameraReader", &UserCameraReader::createInstance, &LytVerifier::verifyAs<lyt::UserCameraOptions>},
    {"Light3DReader", &Light3DReader::createInstance, &LytVerifier::verifyAs<lyt::Light3DOption>},
    {"GameNode3DReader", &GameNode3DReader::createInstance, &LytVerifier::verifyAs<lyt::GameNode3DOption>},
};

// Each name with its check, so that no 3D table is read unverified.
[[maybe_unused]] const bool s_registered = [] {
    for (const Reader3DEntry& entry : kReaders3D) {
        tessel::ObjectFactory::getInstance()->registerType(
            tessel::ObjectFactory::TypeEntry(entry.readerName, entry.create));
        LytVerifier::getInstance()->registerOptions(entry.readerName, entry.verify);
    }
    return true;
}();

} // namespace

} // namespace mosaic
