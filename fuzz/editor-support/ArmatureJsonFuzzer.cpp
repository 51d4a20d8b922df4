// Armature data in the JSON form from memory, each input in a fresh load context; everything the
// input registered is removed again, so nothing may leak and no input sees another's data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    mosaic::ArmatureLoadContext context;
    context.configFilePath = "fuzz/armature.ExportJson";
    context.baseFilePath = "fuzz/";
    const std::string content(reinterpret_cast<const char*>(bytes), size);
    mosaic::DataReaderHelper::getInstance()->addDataFromJsonContent(content, context);
    mosaic::ArmatureDataManager::getInstance()->removeArmatureFileInfo(context.configFilePath);
    return 0;
}
