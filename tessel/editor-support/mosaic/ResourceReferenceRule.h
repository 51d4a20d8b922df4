// How a reader turns a file reference of a layout into what it loads: an existing image file, a sprite
// frame already in the cache, or nothing (the property then stays as it was). Readers never load the
// sheet a reference names: the layout's sheet list is loaded before its nodes.
#pragma once

#include <string>

namespace tessel {
class SpriteFrame;
}

namespace mosaic {

namespace lyt {
struct ResourceReference;
}

class ResourceReferenceRule {
public:
    enum class Kind { None, File, SpriteFrame };

    struct Resolved {
        Kind kind = Kind::None;
        std::string path;                     ///< the file or frame name when kind is not None
        tessel::SpriteFrame* frame = nullptr; ///< the cached frame (not retained) when kind is SpriteFrame
    };

    /// Type 0: the path when the file exists; type 1: the frame named by the path when it is cached;
    /// anything else, an absent reference or an empty path: None.
    static Resolved resolve(const lyt::ResourceReference* reference);
    /// Calls load(path, type) with type 0 for an existing file or 1 for a cached frame when the reference
    /// resolves; false, without a call, when it does not.
    template <class Load> static bool loadWith(const lyt::ResourceReference* reference, Load&& load) {
        const Resolved resolved = resolve(reference);
        if (resolved.kind == Kind::None) {
            return false;
        }
        load(resolved.path, resolved.kind == Kind::File ? 0 : 1);
        return true;
    }

    /// The resource type written for the editor's "Type" text: "Normal" and "Default" 0, "MarkedSubImage"
    /// 0 in simulator mode and 1 otherwise, any other text (or none) 1.
    static int resourceTypeFromXml(const char* type);
};

} // namespace mosaic
