// The little armatures of the main menu's buttons (the box button's chest, the first-gift pack, the
// tutorial ring): loaded from their data file and playing one movement looped.
#pragma once

#include <string>

namespace mosaic {
class Armature;
}

/// The armature `name` of the data file, playing `movement` looped; null (logged) when the file does not
/// load or lacks the armature.
mosaic::Armature* createMenuArmature(const std::string& file, const std::string& name,
                                     const std::string& movement);
