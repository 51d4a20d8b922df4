/*
 * Serialises a LayoutSpec into a FlatBuffers buffer, working from the leaves up because a table
 * can point only at objects that are already finished. One builder is shared by every step:
 * textures go in first, then the node tree, the timelines and the clips, and the root table ties
 * their offsets together. A node's options table gets its schema type from the class name, and a
 * key frame lands in the entry slot that matches its track's property name. The finished bytes are
 * copied out, so they outlive the builder.
 */
#include "LayoutWriter.h"

#include <flatbuffers/flatbuffers.h>

#include "editor-support/mosaic/lyt_generated.h"

namespace bundletool {

namespace fb = mosaic::lyt;

namespace {

// The methods append to the shared builder and hand back offsets. FlatBuffers cannot nest objects,
// so strings, vectors and child tables must be complete before a table builder is opened, and none
// may be created until its Finish. Keep that order when adding a field.
class Writer {
public:
    // This affects scalars alone. A null offset is still left out of a table, which easing() and
    // frame() rely on.
    Writer() { _fbb.ForceDefaults(true); }

    std::vector<uint8_t> write(const LayoutSpec& spec) {
        std::vector<flatbuffers::Offset<flatbuffers::String>> textures;
        for (const std::string& t : spec.textures) {
            textures.push_back(_fbb.CreateString(t));
        }
        // An empty texture list still gives a present vector of length zero.
        const auto texturesOffset = _fbb.CreateVector(textures);
        const auto tree = node(spec.root);
        const auto action = timeline(spec);
        std::vector<flatbuffers::Offset<fb::AnimationClipEntry>> clips;
        for (const ClipSpec& c : spec.clips) {
            // The name is created as an argument, so it is complete before the entry's table is
            // opened.
            clips.push_back(
                fb::CreateAnimationClipEntry(_fbb, _fbb.CreateString(c.name), c.startIndex, c.endIndex));
        }
        const auto clipsOffset = _fbb.CreateVector(clips);
        // The four offsets exist by now; from here to Finish nothing but fields may be added.
        fb::LayoutFileBuilder file(_fbb);
        file.add_textures(texturesOffset);
        file.add_nodeTree(tree);
        file.add_action(action);
        file.add_animationList(clipsOffset);
        _fbb.Finish(file.Finish());
        // The builder fills its memory from the end downwards, so the data begins at
        // GetBufferPointer rather than at the start of the allocation. That memory belongs to
        // _fbb, hence the copy.
        return std::vector<uint8_t>(_fbb.GetBufferPointer(), _fbb.GetBufferPointer() + _fbb.GetSize());
    }

private:
    // ColorBytes takes alpha first: red 10, green 20, blue 30 with the default alpha is stored as
    // 255, 10, 20, 30.
    static fb::ColorBytes colorBytes(const Rgb& c, uint8_t a = 255) {
        return fb::ColorBytes(a, c.r, c.g, c.b);
    }

    // An ImageRef with empty strings still yields a reference table. C++ leaves the order of the
    // two CreateString arguments open, so their place in the buffer may differ between compilers
    // while the offsets stay right.
    flatbuffers::Offset<fb::ResourceReference> reference(const ImageRef& r) {
        return fb::CreateResourceReference(_fbb, _fbb.CreateString(r.path), _fbb.CreateString(r.plist),
                                           r.resourceType);
    }

    // Builds the part common to all node classes; options() calls it directly or through panel(),
    // once for a node. The empty strings are stored so that their fields are present rather than
    // null.
    flatbuffers::Offset<fb::NodeOptions> nodeOptions(const NodeSpec& n) {
        const auto name = _fbb.CreateString(n.name);
        const auto frameEvent = _fbb.CreateString("");
        const auto userData = _fbb.CreateString(n.userData);
        const auto callBackType = _fbb.CreateString("");
        const auto callBackName = _fbb.CreateString("");
        const fb::FloatPair skew(n.skewX, n.skewY), position(n.x, n.y), scale(n.scaleX, n.scaleY),
            anchor(n.anchorX, n.anchorY), size(n.width, n.height);
        // Alpha is stored twice, inside this colour and again in the alpha field, and both come
        // from n.alpha.
        const fb::ColorBytes color = colorBytes(n.color, n.alpha);
        // The structs above are passed by pointer but copied inline into the table as they are
        // added, so locals are enough.
        fb::NodeOptionsBuilder b(_fbb);
        b.add_name(name);
        b.add_actionTag(n.actionTag);
        b.add_rotationSkew(&skew);
        b.add_zOrder(n.zOrder);
        b.add_visible(n.visible);
        b.add_alpha(n.alpha);
        b.add_tag(n.tag);
        b.add_position(&position);
        b.add_scale(&scale);
        b.add_anchorPoint(&anchor);
        b.add_color(&color);
        b.add_size(&size);
        b.add_flipX(n.flipX);
        b.add_flipY(n.flipY);
        b.add_ignoreSize(false);
        b.add_touchEnabled(n.touchEnabled);
        b.add_frameEvent(frameEvent);
        b.add_userData(userData);
        b.add_callBackType(callBackType);
        b.add_callBackName(callBackName);
        return b.Finish();
    }

