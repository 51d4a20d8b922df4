// Armature data in the binary-tree form from memory, each input in a fresh load context; everything
// the input registered is removed again, so nothing may leak and no input sees another's data.
#include <cstddef>
#include <cstdint>

#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    mosaic::ArmatureLoadContext context;
    context.configFilePath = "fuzz/armature.lyt";
    context.baseFilePath = "fuzz/";
    mosaic::DataReaderHelper::getInstance()->addDataFromBinaryContent(bytes, size, context);
    mosaic::ArmatureDataManager::getInstance()->removeArmatureFileInfo(context.configFilePath);
    return 0;
}
