// The binary form of armature data: the JSON form's members stored as the older binary layout tree,
// numbers as text. Most members are found by name; armatures and displays are read by position, and
// every position is checked against the child count first. The tree's records may refer to each other
// in any way, so reading visits at most as many records as the body holds: a file that makes the
// reader come back to its records is refused whole, and a refused file registers nothing.
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/Utils.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/ArmatureNumbers.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/DisplayData.h"
#include "editor-support/armature/FrameData.h"
#include "editor-support/armature/MovementBoneData.h"
#include "editor-support/armature/MovementData.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/BinaryJsonReader.h"

namespace mosaic {

namespace {

using namespace armature_numbers;

// The match is exact and case-sensitive, and neither pointer may be null.
bool named(const char* name, const char* expected) {
    return std::strcmp(name, expected) == 0;
}

// Turns tree nodes into armature objects, with one read method per kind of record, each descending
// through children(). All descents draw on one shared budget, which bounds the work whatever the
// records refer to. A method that returns an object hands over one reference; the caller adds the
// object to its owner and then releases that reference.
class BinaryArmatureReader {
public:
    BinaryArmatureReader(BinaryJsonReader& tree, ArmatureLoadContext& context, uint64_t recordBudget)
        : _tree(tree), _context(context), _budget(recordBudget) {}

    /// Whether the tree sent the reader round in circles; what was read is then to be dropped.
    bool isRefused() const { return _refused; }

    // The children of a node: none when they lie outside the body or the visit budget is spent.
    struct Children {
        BinaryJsonNode* nodes = nullptr;
        int count = 0;
        BinaryJsonNode& operator[](int i) const { return nodes[i]; }
    };
    // Charges the child count to the budget before a child is touched. With 10 left, a node of 12
    // children sets the refusal and comes back empty, while a later node of 3 still gets through
    // and leaves 7. An empty result can therefore also mean a node without children; only
    // isRefused() tells the two apart.
    Children children(const BinaryJsonNode& node) {
        Children out;
        out.nodes = node.getChildArray(&_tree);
        out.count = out.nodes ? node.getChildNum(&_tree) : 0;
        if (out.count > 0) {
            // The count is above zero here, so widening it to unsigned cannot turn a negative
            // number into a huge one.
            if (uint64_t(out.count) > _budget) {
                _refused = true;
                return {};
            }
            _budget -= uint64_t(out.count);
        }
        return out;
    }
    const char* name(const BinaryJsonNode& node) { return node.getName(&_tree); }
    const char* value(const BinaryJsonNode& node) { return node.getValue(&_tree); }
    float floatValue(const BinaryJsonNode& node) {
        return static_cast<float>(tessel::truncatedAtof(value(node)));
    }
    int intValue(const BinaryJsonNode& node) { return parseInt(value(node)); }
    // An empty text counts as no value; callers then keep the field's default or apply a rule of
    // their own.
    bool hasValue(const BinaryJsonNode& node) { return value(node)[0] != '\0'; }

    // Goes by position: member 1 is the version, 2 the name and 3 the list of bones, while member
    // 0 is not looked at. A record that ends early keeps the defaults of the fields it lacks.
    ArmatureData* readArmature(const BinaryJsonNode& node) {
        auto* armature = newArmatureData<ArmatureData>();
        if (!armature) {
            return nullptr;
        }
        armature->init();
        const Children members = children(node);
        if (members.count > 1) {
            armature->dataVersion = floatValue(members[1]);
            // Must be set before the bones are read, because readNode chooses the colour layout by
            // it. It also stays in force afterwards: animations carry no version of their own here
            // and are read by that of the last armature before them.
            _context.dataVersion = armature->dataVersion;
        }
        if (members.count > 2) {
            armature->name = value(members[2]);
        }
        if (members.count > 3) {
            const Children bones = children(members[3]);
            for (int i = 0; i < bones.count; ++i) {
                if (BoneData* bone = readBone(bones[i])) {
                    armature->addBoneData(bone);
                    bone->release();
                }
            }
        }
        return armature;
    }

