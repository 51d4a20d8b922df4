/*
 * Keeps the process-wide fight hooks and the names already logged as missing; installing new hooks
 * clears those names, so a hook still empty is logged again.
 */
#include "fight/FightHooks.h"

#include <set>
#include <string>

#include "base/Log.h"

namespace {

FightHooks s_hooks;
std::set<std::string> s_missing;

} // namespace

FightHooks& FightHookSet::hooks() {
    return s_hooks;
}

void FightHookSet::set(FightHooks hooks) {
    s_hooks = std::move(hooks);
    s_missing.clear();
}

void FightHookSet::noteMissing(const char* name) {
    if (s_missing.insert(name).second) {
        tessel::log("fight: nothing answers '%s' yet; the fight goes on without it", name);
    }
}