    // The panel fields shared by Layout, ScrollView, ListView and PageView, written into builder B.
    struct Panel {
        // The two offsets must come from the same builder as B and be finished before B is opened.
        // The structs are held by value, so addPanel can pass their addresses.
        flatbuffers::Offset<fb::NodeOptions> widget;
        flatbuffers::Offset<fb::ResourceReference> background;
        fb::ColorBytes bgColor, bgStart, bgEnd;
        fb::FloatPair vector, scale9Size;
        fb::CapInsets insets;
    };

    // Creates tables, so it has to run before the panel's own builder is opened. Initialisers in
    // braces run left to right, which fixes the order of the node options and the background in
    // the buffer.
    Panel panel(const NodeSpec& n) {
        return Panel{nodeOptions(n),
                     reference(n.image),
                     colorBytes(n.bgColor),
                     colorBytes(Rgb{}),
                     colorBytes(n.bgColor),
                     fb::FloatPair(0, -0.5f),
                     fb::FloatPair(n.scale9Width, n.scale9Height),
                     fb::CapInsets(n.capInsets[0], n.capInsets[1], n.capInsets[2], n.capInsets[3])};
    }

    // The generated builders share no base class, only equal method names, so this is a template.
    // It adds nothing but finished offsets, scalars and structs and can therefore run while b is
    // open.
    template <class B> void addPanel(B& b, const NodeSpec& n, const Panel& p) {
        b.add_widgetOptions(p.widget);
        b.add_backGroundImageData(p.background);
        b.add_clipAble(n.clip);
        b.add_bgColor(&p.bgColor);
        b.add_bgStartColor(&p.bgStart);
        b.add_bgEndColor(&p.bgEnd);
        b.add_colorType(n.colorType);
        b.add_bgColorOpacity(n.bgOpacity);
        b.add_colorVector(&p.vector);
        b.add_capInsets(&p.insets);
        b.add_scale9Size(&p.scale9Size);
        b.add_backGroundScale9Enable(n.scale9);
    }

