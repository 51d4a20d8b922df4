// The XML form of armature data: degrees and y down (converted while reading), bones without a pose
// of their own, and key frames re-expressed against the parent bone's key frame at the same time.
// Elements the reader cannot place (no "name", a bone the armature lacks, an animation read before
// its armature) are skipped with a log line; the rest of the file still loads.
#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/TextJoin.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/ArmatureNumbers.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/DisplayData.h"
#include "editor-support/armature/FrameData.h"
#include "editor-support/armature/MovementBoneData.h"
#include "editor-support/armature/MovementData.h"
#include "editor-support/armature/TransformHelp.h"

namespace mosaic {

namespace {

using tinyxml2::XMLElement;
using namespace armature_numbers;

// pi/180 as the float the editor's files are converted with; y points down, so kY turns the other way.
constexpr float kDegreesToRadians = 0.017453292f;
// From this "version" of the root on, positions are in the "tessel_" attributes.
constexpr float kVersionPrefixedAttributes = 2.0f;

// The fallback stands for an absent attribute only. One that is present but empty or malformed
// goes to parseInt, and its result is used.
int intAttribute(const XMLElement* element, const char* name, int fallback) {
    const char* text = element->Attribute(name);
    return text ? parseInt(text) : fallback;
}

float armatureFloatAttribute(const XMLElement* element, const char* name, float fallback) {
    const char* text = element->Attribute(name);
    return text ? parseFloat(text) : fallback;
}

// "twE": absent keeps the field; "NaN" is linear; the editor's 2 is the curve numbered 3 here.
void readTweenEasing(const XMLElement* element, int& tweenEasing) {
    // The field is passed by reference so that an absent attribute can leave the caller's value
    // alone, which no returned number could express.
    const char* text = element->Attribute("twE");
    if (!text) {
        return;
    }
    // Compared as text before any parsing, because the editor writes this word where a number is
    // expected.
    if (std::strcmp(text, "NaN") == 0) {
        tweenEasing = 0;
        return;
    }
    const int value = parseInt(text);
    // "2" and "3" both end as 3; other numbers pass unchanged.
    tweenEasing = value == 2 ? 3 : value;
}

// Unlisted numbers, 0 included, get GL_ONE with GL_ONE_MINUS_SRC_ALPHA. readFrame calls this only
// when "bd" is present, so a frame without it keeps its own blend function.
tessel::BlendFunc blendOf(int blendType) {
    switch (blendType) {
    case 3:
        return {774, 771}; // multiply: GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA
    case 5:
        return {1, 769}; // screen: GL_ONE, GL_ONE_MINUS_SRC_COLOR
    case 8:
        return {770, 1}; // add: GL_SRC_ALPHA, GL_ONE
    default:
        return {1, 771};
    }
}

// Has the same ownership rule as the JSON reader: a non-null result carries one reference that the
// caller releases after handing the object on. Null here means either a failed allocation or an
// element that was skipped and logged. Animations depend on armatures already registered with the
// manager, since each track is checked against its bone and may need the bone's parent.
class XmlArmatureReader {
public:
    // The attribute names are settled here once, so context.xmlVersion must be filled in before
    // the reader is built.
    explicit XmlArmatureReader(ArmatureLoadContext& context)
        : _context(context), _prefixed(context.xmlVersion >= kVersionPrefixedAttributes) {}

    ArmatureData* readArmature(const XMLElement* element) {
        const char* name = element->Attribute("name");
        // Checked before anything is allocated, so the early return has nothing to release.
        if (!name) {
            skipped("an armature without a \"name\"");
            return nullptr;
        }
        auto* armature = newArmatureData<ArmatureData>();
        if (!armature) {
            return nullptr;
        }
        armature->init();
        armature->name = name;
        for (const XMLElement* boneElement = element->FirstChildElement("b"); boneElement;
             boneElement = boneElement->NextSiblingElement("b")) {
            // The armature's name goes along just for the log line about a nameless bone.
            BoneData* bone = readBone(boneElement, armature->name);
            if (bone) {
                armature->addBoneData(bone);
                bone->release();
            }
        }
        return armature;
    }