    // Members may come in any order, and the movements keep the order of the file. A movement that
    // cannot be allocated is left out and the others still go in.
    AnimationData* readAnimation(const BinaryJsonNode& node) {
        auto* animation = newArmatureData<AnimationData>();
        if (!animation) {
            return nullptr;
        }
        const Children members = children(node);
        for (int i = 0; i < members.count; ++i) {
            const char* key = name(members[i]);
            if (named(key, "name")) {
                animation->name = value(members[i]);
            } else if (named(key, "mov_data")) {
                const Children movements = children(members[i]);
                for (int m = 0; m < movements.count; ++m) {
                    if (MovementData* movement = readMovement(movements[m])) {
                        animation->addMovement(movement);
                        movement->release();
                    }
                }
            }
        }
        return animation;
    }

    // Sizes, pivots and contour points are stored as read; the content scale is applied to the x
    // and y of bones, frames and skins, not here.
    TextureData* readTexture(const BinaryJsonNode& node) {
        auto* texture = newArmatureData<TextureData>();
        if (!texture) {
            return nullptr;
        }
        texture->init();
        const Children members = children(node);
        for (int i = 0; i < members.count; ++i) {
            const BinaryJsonNode& member = members[i];
            const char* key = name(member);
            if (named(key, "name")) {
                texture->name = value(member);
            } else if (named(key, "width")) {
                texture->width = floatValue(member);
            } else if (named(key, "height")) {
                texture->height = floatValue(member);
            } else if (named(key, "pX")) {
                texture->pivotX = floatValue(member);
            } else if (named(key, "pY")) {
                texture->pivotY = floatValue(member);
            } else if (named(key, "contour_data")) {
                const Children contours = children(member);
                for (int c = 0; c < contours.count; ++c) {
                    if (ContourData* contour = readContour(contours[c])) {
                        texture->addContourData(contour);
                        contour->release();
                    }
                }
            }
        }
        return texture;
    }

private:
    // x, y, z, the skews and scales by name, then the colour as the version stores it.
    void readNode(const Children& members, BaseData* data) {
        // Names that belong to a bone or a frame alone are passed over here. The caller finds them
        // in its own loop over the same children, which costs no further budget because the list
        // was charged when it was fetched.
        for (int i = 0; i < members.count; ++i) {
            const BinaryJsonNode& member = members[i];
            const char* key = name(member);
            if (named(key, "x")) {
                // Stored positions are multiplied by the scale in force at this moment: with 0.5,
                // an x of 40 becomes 20.
                data->x = floatValue(member) * _context.contentScale;
            } else if (named(key, "y")) {
                data->y = floatValue(member) * _context.contentScale;
            } else if (named(key, "z")) {
                data->zOrder = intValue(member);
            } else if (named(key, "kX")) {
                data->skewX = floatValue(member);
            } else if (named(key, "kY")) {
                data->skewY = floatValue(member);
            } else if (named(key, "cX")) {
                data->scaleX = floatValue(member);
            } else if (named(key, "cY")) {
                data->scaleY = floatValue(member);
            } else if (named(key, "color") && _context.dataVersion >= DataReaderHelper::kVersionColor) {
                // From version 1.1 on, the presence of this member is what marks the node as
                // carrying colour; without it the flag keeps its default.
                data->isUseColorInfo = true;
                readColor(member, data);
            }
        }
        // Below 1.1 the colour goes by position and the name test above is off, so the two rules
        // never both apply to one node. A node without members has no first child to read, hence
        // the count test.
        if (_context.dataVersion < DataReaderHelper::kVersionColor && members.count > 0) {
            // Older files put the colour object first, and every node of them carries colour.
            data->isUseColorInfo = true;
            readColor(members[0], data);
        }
    }

    void readColor(const BinaryJsonNode& node, BaseData* data) {
        // In an older file the first member is passed in whatever its name, so a plain number or
        // text there is turned away before its children are asked for.
        if (node.getType(&_tree) != BinaryJsonNode::kTypeObject) {
            return;
        }
        const Children channels = children(node);
        // The channels are known by position alone, in the order a, r, g, b: the values 255, 128,
        // 0, 64 give a = 255, r = 128, g = 0 and b = 64. With any other count all four fields stay
        // as they were.
        if (channels.count != 4) {
            return;
        }
        data->a = intValue(channels[0]);
        data->r = intValue(channels[1]);
        data->g = intValue(channels[2]);
        data->b = intValue(channels[3]);
    }

