/*
 * Ties each 3D reader's name to the function that returns its singleton and to the check for its
 * table type. The readers cast their options to that type without testing it, so the three parts
 * of an entry must agree.
 */
#include "3d/reader/Readers3D.h"

#include "3d/reader/GameNode3DReader.h"
#include "3d/reader/Light3DReader.h"
#include "3d/reader/Node3DReader.h"
#include "3d/reader/Sprite3DReader.h"
#include "3d/reader/UserCameraReader.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace mosaic {

namespace {

// Each name with its check, so that no 3D table is read unverified.
const tessel::LytLoader::ReaderEntry kReaders3D[] = {
    {"Node3DReader", &Node3DReader::createInstance, &LytVerifier::verifyAs<lyt::Node3DOption>},
    {"Sprite3DReader", &Sprite3DReader::createInstance, &LytVerifier::verifyAs<lyt::Sprite3DOptions>},
    {"UserCameraReader", &UserCameraReader::createInstance, &LytVerifier::verifyAs<lyt::UserCameraOptions>},
    {"Light3DReader", &Light3DReader::createInstance, &LytVerifier::verifyAs<lyt::Light3DOption>},
    {"GameNode3DReader", &GameNode3DReader::createInstance, &LytVerifier::verifyAs<lyt::GameNode3DOption>},
};

} // namespace

// Passes the whole array, so a reader added to kReaders3D needs no change here.
void registerReaders3D() {
    tessel::LytLoader::registerReaders(kReaders3D);
}

} // namespace mosaic
