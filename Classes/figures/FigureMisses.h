// The animated figures the run asked for and could not make: armatures whose data file is missing or
// does not load or lacks the armature, and movements an armature lacks. Each is logged the first time,
// kept for the run's audit, and not tried again. Main thread only.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ground/GameSingleton.h"

class FigureMisses : public GameSingleton<FigureMisses> {
public:
    /// Whether the armature of that data file is already known to be missing.
    bool isArmatureMissing(const std::string& path, const std::string& armature) const;
    /// Records a missing armature; true the first time, when the caller logs it.
    bool noteArmature(const std::string& path, const std::string& armature);
    /// Records a movement the armature lacks; true the first time, when the caller logs it.
    bool noteMovement(const std::string& armature, const std::string& movement);

    /// Every miss in the order first seen, as "path (armature)" or "armature: movement".
    const std::vector<std::string>& list() const { return _list; }

private:
    friend class GameSingleton<FigureMisses>;
    FigureMisses() = default;

    std::set<std::pair<std::string, std::string>> _armatures;
    std::set<std::pair<std::string, std::string>> _movements;
    std::vector<std::string> _list;
};
