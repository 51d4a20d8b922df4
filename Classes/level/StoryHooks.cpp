/*
 * Holds the process's story hooks and remembers which empty ones were already logged.
 */
#include "level/StoryHooks.h"

#include <set>
#include <string>

#include "base/Log.h"

namespace {

StoryHooks s_hooks;
std::set<std::string> s_missing;

} // namespace

StoryHooks& StoryHookSet::hooks() {
    return s_hooks;
}

void StoryHookSet::set(StoryHooks hooks) {
    s_hooks = std::move(hooks);
    // The record belongs to the old set; a hook still empty is reported once more.
    s_missing.clear();
}

void StoryHookSet::noteMissing(const char* name) {
    if (s_missing.insert(name).second) {
        tessel::log("story: nothing answers '%s' yet; going on without it", name);
    }
}
