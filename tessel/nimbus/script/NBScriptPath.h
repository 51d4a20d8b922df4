// The path of the script a syntax node came from, shared by all the nodes of that script.
#pragma once

#include <string>
#include <string_view>

namespace tessel {

/// A path kept once for the whole run however many nodes carry it, so that making a node copies a
/// pointer rather than the path. Empty by default.
class NBScriptPath {
public:
    NBScriptPath() = default;

    /// The run's one copy of `path`, made on its first use. Any thread.
    static NBScriptPath intern(std::string_view path);

    const std::string& str() const;
    operator const std::string&() const { return str(); }

    friend bool operator==(const NBScriptPath& a, std::string_view b) { return a.str() == b; }

private:
    explicit NBScriptPath(const std::string* path) : _path(path) {}

    const std::string* _path = nullptr;
};

} // namespace tessel