    // Picks the table type by class name and returns an untyped offset. The caller must store the
    // same class name beside it, since the offset alone no longer tells which table it points at.
    flatbuffers::Offset<void> options(const NodeSpec& n) {
        const std::string& c = n.className;
        const fb::CapInsets insets(n.capInsets[0], n.capInsets[1], n.capInsets[2], n.capInsets[3]);
        const fb::FloatPair scale9Size(n.scale9Width, n.scale9Height);
        const fb::ColorBytes black(255, 0, 0, 0);
        if (c == "Node") {
            return nodeOptions(n).Union();
        }
        if (c == "Sprite") {
            const auto common = nodeOptions(n);
            const auto file = reference(n.image);
            const fb::BlendPair blend(1, 771);
            return fb::CreateSpriteOptions(_fbb, common, file, &blend).Union();
        }
        if (c == "Button") {
            const auto widget = nodeOptions(n);
            const auto normal = reference(n.image);
            const auto pressed = reference(n.pressed);
            const auto disabled = reference(n.disabled);
            // The font path goes in twice, as a resource reference with no plist and type 0, and
            // as the plain fontName string. Text and TextField do the same.
            const auto font = reference(ImageRef{n.font, "", 0});
            const auto text = _fbb.CreateString(n.text);
            const auto fontName = _fbb.CreateString(n.font);
            const fb::ColorBytes textColor = colorBytes(n.textColor);
            return fb::CreateButtonOptions(_fbb, widget, normal, pressed, disabled, font, text, fontName,
                                           n.fontSize, &textColor, &insets, &scale9Size, n.scale9, true,
                                           false, &black, 1, false, &black, 2.0f, -2.0f, 0)
                .Union();
        }
        if (c == "ImageView") {
            const auto widget = nodeOptions(n);
            const auto file = reference(n.image);
            return fb::CreateImageViewOptions(_fbb, widget, file, &insets, &scale9Size, n.scale9).Union();
        }
        if (c == "Text") {
            const auto widget = nodeOptions(n);
            const auto font = reference(ImageRef{n.font, "", 0});
            const auto fontName = _fbb.CreateString(n.font);
            const auto text = _fbb.CreateString(n.text);
            // One positive dimension is enough: a 200 by 0 area gives true, 0 by 0 gives false.
            const bool customSize = n.areaWidth > 0 || n.areaHeight > 0;
            return fb::CreateTextOptions(_fbb, widget, font, fontName, n.fontSize, text, n.areaWidth,
                                         n.areaHeight, n.hAlignment, n.vAlignment, false, customSize, false,
                                         &black, 1, false, &black, 2.0f, -2.0f, 0)
                .Union();
        }
        if (c == "TextAtlas") {
            const auto widget = nodeOptions(n);
            const auto charMap = reference(n.image);
            const auto text = _fbb.CreateString(n.text);
            const auto start = _fbb.CreateString(n.startChar);
            return fb::CreateTextAtlasOptions(_fbb, widget, charMap, text, start, n.itemWidth, n.itemHeight)
                .Union();
        }
        if (c == "TextField") {
            const auto widget = nodeOptions(n);
            const auto font = reference(ImageRef{n.font, "", 0});
            const auto fontName = _fbb.CreateString(n.font);
            const auto text = _fbb.CreateString(n.text);
            const auto placeHolder = _fbb.CreateString(n.placeHolder);
            const auto passwordStyle = _fbb.CreateString("*");
            // The limit is switched on by its own flag: a maxLength of 12 is stored as true and
            // 12, a maxLength of 0 as false and 0.
            return fb::CreateTextFieldOptions(_fbb, widget, font, fontName, n.fontSize, text, placeHolder,
                                              false, passwordStyle, n.maxLength > 0, n.maxLength, 0, 0, false)
                .Union();
        }
        if (c == "LoadingBar") {
            const auto widget = nodeOptions(n);
            const auto texture = reference(n.image);
            return fb::CreateLoadingBarOptions(_fbb, widget, texture, n.percent, n.barDirection).Union();
        }
        // Reached by the panel classes and by names not matched above. The earlier branches have
        // returned, so the common node options are not written a second time.
        const Panel p = panel(n);
        const fb::FloatPair inner(n.innerWidth, n.innerHeight);
        if (c == "ScrollView") {
            fb::ScrollViewOptionsBuilder b(_fbb);
            addPanel(b, n, p);
            b.add_innerSize(&inner);
            b.add_direction(n.scrollDirection);
            b.add_bounceEnable(n.bounce);
            return b.Finish().Union();
        }
        if (c == "ListView") {
            // These strings must precede the builder, as they could not be created while it is
            // open.
            const auto directionType = _fbb.CreateString(n.directionType);
            const auto horizontalType = _fbb.CreateString(n.horizontalType);
            const auto verticalType = _fbb.CreateString(n.verticalType);
            fb::ListViewOptionsBuilder b(_fbb);
            addPanel(b, n, p);
            b.add_innerSize(&inner);
            // A constant here; n.scrollDirection is used for ScrollView alone.
            b.add_direction(0);
            b.add_bounceEnable(n.bounce);
            b.add_itemMargin(n.itemMargin);
            b.add_directionType(directionType);
            b.add_horizontalType(horizontalType);
            b.add_verticalType(verticalType);
            return b.Finish().Union();
        }
        if (c == "PageView") {
            fb::PageViewOptionsBuilder b(_fbb);
            addPanel(b, n, p);
            return b.Finish().Union();
        }
        // The fallback as well as the Layout case: a class name without a branch gets Layout
        // options, while node() still stores the name as given.
        fb::LayoutOptionsBuilder b(_fbb);
        addPanel(b, n, p);
        return b.Finish().Union();
    }

    // Recurses depth first, so the children are finished before their parent and keep their order.
    // A leaf gets an empty children vector, not a missing one.
    flatbuffers::Offset<fb::NodeTree> node(const NodeSpec& n) {
        std::vector<flatbuffers::Offset<fb::NodeTree>> children;
        for (const NodeSpec& child : n.children) {
            children.push_back(node(child));
        }
        const auto childrenOffset = _fbb.CreateVector(children);
        // The options table is typed by the class name; the schema's placeholder stands for it.
        const auto data = flatbuffers::Offset<fb::OptionsData>(options(n).o);
        // The options sit behind a small wrapper table, so a reader goes from the node to the
        // wrapper and from there to the class's table.
        const auto wrapped = fb::CreateOptions(_fbb, data);
        return fb::CreateNodeTree(_fbb, _fbb.CreateString(n.className), childrenOffset, wrapped,
                                  _fbb.CreateString(n.customClassName));
    }

    // Returns a null offset when there is no easing, and the key frame's create function then
    // leaves the field out. With hasEasing set but no points, the curve is present with an empty
    // point vector.
    flatbuffers::Offset<fb::EasingCurve> easing(const KeyFrameSpec& f) {
        if (!f.hasEasing) {
            return 0;
        }
        std::vector<fb::FloatPair> points;
        for (const auto& p : f.easingPoints) {
            points.emplace_back(p[0], p[1]);
        }
        // Structs are stored inline in the vector, unlike tables, which are stored as offsets.
        return fb::CreateEasingCurve(_fbb, f.easingType, _fbb.CreateVectorOfStructs(points));
    }

