/*
 * Reads a finished layout file back and compares it with the description it was written from.
 * checkLayout first runs the schema verifier over the bytes, and only then does a Checker walk
 * file and description side by side: textures, node tree, then timelines. The walk ends at the
 * first difference, which is logged with the name of the source. Options tables need a second
 * verification, done node by node, because the schema does not know their real type.
 */
#include "LayoutCheck.h"

#include <cstdio>

#include <flatbuffers/flatbuffers.h>

#include "base/Log.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace bundletool {

namespace fb = mosaic::lyt;

namespace {

// Makes an absent string equal to an empty one, so a string field left out of the file matches an
// empty one in the description.
std::string str(const flatbuffers::String* s) {
    return s == nullptr ? std::string() : s->str();
}

// Keeps its own verifier over the same bytes for the options tables. It does not copy the bytes,
// so they must outlive it.
class Checker {
public:
    Checker(const uint8_t* data, size_t size, std::string source)
        : _verifier(data, size), _source(std::move(source)) {}

    bool check(const fb::LayoutFile* file, const LayoutSpec& spec) {
        // Sizes are compared before any element, here and in the loops below, so that one index is
        // valid in both lists.
        if (file->textures() == nullptr || file->textures()->size() != spec.textures.size()) {
            return fail("file", "texture list differs from the sheets the references use");
        }
        for (flatbuffers::uoffset_t i = 0; i < file->textures()->size(); ++i) {
            if (file->textures()->Get(i)->str() != spec.textures[i]) {
                return fail("file", "texture " + std::to_string(i) + " differs");
            }
        }
        // node() has already logged its own difference, so only a missing tree is reported here.
        if (file->nodeTree() == nullptr || !node(file->nodeTree(), spec.root)) {
            return file->nodeTree() == nullptr ? fail("file", "no node tree") : false;
        }
        const fb::TimelineAction* action = file->action();
        // Null tests come first in each pair, as a field left out of the file reads as null. Speed
        // is compared exactly, without a tolerance. Of the clips only the number is compared.
        if (action == nullptr || action->speed() != spec.speed || action->duration() != spec.duration ||
            action->timelines() == nullptr || action->timelines()->size() != spec.tracks.size() ||
            file->animationList() == nullptr || file->animationList()->size() != spec.clips.size()) {
            return fail("timeline", "action, speed, duration, tracks or clips differ");
        }
        // Tracks are matched by position, so the file must keep the order of the description.
        for (flatbuffers::uoffset_t i = 0; i < action->timelines()->size(); ++i) {
            const fb::PropertyTimeline* t = action->timelines()->Get(i);
            const TrackSpec& expected = spec.tracks[i];
            const std::string item = "timeline track '" + expected.nodePath + "' " + expected.property;
            if (str(t->property()) != expected.property || t->actionTag() != expected.actionTag ||
                t->frames() == nullptr || t->frames()->size() != expected.frames.size()) {
                return fail(item, "property, action tag or frame count differs");
            }
            for (flatbuffers::uoffset_t k = 0; k < t->frames()->size(); ++k) {
                // Compares where each key frame sits, not the value it holds.
                if (frameIndex(t->frames()->Get(k)) != expected.frames[k].index) {
                    return fail(item, "key frame " + std::to_string(k) + " is missing or at another index");
                }
            }
        }
        return true;
    }

private:
    // Returns false so that a check can log and give up in one statement.
    bool fail(const std::string& item, const std::string& what) const {
        tessel::log("bundletool: %s: self-check: %s: %s", _source.c_str(), item.c_str(), what.c_str());
        return false;
    }

    // An entry has a separate field for each kind of frame; the first one that is set gives the
    // index. With none set the result is -1, which differs from any real index, so the caller
    // reports the key frame as missing.
    static int frameIndex(const fb::KeyFrameEntry* e) {
        if (e->pointFrame())
            return e->pointFrame()->frameIndex();
        if (e->pairFrame())
            return e->pairFrame()->frameIndex();
        if (e->colorFrame())
            return e->colorFrame()->frameIndex();
        if (e->textureFrame())
            return e->textureFrame()->frameIndex();
        if (e->eventFrame())
            return e->eventFrame()->frameIndex();
        if (e->intFrame())
            return e->intFrame()->frameIndex();
        if (e->boolFrame())
            return e->boolFrame()->frameIndex();
        if (e->blendFrame())
            return e->blendFrame()->frameIndex();
        return -1;
    }