    AnimationData* readAnimation(const XMLElement* element) {
        const char* name = element->Attribute("name");
        if (!name) {
            skipped("an animation without a \"name\"");
            return nullptr;
        }
        // An animation belongs to the armature of the same name, which is looked up in the manager
        // rather than in the document. The pointer is borrowed: it is used while the movements are
        // read and not released here.
        ArmatureData* armature = ArmatureDataManager::getInstance()->getArmatureData(name);
        if (!armature) {
            skipped(tessel::joinText("the animation '", name, "', read before any armature of its name"));
            return nullptr;
        }
        auto* animation = newArmatureData<AnimationData>();
        if (!animation) {
            return nullptr;
        }
        animation->name = name;
        for (const XMLElement* movementElement = element->FirstChildElement("mov"); movementElement;
             movementElement = movementElement->NextSiblingElement("mov")) {
            MovementData* movement = readMovement(movementElement, armature);
            if (movement) {
                animation->addMovement(movement);
                movement->release();
            }
        }
        return animation;
    }

    TextureData* readTexture(const XMLElement* element) {
        auto* texture = newArmatureData<TextureData>();
        if (!texture) {
            return nullptr;
        }
        texture->init();
        // Unlike an armature or an animation, a texture without a name is still read and returned.
        if (const char* name = element->Attribute("name")) {
            texture->name = name;
        }
        const float pX = armatureFloatAttribute(element, _prefixed ? "tessel_pX" : "pX", 0.0f);
        const float pY = armatureFloatAttribute(element, _prefixed ? "tessel_pY" : "pY", 0.0f);
        const float width = armatureFloatAttribute(element, "width", 0.0f);
        const float height = armatureFloatAttribute(element, "height", 0.0f);
        // A picture without a size keeps its centre as anchor rather than dividing by zero.
        if (width != 0.0f) {
            // The file gives the anchor in pixels and the texture stores it as a fraction: a "pX"
            // of 25 in a width of 100 gives 0.25.
            texture->pivotX = pX / width;
        }
        if (height != 0.0f) {
            // Measured from the other edge because y points down in the file: a "pY" of 20 in a
            // height of 80 gives (80 - 20) / 80 = 0.75.
            texture->pivotY = (height - pY) / height;
        }
        for (const XMLElement* contourElement = element->FirstChildElement("con"); contourElement;
             contourElement = contourElement->NextSiblingElement("con")) {
            auto* contour = newArmatureData<ContourData>();
            if (!contour) {
                continue;
            }
            contour->init();
            for (const XMLElement* vertex = contourElement->FirstChildElement("con_vt"); vertex;
                 vertex = vertex->NextSiblingElement("con_vt")) {
                // The y of each point is negated to point up. The points keep their file order
                // here, whereas the JSON reader goes through its list backwards.
                contour->addVertex(tessel::Vec2(armatureFloatAttribute(vertex, "x", 0.0f),
                                                -armatureFloatAttribute(vertex, "y", 0.0f)));
            }
            texture->addContourData(contour);
            contour->release();
        }
        return texture;
    }

private:
    // The text is placed in front of "is skipped", so callers pass a noun phrase and not a full
    // sentence.
    void skipped(const std::string& what) const {
        tessel::log("armature: '%s': %s is skipped", _context.configFilePath.c_str(), what.c_str());
    }

    // Reads the name, the parent, the draw order and the displays. The bone's pose stays as init
    // left it, since this format gives poses only in key frames.
    BoneData* readBone(const XMLElement* element, const std::string& armatureName) {
        const char* name = element->Attribute("name");
        if (!name) {
            skipped(tessel::joinText("a bone without a \"name\" in the armature '", armatureName, "'"));
            return nullptr;
        }
        auto* bone = newArmatureData<BoneData>();
        if (!bone) {
            return nullptr;
        }
        bone->init();
        bone->name = name;
        if (const char* parent = element->Attribute("parent")) {
            bone->parentName = parent;
        }
        bone->zOrder = intAttribute(element, "z", 0);
        for (const XMLElement* displayElement = element->FirstChildElement("d"); displayElement;
             displayElement = displayElement->NextSiblingElement("d")) {
            DisplayData* display = nullptr;
            // The attribute decides between two classes, and no number is stored in displayType,
            // unlike in the JSON reader; the field keeps what the chosen class sets.
            if (intAttribute(displayElement, "isArmature", 0) != 0) {
                display = newArmatureData<ArmatureDisplayData>();
            } else {
                display = newArmatureData<SpriteDisplayData>();
            }
            if (!display) {
                continue;
            }
            if (const char* displayName = displayElement->Attribute("name")) {
                display->displayName = displayName;
            }
            bone->addDisplayData(display);
            display->release();
        }
        return bone;
    }