    // Goes over its members twice, first in readNode for the transform and colour, then for the
    // bone's own fields. The parent is kept as a name and not looked up, so this reader needs no
    // particular order among the bones.
    BoneData* readBone(const BinaryJsonNode& node) {
        auto* bone = newArmatureData<BoneData>();
        if (!bone) {
            return nullptr;
        }
        bone->init();
        const Children members = children(node);
        readNode(members, bone);
        for (int i = 0; i < members.count; ++i) {
            const char* key = name(members[i]);
            if (named(key, "name")) {
                bone->name = value(members[i]);
            } else if (named(key, "parent")) {
                bone->parentName = value(members[i]);
            } else if (named(key, "display_data")) {
                const Children displays = children(members[i]);
                for (int d = 0; d < displays.count; ++d) {
                    // A display that comes back null leaves no gap: if the second of three is
                    // dropped, the third ends up at index 1.
                    if (DisplayData* display = readDisplay(displays[d])) {
                        bone->addDisplayData(display);
                        display->release();
                    }
                }
            }
        }
        return bone;
    }

    // Null for a display whose second member is not its type: the bone goes without it.
    DisplayData* readDisplay(const BinaryJsonNode& node) {
        // Position 0 holds the name, 1 the type and, for a sprite, 2 the skins. Checking the name
        // of member 1 confirms this layout before the positions are relied on.
        const Children members = children(node);
        if (members.count < 2 || !named(name(members[1]), "displayType")) {
            return nullptr;
        }
        const int type = intValue(members[1]);
        DisplayData* display = nullptr;
        switch (type) {
        case DISPLAY_SPRITE: {
            auto* sprite = newArmatureData<SpriteDisplayData>();
            if (!sprite) {
                return nullptr;
            }
            sprite->displayName = value(members[0]);
            if (members.count > 2) {
                // Only the first skin is used; a missing or empty list leaves skinData at its
                // defaults.
                const Children skins = children(members[2]);
                if (skins.count > 0) {
                    readSkin(skins[0], sprite->skinData);
                }
            }
            display = sprite;
            break;
        }
        case DISPLAY_ARMATURE:
            display = newArmatureData<ArmatureDisplayData>();
            if (display) {
                display->displayName = value(members[0]);
            }
            break;
        case DISPLAY_PARTICLE:
            // The name is a file path in this case, so it is looked up by member name instead of
            // position 0 and resolved by namedFilePath. A path rejected there leaves the name
            // empty, but the display is still added.
            display = newArmatureData<ParticleDisplayData>();
            if (display) {
                for (int i = 0; i < members.count; ++i) {
                    if (named(name(members[i]), "plist")) {
                        display->displayName = DataReaderHelper::namedFilePath(_context, value(members[i]));
                    }
                }
            }
            break;
        default:
            // An unknown type still yields a sprite record, with no name or skin read, so the
            // displays after it keep their indexes. The type number from the file is stored on it
            // below.
            display = newArmatureData<SpriteDisplayData>();
            break;
        }
        if (display) {
            display->displayType = type;
        }
        return display;
    }

    // Takes the same names and scaling as readNode but neither z nor colour. Calling readNode
    // instead would read a skin's first member as its colour in files below 1.1.
    void readSkin(const BinaryJsonNode& node, BaseData& skin) {
        const Children members = children(node);
        for (int i = 0; i < members.count; ++i) {
            const BinaryJsonNode& member = members[i];
            const char* key = name(member);
            if (named(key, "x")) {
                skin.x = floatValue(member) * _context.contentScale;
            } else if (named(key, "y")) {
                skin.y = floatValue(member) * _context.contentScale;
            } else if (named(key, "cX")) {
                skin.scaleX = floatValue(member);
            } else if (named(key, "cY")) {
                skin.scaleY = floatValue(member);
            } else if (named(key, "kX")) {
                skin.skewX = floatValue(member);
            } else if (named(key, "kY")) {
                skin.skewY = floatValue(member);
            }
        }
    }