    // The options table as the table of its class, verified; null when it does not verify.
    template <class T> const T* typed(const fb::OptionsData* data) {
        // The schema declares every options table as OptionsData, though the writer stores the
        // table of the node's class. The cast alone proves nothing, so no field may be read until
        // Verify has checked the offsets against the buffer. Verify changes the verifier's state,
        // which is why this method and its callers are not const.
        const T* t = reinterpret_cast<const T*>(data);
        return t != nullptr && t->Verify(_verifier) ? t : nullptr;
    }

    // A missing reference counts as a difference even when the description's path is empty, so the
    // writer has to store one for each class that is checked with it.
    bool sameRef(const fb::ResourceReference* r, const ImageRef& expected) const {
        return r != nullptr && str(r->path()) == expected.path && str(r->plist()) == expected.plist &&
               r->resourceType() == expected.resourceType;
    }

    // Compares the options that all node classes share. Numbers must match exactly.
    bool common(const fb::NodeOptions* o, const NodeSpec& n, const std::string& item) const {
        if (o == nullptr) {
            return fail(item, "no common options");
        }
        // Opacity is stored twice, as `alpha` and as the alpha of `color`, and both must equal the
        // one value in the description.
        const bool same =
            str(o->name()) == n.name && o->actionTag() == n.actionTag && o->visible() == n.visible &&
            o->alpha() == n.alpha && o->tag() == n.tag && o->zOrder() == n.zOrder &&
            o->position()->x() == n.x && o->position()->y() == n.y && o->size()->x() == n.width &&
            o->size()->y() == n.height && o->scale()->x() == n.scaleX && o->scale()->y() == n.scaleY &&
            o->anchorPoint()->x() == n.anchorX && o->anchorPoint()->y() == n.anchorY &&
            o->color()->a() == n.alpha && o->color()->r() == n.color.r && o->color()->g() == n.color.g &&
            o->color()->b() == n.color.b && o->touchEnabled() == n.touchEnabled;
        return same ? true : fail(item, "common options differ");
    }

