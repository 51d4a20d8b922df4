#include "nimbus/script/NBScriptPath.h"

#include <mutex>
#include <set>

namespace tessel {

namespace {

const std::string s_empty;

} // namespace

NBScriptPath NBScriptPath::intern(std::string_view path) {
    // A handful of script files per run: the paths are kept until exit, so a node never outlives its path.
    static std::mutex s_mutex;
    static std::set<std::string, std::less<>> s_paths;
    std::lock_guard<std::mutex> lock(s_mutex);
    auto found = s_paths.find(path);
    if (found == s_paths.end()) {
        found = s_paths.emplace(path).first;
    }
    return NBScriptPath(&*found);
}

const std::string& NBScriptPath::str() const {
    return _path ? *_path : s_empty;
}

} // namespace tessel