    MovementData* readMovement(const BinaryJsonNode& node) {
        auto* movement = newArmatureData<MovementData>();
        if (!movement) {
            return nullptr;
        }
        const Children members = children(node);
        for (int i = 0; i < members.count; ++i) {
            const BinaryJsonNode& member = members[i];
            const char* key = name(member);
            if (named(key, "name")) {
                // A movement whose name is empty in the file keeps the name it was made with.
                if (hasValue(member)) {
                    movement->name = value(member);
                }
            } else if (named(key, "lp")) {
                // Without a value the movement loops; with one, only the text "1" does. So an
                // empty text and "1" give true, while "0" and "true" give false.
                movement->loop = !hasValue(member) || named(value(member), "1");
            } else if (named(key, "drTW")) {
                movement->durationTween = intValue(member);
            } else if (named(key, "to")) {
                movement->durationTo = intValue(member);
            } else if (named(key, "dr")) {
                movement->duration = intValue(member);
            } else if (named(key, "sc")) {
                // An empty text is taken as 1 instead of being parsed as a number.
                movement->scale = hasValue(member) ? floatValue(member) : 1.0f;
            } else if (named(key, "twE")) {
                movement->tweenEasing = intValue(member);
            } else if (named(key, "mov_bone_data")) {
                const Children tracks = children(member);
                for (int t = 0; t < tracks.count; ++t) {
                    if (MovementBoneData* track = readMovementBone(tracks[t])) {
                        movement->addMovementBoneData(track);
                        track->release();
                    }
                }
            }
        }
        return movement;
    }

    // Builds one track in two steps: the frames are added in file order, then finishTrack does
    // what the data version still asks for.
    MovementBoneData* readMovementBone(const BinaryJsonNode& node) {
        auto* track = newArmatureData<MovementBoneData>();
        if (!track) {
            return nullptr;
        }
        track->init();
        // Below 0.3 a frame's index comes from adding up the durations before it; from 0.3 on each
        // frame brings its own.
        const bool durations = _context.dataVersion < DataReaderHelper::kVersionDurations;
        const Children members = children(node);
        for (int i = 0; i < members.count; ++i) {
            const BinaryJsonNode& member = members[i];
            const char* key = name(member);
            if (named(key, "name")) {
                track->name = value(member);
            } else if (named(key, "dl")) {
                track->delay = floatValue(member);
            } else if (named(key, "frame_data")) {
                const Children frames = children(member);
                for (int f = 0; f < frames.count; ++f) {
                    FrameData* frame = readFrame(frames[f]);
                    if (!frame) {
                        continue;
                    }
                    track->addFrameData(frame);
                    // Only the creation reference is given up. The track still holds the frame, so
                    // it stays valid for placeByDuration below, which needs the duration that
                    // readFrame has already stored in it.
                    frame->release();
                    if (durations) {
                        DataReaderHelper::placeByDuration(track, frame);
                    }
                }
            }
        }
        // Comes after the loop because both passes work on the whole track: the rotation pass
        // starts at the last frame, and the closing frame needs the complete duration.
        DataReaderHelper::finishTrack(track, _context.dataVersion);
        return track;
    }

    FrameData* readFrame(const BinaryJsonNode& node) {
        auto* frame = newArmatureData<FrameData>();
        if (!frame) {
            return nullptr;
        }
        const Children members = children(node);
        readNode(members, frame);
        const bool durations = _context.dataVersion < DataReaderHelper::kVersionDurations;
        for (int i = 0; i < members.count; ++i) {
            const BinaryJsonNode& member = members[i];
            const char* key = name(member);
            // An empty value leaves the display index, blend factors, event and frame index at
            // their defaults, whereas "tweenFrame" and "dr" give it a meaning of their own.
            const bool present = hasValue(member);
            if (named(key, "twE")) {
                frame->tweenEasing = intValue(member);
            } else if (named(key, "dI")) {
                if (present) {
                    frame->displayIndex = intValue(member);
                }
            } else if (named(key, "bd_src")) {
                if (present) {
                    // Parsed as a signed int and then converted: 770 stays 770, and a negative
                    // number would wrap round modulo 2 to the power of 32.
                    frame->blendFunc.src = static_cast<uint32_t>(intValue(member));
                }
            } else if (named(key, "bd_dst")) {
                if (present) {
                    frame->blendFunc.dst = static_cast<uint32_t>(intValue(member));
                }
            } else if (named(key, "tweenFrame")) {
                // Tweening is on for an empty value and for "1"; any other text, such as "0",
                // turns it off.
                frame->isTween = !present || named(value(member), "1");
            } else if (named(key, "evt")) {
                if (present) {
                    frame->event = value(member);
                }
            } else if (named(key, "dr")) {
                // "dr" and "fi" exclude each other by version. Below 0.3 only "dr" counts and
                // placeByDuration sets the index; from 0.3 on only "fi" counts and a "dr" is
                // ignored.
                if (durations) {
                    // An empty duration lasts 1, so the next frame lands one index later and not
                    // on top of this one.
                    frame->duration = present ? intValue(member) : 1;
                }
            } else if (named(key, "fi")) {
                if (!durations && present) {
                    frame->frameIndex = intValue(member);
                }
            } else if (named(key, "twEP")) {
                const Children params = children(member);
                if (params.count > 0) {
                    // The parameters are converted in file order and handed over in one call with
                    // their count. An empty list is passed over, which leaves the frame's easing
                    // parameters as they were.
                    std::vector<float> values(size_t(params.count));
                    for (int p = 0; p < params.count; ++p) {
                        values[size_t(p)] = floatValue(params[p]);
                    }
                    frame->setEasingParams(values.data(), params.count);
                }
            }
        }
        return frame;
    }