    // Picks the table type by class name, then compares the shared options and those of the class.
    // Each branch tests `o` first, so a table that does not verify ends the comparison before a
    // field is read.
    bool options(const fb::OptionsData* data, const NodeSpec& n, const std::string& item) {
        const std::string& c = n.className;
        bool ok = false;
        // For a plain node the table is the shared options itself; a sprite nests them as
        // nodeOptions and the widgets as widgetOptions.
        if (c == "Node") {
            const auto* o = typed<fb::NodeOptions>(data);
            ok = o && common(o, n, item);
        } else if (c == "Sprite") {
            const auto* o = typed<fb::SpriteOptions>(data);
            ok = o && common(o->nodeOptions(), n, item) && sameRef(o->fileData(), n.image);
        } else if (c == "Button") {
            const auto* o = typed<fb::ButtonOptions>(data);
            ok = o && common(o->widgetOptions(), n, item) && sameRef(o->normalData(), n.image) &&
                 o->fontSize() == n.fontSize && str(o->text()) == n.text && o->scale9Enable() == n.scale9;
        } else if (c == "ImageView") {
            const auto* o = typed<fb::ImageViewOptions>(data);
            ok = o && common(o->widgetOptions(), n, item) && sameRef(o->fileNameData(), n.image) &&
                 o->scale9Enable() == n.scale9 && o->scale9Size() && o->scale9Size()->x() == n.scale9Width;
        } else if (c == "Text") {
            const auto* o = typed<fb::TextOptions>(data);
            ok = o && common(o->widgetOptions(), n, item) && o->fontSize() == n.fontSize &&
                 str(o->text()) == n.text && str(o->fontName()) == n.font;
        } else if (c == "TextAtlas") {
            const auto* o = typed<fb::TextAtlasOptions>(data);
            ok = o && common(o->widgetOptions(), n, item) && sameRef(o->charMapFileData(), n.image) &&
                 o->itemWidth() == n.itemWidth && o->itemHeight() == n.itemHeight &&
                 str(o->startCharMap()) == n.startChar;
        } else if (c == "TextField") {
            const auto* o = typed<fb::TextFieldOptions>(data);
            ok = o && common(o->widgetOptions(), n, item) && o->fontSize() == n.fontSize;
        } else if (c == "LoadingBar") {
            const auto* o = typed<fb::LoadingBarOptions>(data);
            ok = o && common(o->widgetOptions(), n, item) && sameRef(o->textureData(), n.image) &&
                 o->percent() == n.percent && o->direction() == n.barDirection;
        } else if (c == "ScrollView") {
            // The inner size is an optional part of the table, so its pointer is tested before its
            // numbers are read.
            const auto* o = typed<fb::ScrollViewOptions>(data);
            ok = o && common(o->widgetOptions(), n, item) && o->direction() == n.scrollDirection &&
                 o->innerSize() && o->innerSize()->x() == n.innerWidth &&
                 o->innerSize()->y() == n.innerHeight;
        } else if (c == "ListView") {
            const auto* o = typed<fb::ListViewOptions>(data);
            ok = o && common(o->widgetOptions(), n, item) && str(o->directionType()) == n.directionType &&
                 str(o->horizontalType()) == n.horizontalType && str(o->verticalType()) == n.verticalType &&
                 o->innerSize() && o->innerSize()->x() == n.innerWidth;
        } else if (c == "PageView") {
            const auto* o = typed<fb::PageViewOptions>(data);
            ok = o && common(o->widgetOptions(), n, item);
        } else {
            // Any class name not listed above is read as a layout. A new class with a table of its
            // own needs its own branch, or it would be verified against the wrong type.
            const auto* o = typed<fb::LayoutOptions>(data);
            ok = o && common(o->widgetOptions(), n, item) && sameRef(o->backGroundImageData(), n.image);
        }
        return ok ? true
                  : fail(item, "options do not verify as " + c + " options or differ from the description");
    }

    // Checks a node before its children and recurses in order, so the first difference logged is
    // the one nearest the start of the tree.
    bool node(const fb::NodeTree* t, const NodeSpec& n) {
        // Falls back to the name where the path is empty, so the log line still identifies the
        // node.
        const std::string item = "node '" + (n.path.empty() ? n.name : n.path) + "'";
        if (str(t->classname()) != n.className || str(t->customClassName()) != n.customClassName) {
            return fail(item, "class differs");
        }
        if (t->options() == nullptr || t->options()->data() == nullptr) {
            return fail(item, "no options");
        }
        if (!options(t->options()->data(), n, item)) {
            return false;
        }
        // A null list is a difference even for a node without children: the writer must store an
        // empty list for a leaf.
        if (t->children() == nullptr || t->children()->size() != n.children.size()) {
            return fail(item, "child count differs");
        }
        for (flatbuffers::uoffset_t i = 0; i < t->children()->size(); ++i) {
            if (!node(t->children()->Get(i), n.children[i])) {
                return false;
            }
        }
        return true;
    }

    // Used only by typed(), for the options tables.
    flatbuffers::Verifier _verifier;
    std::string _source;
};

} // namespace

bool checkLayout(const std::vector<uint8_t>& bytes, const LayoutSpec& spec, const std::string& source) {
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    // Has to pass before GetRoot's accessors are used below, since they follow offsets without
    // checking them. The null argument means that no file identifier is expected.
    if (!verifier.VerifyBuffer<fb::LayoutFile>(nullptr)) {
        tessel::log("bundletool: %s: self-check: the file does not pass the layout verifier", source.c_str());
        return false;
    }
    Checker checker(bytes.data(), bytes.size(), source);
    return checker.check(flatbuffers::GetRoot<fb::LayoutFile>(bytes.data()), spec);
}

} // namespace bundletool
