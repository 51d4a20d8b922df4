/*
 * Keeps one set of hooks for the process and the names already logged as missing, so repeated
 * misses log once.
 */
#include "level/RoundHooks.h"

#include <set>
#include <string>

#include "base/Log.h"

namespace {

RoundHooks s_hooks;
std::set<std::string> s_missing;

} // namespace

RoundHooks& RoundHookSet::hooks() {
    return s_hooks;
}

void RoundHookSet::set(RoundHooks hooks) {
    s_hooks = std::move(hooks);
    // A hook still empty in the new set is logged again.
    s_missing.clear();
}

void RoundHookSet::noteMissing(const char* name) {
    if (s_missing.insert(name).second) {
        tessel::log("round: nothing answers '%s' yet; the round goes on without it", name);
    }
}