    ContourData* readContour(const BinaryJsonNode& node) {
        auto* contour = newArmatureData<ContourData>();
        if (!contour) {
            return nullptr;
        }
        contour->init();
        const Children members = children(node);
        for (int i = 0; i < members.count; ++i) {
            if (!named(name(members[i]), "vertex")) {
                continue;
            }
            // Stored the other way round from the file, as in the JSON form.
            const Children vertices = children(members[i]);
            // Vertices A, B, C in the file are added as C, B, A. A vertex with fewer than two
            // coordinates is dropped and the rest close up. The test precedes the decrement, so v
            // runs from count - 1 down to 0 and an empty list is not entered.
            for (int v = vertices.count; v-- > 0;) {
                const Children coordinates = children(vertices[v]);
                if (coordinates.count >= 2) {
                    contour->addVertex(tessel::Vec2(floatValue(coordinates[0]), floatValue(coordinates[1])));
                }
            }
            // Only the first "vertex" member counts; a second one would otherwise be appended to
            // the same polygon.
            break;
        }
        return contour;
    }

    // Not owned, and must outlive the reader: nodes resolve their names, values and children
    // through it.
    BinaryJsonReader& _tree;
    // Not owned, and changed while reading: readArmature writes the data version and the loop over
    // the root's members writes the content scale. Both steer how the records after them are read.
    ArmatureLoadContext& _context;
    // Children that may still be handed out. It covers the whole file, not one branch, and only
    // goes down.
    uint64_t _budget;
    // Never cleared once set, so nothing read after the refusal can make the file count as
    // complete.
    bool _refused = false;
};

// The data size the image's header gives (the body the reader holds); 0 when the image is shorter.
uint64_t bodySizeOf(const unsigned char* bytes, size_t size) {
    // The field takes up bytes 64 to 67, so an image needs at least 68 bytes to have one.
    constexpr size_t kDataSizeField = 64;
    if (size < kDataSizeField + 4) {
        return 0;
    }
    uint32_t value = 0;
    // Copied byte by byte because the address need not be aligned for a 32-bit read; the number is
    // taken in the machine's own byte order.
    std::memcpy(&value, bytes + kDataSizeField, sizeof value);
    // The caller divides this by the record size and adds one to get the visit budget, so a size
    // of 0 leaves room for a single child.
    return value;
}

// Pairs a finished object with its kind, which the cast back from Ref depends on. Each entry owns
// one reference until the registering loop releases it.
struct Registered {
    enum Kind { Armature, Animation, Texture } kind;
    tessel::Ref* object;
};

} // namespace

// Works in three stages: the objects are read into a local list, then registered or dropped
// together, and last the sprite sheets are loaded. The manager gets no object before reading has
// ended, because a refusal can come as late as the last record.
bool DataReaderHelper::addDataFromBinaryContent(const unsigned char* bytes, size_t size,
                                                ArmatureLoadContext& context) {
    BinaryJsonReader tree;
    if (!bytes || !tree.readBuffer(bytes, size)) {
        tessel::log("armature: '%s' is no binary tree", context.configFilePath.c_str());
        return false;
    }
    BinaryJsonNode* root = tree.getRootNode();
    if (!root || root->getType(&tree) != BinaryJsonNode::kTypeObject) {
        tessel::log("armature: '%s': the binary tree's root is no object", context.configFilePath.c_str());
        return false;
    }
    context.contentScale = 1.0f;

    // Each record at most once, as a well-formed file is read: the reading stops there otherwise.
    BinaryArmatureReader reader(tree, context, bodySizeOf(bytes, size) / BinaryJsonNode::kRecordSize + 1);
    std::vector<Registered> objects;
    const auto members = reader.children(*root);
    // The refusal is tested between the root's members. A list already under way runs to its end,
    // which stays bounded because the budget never grows.
    for (int i = 0; i < members.count && !reader.isRefused(); ++i) {
        const BinaryJsonNode& member = members[i];
        const char* key = reader.name(member);
        if (named(key, "content_scale")) {
            // Takes effect from here on: bones, skins and frames read before this member keep the
            // factor 1 set above.
            context.contentScale = reader.floatValue(member);
        } else if (named(key, "armature_data")) {
            const auto list = reader.children(member);
            for (int k = 0; k < list.count; ++k) {
                if (ArmatureData* armature = reader.readArmature(list[k])) {
                    objects.push_back({Registered::Armature, armature});
                }
            }
        } else if (named(key, "animation_data")) {
            const auto list = reader.children(member);
            for (int k = 0; k < list.count; ++k) {
                if (AnimationData* animation = reader.readAnimation(list[k])) {
                    objects.push_back({Registered::Animation, animation});
                }
            }
        } else if (named(key, "texture_data")) {
            const auto list = reader.children(member);
            for (int k = 0; k < list.count; ++k) {
                if (TextureData* texture = reader.readTexture(list[k])) {
                    objects.push_back({Registered::Texture, texture});
                }
            }
        }
    }

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    const bool refused = reader.isRefused();
    // Runs for a refused file too, since the objects read up to that point still have to be
    // released.
    for (const Registered& entry : objects) {
        if (!refused) {
            switch (entry.kind) {
            case Registered::Armature: {
                auto* armature = static_cast<ArmatureData*>(entry.object);
                manager->addArmatureData(armature->name, armature, context.configFilePath);
                break;
            }
            case Registered::Animation: {
                auto* animation = static_cast<AnimationData*>(entry.object);
                manager->addAnimationData(animation->name, animation, context.configFilePath);
                break;
            }
            case Registered::Texture: {
                auto* texture = static_cast<TextureData*>(entry.object);
                manager->addTextureData(texture->name, texture, context.configFilePath);
                break;
            }
            }
        }
        // Gives up the creation reference in both cases: a registered object lives on through the
        // manager, a refused one is dropped here.
        entry.object->release();
    }
    if (refused) {
        tessel::log("armature: '%s': the binary tree refers to its records more than once",
                    context.configFilePath.c_str());
        return false;
    }

    // Sheets come last, once the file's objects are registered. The root's members are gone over
    // again from the list fetched earlier, which is still valid because the tree lives until the
    // method returns.
    if (manager->isAutoLoadSpriteFile()) {
        for (int i = 0; i < members.count; ++i) {
            if (!named(reader.name(members[i]), "config_file_path")) {
                continue;
            }
            const auto stems = reader.children(members[i]);
            for (int s = 0; s < stems.count; ++s) {
                std::string stem = reader.value(stems[s]);
                if (stem.empty()) {
                    // An empty entry ends this list, so names after it are not looked at; a
                    // further "config_file_path" member still is.
                    break;
                }
                // The extension is cut off because both file names are built from the stem:
                // "hero0.png" and "hero0.plist" each become "hero0".
                const size_t dot = stem.find_last_of('.');
                if (dot != std::string::npos) {
                    stem.erase(dot);
                }
                // Each file by its own name: a link beside the data file may lead out of its root.
                const std::string base = DataReaderHelper::namedFilePath(context, stem);
                // Each path is resolved only when the one before it was accepted, so a rejected
                // name is logged once and not three times.
                const std::string plist =
                    base.empty() ? base : DataReaderHelper::namedFilePath(context, stem + ".plist");
                const std::string image =
                    plist.empty() ? plist : DataReaderHelper::namedFilePath(context, stem + ".png");
                // The image is resolved last, so a path here means that all three names were
                // accepted; otherwise neither the list nor the image is loaded.
                if (!image.empty()) {
                    manager->addSpriteFrameFromFile(plist, image, context.configFilePath);
                }
            }
        }
    }
    return true;
}

} // namespace mosaic