    // An entry has one slot for each kind of key frame, and the argument position selects it: the
    // zeros are null offsets that leave the other slots absent. FileData, for instance, has three
    // zeros before k and fills the fourth slot.
    flatbuffers::Offset<fb::KeyFrameEntry> frame(const std::string& property, const KeyFrameSpec& f) {
        // Made first because the curve is a table of its own and cannot be created inside the key
        // frame.
        const auto ease = easing(f);
        if (property == "Position") {
            const fb::FloatPair v(f.x, f.y);
            const auto k = fb::CreatePointKeyFrame(_fbb, f.index, f.tween, &v, ease);
            return fb::CreateKeyFrameEntry(_fbb, k);
        }
        if (property == "Scale" || property == "RotationSkew" || property == "AnchorPoint") {
            const fb::FloatPair v(f.x, f.y);
            const auto k = fb::CreatePairKeyFrame(_fbb, f.index, f.tween, &v, ease);
            return fb::CreateKeyFrameEntry(_fbb, 0, k);
        }
        if (property == "CColor") {
            // Alpha is fixed at 255 in colour frames; changes of opacity travel in the separate
            // Alpha track.
            const fb::ColorARGB v(255, f.color.r, f.color.g, f.color.b);
            const auto k = fb::CreateColorKeyFrame(_fbb, f.index, f.tween, &v, ease);
            return fb::CreateKeyFrameEntry(_fbb, 0, 0, k);
        }
        if (property == "FileData") {
            const auto file = reference(f.image);
            const auto k = fb::CreateTextureKeyFrame(_fbb, f.index, f.tween, file, ease);
            return fb::CreateKeyFrameEntry(_fbb, 0, 0, 0, k);
        }
        if (property == "FrameEvent") {
            const auto k = fb::CreateEventKeyFrame(_fbb, f.index, f.tween, _fbb.CreateString(f.text), ease);
            return fb::CreateKeyFrameEntry(_fbb, 0, 0, 0, 0, k);
        }
        if (property == "Alpha" || property == "ZOrder") {
            const auto k = fb::CreateIntKeyFrame(_fbb, f.index, f.tween, f.intValue, ease);
            return fb::CreateKeyFrameEntry(_fbb, 0, 0, 0, 0, 0, k);
        }
        if (property == "VisibleForFrame") {
            const auto k = fb::CreateBoolKeyFrame(_fbb, f.index, f.tween, f.boolValue, ease);
            return fb::CreateKeyFrameEntry(_fbb, 0, 0, 0, 0, 0, 0, k);
        }
        // Any property not matched above ends here and is read as a blend pair. The floats are cut
        // towards zero, so 1.0 and 771.0 become 1 and 771. Its slot is the ninth; the eighth is
        // not used by this writer.
        const fb::BlendPair blend(int(f.x), int(f.y));
        const auto k = fb::CreateBlendKeyFrame(_fbb, f.index, f.tween, &blend);
        return fb::CreateKeyFrameEntry(_fbb, 0, 0, 0, 0, 0, 0, 0, 0, k);
    }

    // Always present, speed always stored: an absent action or a speed of 0 freezes the timeline.
    flatbuffers::Offset<fb::TimelineAction> timeline(const LayoutSpec& spec) {
        // Built in three levels, frames inside tracks inside the action, each vector closed before
        // the table that points at it. A track without frames is still written, with an empty
        // vector.
        std::vector<flatbuffers::Offset<fb::PropertyTimeline>> timelines;
        for (const TrackSpec& t : spec.tracks) {
            std::vector<flatbuffers::Offset<fb::KeyFrameEntry>> frames;
            for (const KeyFrameSpec& f : t.frames) {
                frames.push_back(frame(t.property, f));
            }
            const auto framesOffset = _fbb.CreateVector(frames);
            timelines.push_back(
                fb::CreatePropertyTimeline(_fbb, _fbb.CreateString(t.property), t.actionTag, framesOffset));
        }
        return fb::CreateTimelineAction(_fbb, spec.duration, spec.speed, _fbb.CreateVector(timelines));
    }

    // Holds the state of the whole write; an offset is meaningful only within this builder.
    flatbuffers::FlatBufferBuilder _fbb;
};

} // namespace

// A new Writer for each call keeps one layout's data out of the next.
std::vector<uint8_t> writeLayout(const LayoutSpec& spec) {
    return Writer().write(spec);
}

} // namespace bundletool
