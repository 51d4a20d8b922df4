/*
 * Resolves a layout's resource reference against existing files or the sprite frame cache, and
 * maps the editor's type text to the number that resolve switches on. A lookup that finds nothing
 * returns the untouched default result, whose kind is None.
 */
#include "editor-support/mosaic/ResourceReferenceRule.h"
#include "editor-support/mosaic/LayoutResourcePath.h"

#include <cstring>

#include "2d/SpriteFrameCache.h"
#include "editor-support/mosaic/FlatBuffersSerializer.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "platform/FileUtils.h"

namespace mosaic {

ResourceReferenceRule::Resolved ResourceReferenceRule::resolve(const lyt::ResourceReference* reference) {
    Resolved result;
    if (!reference || !reference->path() || reference->path()->size() == 0) {
        return result;
    }
    const std::string path = reference->path()->str();
    switch (reference->resourceType()) {
    case 0: {
        const std::string file = existingLayoutResource(reference, "file");
        if (!file.empty()) {
            result.kind = Kind::File;
            result.path = file;
        }
        break;
    }
    case 1:
        // A frame that isn't cached falls through to None, since nothing here loads a sheet. The
        // pointer is borrowed from the cache.
        if (tessel::SpriteFrame* frame =
                tessel::SpriteFrameCache::getInstance()->getSpriteFrameByName(path)) {
            result.kind = Kind::SpriteFrame;
            result.path = path;
            result.frame = frame;
        }
        break;
    default:
        break;
    }
    return result;
}

int ResourceReferenceRule::resourceTypeFromXml(const char* type) {
    if (type && (std::strcmp(type, "Normal") == 0 || std::strcmp(type, "Default") == 0)) {
        return 0;
    }
    if (type && std::strcmp(type, "MarkedSubImage") == 0) {
        // Type 0 makes resolve look for a file, type 1 for a cached frame, so the mode at writing
        // time fixes how the table is read later.
        return FlatBuffersSerializer::getInstance()->isSimulator ? 0 : 1;
    }
    return 1;
}

} // namespace mosaic
