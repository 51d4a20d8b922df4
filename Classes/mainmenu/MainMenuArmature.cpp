/*
 * Loads an armature data file, creates the named armature from it and starts its movement, with
 * null and a log line for either failure.
 */
#include "mainmenu/MainMenuArmature.h"

#include "base/Log.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"

mosaic::Armature* createMenuArmature(const std::string& file, const std::string& name,
                                     const std::string& movement) {
    if (!mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(file)) {
        tessel::log("main menu: armature file %s does not load", file.c_str());
        return nullptr;
    }
    // Creation comes after the file is registered, because the armature is looked up by name among
    // the loaded data.
    mosaic::Armature* armature = mosaic::Armature::create(name);
    if (!armature) {
        tessel::log("main menu: %s has no armature %s", file.c_str(), name.c_str());
        return nullptr;
    }
    armature->getAnimation()->play(movement, -1, 1);
    return armature;
}