    // The armature is needed for its bones: a track is kept only if its bone exists there, and the
    // bone's parentName leads to the track its frames are measured against.
    MovementData* readMovement(const XMLElement* element, ArmatureData* armature) {
        const char* name = element->Attribute("name");
        if (!name) {
            skipped(
                tessel::joinText("a movement without a \"name\" in the animation '", armature->name, "'"));
            return nullptr;
        }
        auto* movement = newArmatureData<MovementData>();
        if (!movement) {
            return nullptr;
        }
        movement->name = name;
        // The current value of each field serves as its fallback, so an absent attribute keeps the
        // default of MovementData without repeating it here.
        movement->duration = intAttribute(element, "dr", movement->duration);
        movement->durationTo = intAttribute(element, "to", movement->durationTo);
        movement->durationTween = intAttribute(element, "drTW", movement->durationTween);
        // loop is a bool, so it cannot be its own fallback like the fields above. Absent keeps it,
        // "0" clears it and any other number sets it.
        if (element->Attribute("lp")) {
            movement->loop = intAttribute(element, "lp", 1) != 0;
        }
        readTweenEasing(element, movement->tweenEasing);

        for (const XMLElement* boneElement = element->FirstChildElement("b"); boneElement;
             boneElement = boneElement->NextSiblingElement("b")) {
            const char* boneName = boneElement->Attribute("name");
            if (!boneName) {
                skipped(tessel::joinText("a bone without a \"name\" in the movement '", movement->name, "'"));
                continue;
            }
            // The first track of a bone stays.
            if (movement->getMovementBoneData(boneName)) {
                continue;
            }
            // Looked up before the track is built, so a track for an unknown bone costs a log line
            // and no allocation.
            BoneData* boneData = armature->getBoneData(boneName);
            if (!boneData) {
                skipped(tessel::joinText("the track of '", boneName, "', no bone of the armature '",
                                         armature->name, "',"));
                continue;
            }
            // Stays null for a bone without a parent and for one whose parent has no track in this
            // movement; the frames then keep the pose as written.
            const XMLElement* parentElement = nullptr;
            if (!boneData->parentName.empty()) {
                // The search starts again from the first "b" because the parent's track may stand
                // before or after this one. The first match wins, in keeping with the rule that a
                // bone's first track stays.
                for (const XMLElement* candidate = element->FirstChildElement("b"); candidate;
                     candidate = candidate->NextSiblingElement("b")) {
                    const char* candidateName = candidate->Attribute("name");
                    if (candidateName && boneData->parentName == candidateName) {
                        parentElement = candidate;
                        break;
                    }
                }
            }
            MovementBoneData* track = readMovementBone(boneElement, parentElement);
            if (track) {
                movement->addMovementBoneData(track);
                track->release();
            }
        }
        return movement;
    }

