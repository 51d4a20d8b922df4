#include "nimbus/reader/NimbusReaders.h"

#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "nimbus/reader/Particle3DReader.h"

namespace mosaic {

namespace {

// The name with its check, so that no particle node's table is read unverified.
const tessel::LytLoader::ReaderEntry kNimbusReaders[] = {
    {"Particle3DReader", &Particle3DReader::createInstance, &LytVerifier::verifyAs<lyt::Particle3DOptions>},
};

} // namespace

void registerNimbusReaders() {
    tessel::LytLoader::registerReaders(kNimbusReaders);
}

} // namespace mosaic
