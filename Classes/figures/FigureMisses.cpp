/*
 * Two sets decide whether a miss is new, and only a new one is appended to the shared ordered list
 * and passed on to ResourceMisses.
 */
#include "figures/FigureMisses.h"

#include "base/ResourceMisses.h"

bool FigureMisses::isArmatureMissing(const std::string& path, const std::string& armature) const {
    return _armatures.count({path, armature}) != 0;
}

bool FigureMisses::noteArmature(const std::string& path, const std::string& armature) {
    // The insert is both test and record, so a repeated pair returns before it reaches the list.
    if (!_armatures.insert({path, armature}).second) {
        return false;
    }
    _list.push_back(path + " (" + armature + ")");
    tessel::ResourceMisses::note(tessel::ResourceKind::Armature, _list.back());
    return true;
}

bool FigureMisses::noteMovement(const std::string& armature, const std::string& movement) {
    if (!_movements.insert({armature, movement}).second) {
        return false;
    }
    _list.push_back(armature + ": " + movement);
    tessel::ResourceMisses::note(tessel::ResourceKind::Movement, _list.back());
    return true;
}