    // The element must have a "name": readMovement checks it, and the assignment below builds a
    // string from it without another test. A null parentElement means that no frame is
    // re-expressed.
    MovementBoneData* readMovementBone(const XMLElement* element, const XMLElement* parentElement) {
        auto* track = newArmatureData<MovementBoneData>();
        if (!track) {
            return nullptr;
        }
        track->init();
        track->scale = armatureFloatAttribute(element, "sc", track->scale);
        track->delay = armatureFloatAttribute(element, "dl", track->delay);
        // The editor counts a positive delay from the end of the pass.
        if (track->delay > 0.0f) {
            // A delay of 0.25 becomes -0.75, while 0 and negative delays stay as they are.
            track->delay -= 1.0f;
        }
        track->name = element->Attribute("name");

        // Collected once so that the loop below can walk the parent's frames by index, in step
        // with this track's own.
        std::vector<const XMLElement*> parentFrames;
        if (parentElement) {
            for (const XMLElement* f = parentElement->FirstChildElement("f"); f;
                 f = f->NextSiblingElement("f")) {
                parentFrames.push_back(f);
            }
        }

        // Wide counters: durations come from the file and may be anything.
        int64_t total = 0;
        // These four outlive a single frame: start times do not go back as long as durations are
        // not negative, so the search goes on from the last parent frame instead of starting over.
        const XMLElement* parentFrame = nullptr;
        int64_t parentStart = 0;
        int64_t parentDuration = 0;
        size_t parentIndex = 0;
        for (const XMLElement* frameElement = element->FirstChildElement("f"); frameElement;
             frameElement = frameElement->NextSiblingElement("f")) {
            if (parentElement) {
                // The parent frame whose span holds this frame's start, or the last one looked at.
                while (parentIndex < parentFrames.size() &&
                       !(parentFrame && parentStart <= total && total < parentStart + parentDuration)) {
                    // The next span starts where the previous one ends, so the old duration is
                    // kept before it is overwritten. With parent durations 5 and 10, a frame at 0
                    // takes the first (0 to 5), one at 8 moves on to the second (5 to 15), and one
                    // at 12 stays there.
                    const int64_t previousDuration = parentDuration;
                    parentFrame = parentFrames[parentIndex];
                    // A parent frame without "dr" takes over the duration of the one before. For
                    // the first that is 0, an empty span, so the loop moves on if there are more.
                    parentDuration = intAttribute(parentFrame, "dr", int(parentDuration));
                    parentStart += previousDuration;
                    ++parentIndex;
                }
            }
            FrameData* frame = readFrame(frameElement, parentFrame);
            if (!frame) {
                continue;
            }
            track->addFrameData(frame);
            frame->release();
            // Set from the total before this frame's own duration is added: durations 5 and 8 give
            // the indices 0 and 5 and a track duration of 13. The frame may still be written to
            // after the release because the track refers to it.
            frame->frameIndex = clampToInt(double(total));
            total += frame->duration;
            track->duration = static_cast<float>(total);
        }

        // Both calls work on the whole track, so they wait for the last frame. The closing frame
        // comes second and is not among the frames the first call sees.
        DataReaderHelper::applyRotationContinuity(track);
        DataReaderHelper::appendClosingFrame(track);
        return track;
    }

    // Attributes the element lacks leave the values of a new FrameData. The parent frame, if there
    // is one, is applied at the very end, when this frame's pose is complete and converted.
    FrameData* readFrame(const XMLElement* element, const XMLElement* parentFrame) {
        auto* frame = newArmatureData<FrameData>();
        if (!frame) {
            return nullptr;
        }
        if (const char* text = element->Attribute("mov")) {
            frame->movement = text;
        }
        if (const char* text = element->Attribute("evt")) {
            frame->event = text;
        }
        if (const char* text = element->Attribute("sd")) {
            frame->sound = text;
        }
        if (const char* text = element->Attribute("sdE")) {
            frame->soundEffect = text;
        }
        // tinyxml2 writes to the target only when the attribute exists and reads as a bool, so
        // isTween otherwise keeps its default.
        element->QueryBoolAttribute("tweenFrame", &frame->isTween);
        readPose(element, frame);
        // The scales are read here and not in readPose, so the parent pose built below has no
        // scale from the file, only position and skews.
        frame->scaleX = armatureFloatAttribute(element, "cX", frame->scaleX);
        frame->scaleY = armatureFloatAttribute(element, "cY", frame->scaleY);
        frame->duration = intAttribute(element, "dr", frame->duration);
        frame->displayIndex = intAttribute(element, "dI", frame->displayIndex);
        frame->zOrder = intAttribute(element, "z", frame->zOrder);
        frame->tweenRotate = armatureFloatAttribute(element, "twR", frame->tweenRotate);
        // Tested for presence because blendOf turns a missing number, read as 0, into a concrete
        // pair and would replace the frame's default.
        if (element->Attribute("bd")) {
            frame->blendFunc = blendOf(intAttribute(element, "bd", 0));
        }
        readTweenEasing(element, frame->tweenEasing);

        if (const XMLElement* color = element->FirstChildElement("colorTransform")) {
            // Offsets plus percentages of 255; truncated, so 100 % gives 254 (100 * 2.55 is just below 255).
            const auto channel = [color](const char* offset, const char* percent, int offsetDefault) {
                const double value =
                    intAttribute(color, percent, 0) * 2.55 + intAttribute(color, offset, offsetDefault);
                return clampToInt(value);
            };
            // A missing percentage counts as 0, so an "r" of 40 alone gives 40, and an "rM" of 50
            // with an "r" of 10 gives 137.
            frame->a = channel("a", "aM", 0);
            frame->r = channel("r", "rM", 0);
            frame->g = channel("g", "gM", 0);
            frame->b = channel("b", "bM", 100);
            frame->isUseColorInfo = true;
        }

        if (parentFrame) {
            BaseData parent;
            // The parent's pose is read afresh from its element. Its FrameData would not do, since
            // that one may already be expressed relative to its own parent. Both poses go through
            // readPose, so they share radians and y up.
            readPose(parentFrame, &parent);
            TransformHelp::transformFromParent(*frame, parent);
        }
        return frame;
    }

    // Position and skews, converted to radians with y up; absent attributes leave the values.
    void readPose(const XMLElement* element, BaseData* node) const {
        node->x = armatureFloatAttribute(element, _prefixed ? "tessel_x" : "x", node->x);
        // The two minus signs cancel for an absent attribute: a y of 5 becomes the fallback -5 and
        // then 5 again.
        node->y = -armatureFloatAttribute(element, _prefixed ? "tessel_y" : "y", -node->y);
        // Unlike the position, an absent skew sets 0 whatever the node held. A "kX" of 90 gives
        // about 1.571 and a "kY" of 90 about -1.571.
        node->skewX = armatureFloatAttribute(element, "kX", 0.0f) * kDegreesToRadians;
        node->skewY = armatureFloatAttribute(element, "kY", 0.0f) * -kDegreesToRadians;
    }

    ArmatureLoadContext& _context;
    const bool _prefixed;
};

} // namespace

// Fails when the text does not parse or has no root element. Skipped elements do not count as
// failure, so true can also mean that little or nothing was registered.
bool DataReaderHelper::addDataFromXmlContent(const std::string& content, ArmatureLoadContext& context) {
    // The first argument has entities such as &amp; decoded in names. The whitespace kept between
    // elements does no harm, since the readers step from element to element and take attributes
    // only.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(content.data(), content.size()) != tinyxml2::XML_SUCCESS) {
        tessel::log("armature: '%s' is no XML: %s", context.configFilePath.c_str(), document.ErrorStr());
        return false;
    }
    const XMLElement* root = document.RootElement();
    // A text holding nothing but a comment parses without an error, so the root needs a check of
    // its own.
    if (!root) {
        tessel::log("armature: '%s' is no XML: no root element", context.configFilePath.c_str());
        return false;
    }
    // Must come before the reader is built, because its constructor chooses the attribute names by
    // this value. A root without a version counts as 0 and uses the plain names.
    context.xmlVersion = armatureFloatAttribute(root, "version", 0.0f);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    XmlArmatureReader reader(context);
    // The armatures are registered first because readAnimation asks the manager for them. The
    // sections are found by name, so their order in the file does not matter.
    if (const XMLElement* armatures = root->FirstChildElement("armatures")) {
        for (const XMLElement* element = armatures->FirstChildElement("armature"); element;
             element = element->NextSiblingElement("armature")) {
            if (ArmatureData* armature = reader.readArmature(element)) {
                manager->addArmatureData(armature->name, armature, context.configFilePath);
                armature->release();
            }
        }
    }
    // The manager gets each animation under its armature's name, the same name readAnimation used
    // for the lookup.
    if (const XMLElement* animations = root->FirstChildElement("animations")) {
        for (const XMLElement* element = animations->FirstChildElement("animation"); element;
             element = element->NextSiblingElement("animation")) {
            if (AnimationData* animation = reader.readAnimation(element)) {
                manager->addAnimationData(animation->name, animation, context.configFilePath);
                animation->release();
            }
        }
    }
    // Textures refer to neither armatures nor animations while they are read, so a file may hold
    // this section alone.
    if (const XMLElement* atlas = root->FirstChildElement("TextureAtlas")) {
        for (const XMLElement* element = atlas->FirstChildElement("SubTexture"); element;
             element = element->NextSiblingElement("SubTexture")) {
            if (TextureData* texture = reader.readTexture(element)) {
                manager->addTextureData(texture->name, texture, context.configFilePath);
                texture->release();
            }
        }
    }
    return true;
}

} // namespace mosaic
