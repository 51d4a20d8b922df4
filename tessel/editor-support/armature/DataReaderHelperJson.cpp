// The JSON form of armature data (".ExportJson", the form the game ships): radians, y up, positions
// times "content_scale". Missing keys and JSON null read as the defaults; a value of the wrong type
// reads as its default too, so a hand-edited file degrades instead of failing.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/Log.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/DisplayData.h"
#include "editor-support/armature/FrameData.h"
#include "editor-support/armature/MovementBoneData.h"
#include "editor-support/armature/MovementData.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "platform/FileUtils.h"

namespace mosaic {

namespace {

using Json = rapidjson::Value;

// The array member, or null when it is absent, null or no array.
const Json* arrayMember(const Json& object, const char* key) {
    // FindMember may be called on an object alone, so an array element of another type, such as a
    // number among the bones, ends here and reads as having no such list.
    if (!object.IsObject()) {
        return nullptr;
    }
    // The iterator is compared with MemberEnd before it is dereferenced. Since null and scalars
    // give null here as well, callers need one check and can then loop without testing the type
    // again.
    const auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

// The null fallback is tested before a std::string is built from it, because constructing one from
// a null pointer is undefined. A missing name thus becomes an empty string, and the object is
// still read. The text travels as a plain char pointer, so it ends at the first zero character.
std::string stringOf(const Json& object, const char* key) {
    const char* text = DictionaryHelper::getInstance()->getStringValue(object, key, nullptr);
    return text ? std::string(text) : std::string();
}

// The members of a key frame, each read once.
enum class FrameKey {
    // The values double as bit numbers in the 32-bit mask of readFrame: X is bit 0 and
    // EasingParams bit 16. A new key needs a value below 32, a branch in frameKeyOf and a case in
    // readFrame.
    X,
    Y,
    Z,
    SkewX,
    SkewY,
    ScaleX,
    ScaleY,
    Color,
    TweenEasing,
    DisplayIndex,
    BlendSource,
    BlendDestination,
    TweenFrame,
    Event,
    Duration,
    FrameIndex,
    EasingParams,
};

// Sorts by length first, so a name is compared with the few keys of its own length and an unknown
// one mostly costs a single switch. "twEP" goes to the branch for 4 and cannot be taken for "twE".
// The result is a FrameKey as int, or -1 for a name that is no key.
int frameKeyOf(const Json& name) {
    const char* key = name.GetString();
    // The length given must be that of the literal: it guards memcmp from reading past either
    // text, and a name that merely starts like a key does not match.
    const auto is = [&name, key](const char* text, size_t length) {
        return name.GetStringLength() == length && std::memcmp(key, text, length) == 0;
    };
    switch (name.GetStringLength()) {
    case 1:
        // The switch has already fixed the length at 1, so comparing the one character is enough.
        return key[0] == 'x'   ? int(FrameKey::X)
               : key[0] == 'y' ? int(FrameKey::Y)
               : key[0] == 'z' ? int(FrameKey::Z)
                               : -1;
    case 2:
        if (is("kX", 2))
            return int(FrameKey::SkewX);
        if (is("kY", 2))
            return int(FrameKey::SkewY);
        if (is("cX", 2))
            return int(FrameKey::ScaleX);
        if (is("cY", 2))
            return int(FrameKey::ScaleY);
        if (is("dI", 2))
            return int(FrameKey::DisplayIndex);
        if (is("dr", 2))
            return int(FrameKey::Duration);
        if (is("fi", 2))
            return int(FrameKey::FrameIndex);
        return -1;
    case 3:
        if (is("twE", 3))
            return int(FrameKey::TweenEasing);
        if (is("evt", 3))
            return int(FrameKey::Event);
        return -1;
    case 4:
        return is("twEP", 4) ? int(FrameKey::EasingParams) : -1;
    case 5:
        return is("color", 5) ? int(FrameKey::Color) : -1;
    case 6:
        if (is("bd_src", 6))
            return int(FrameKey::BlendSource);
        if (is("bd_dst", 6))
            return int(FrameKey::BlendDestination);
        return -1;
    case 10:
        return is("tweenFrame", 10) ? int(FrameKey::TweenFrame) : -1;
    default:
        return -1;
    }
}

// As the dictionary helper reads them: a number or the default (null and other types included).
float floatOf(const Json& value, float fallback) {
    // A whole number counts as well, so 3 gives 3.0f, while the string "3" gives the fallback.
    return value.IsNumber() ? static_cast<float>(value.GetDouble()) : fallback;
}

int intOf(const Json& value, int fallback) {
    if (value.IsInt()) {
        return value.GetInt();
    }
    if (!value.IsNumber()) {
        return fallback;
    }
    // What arrives here is a fraction or a whole number beyond int. The range is checked first
    // because converting an out-of-range double to int is undefined: 2.7 is cut to 2, while
    // 3000000000 gives the fallback.
    const double number = value.GetDouble();
    return number >= double(INT_MIN) && number <= double(INT_MAX) ? static_cast<int>(number) : fallback;
}

// Builds one object tree per element of the file. A method that returns a pointer gives null when
// the allocation failed; otherwise the caller holds one reference, hands the object to its owner
// and then releases that reference. The context is shared state: contentScale must be set before
// the first read, and readArmature writes the dataVersion by which colours and frame times are
// later read.
class JsonArmatureReader {
public:
    // Keeps a reference to the context, not a copy, so the context has to outlive the reader.
    explicit JsonArmatureReader(ArmatureLoadContext& context) : _context(context) {}

    void readNode(const Json& json, BaseData* node) const {
        // Positions alone take the content scale: an "x" of 10 with a scale of 0.5 is stored as 5.
        // Skews are angles and scales are ratios, so they are stored as read.
        node->x = _dic->getFloatValue(json, "x") * _context.contentScale;
        node->y = _dic->getFloatValue(json, "y") * _context.contentScale;
        node->zOrder = _dic->getIntValue(json, "z");
        node->skewX = _dic->getFloatValue(json, "kX");
        node->skewY = _dic->getFloatValue(json, "kY");
        node->scaleX = _dic->getFloatValue(json, "cX", 1.0f);
        node->scaleY = _dic->getFloatValue(json, "cY", 1.0f);

        // The version decides where the colour is looked for, so dataVersion has to be that of the
        // armature being read. In both forms a node without a usable colour object keeps its
        // colour fields and its isUseColorInfo flag as they were.
        if (_context.dataVersion >= DataReaderHelper::kVersionColor) {
            const Json& color = _dic->getSubDictionary(json, "color");
            if (color.IsObject()) {
                readColor(color, node);
            }
        } else if (json.IsArray() && json.Size() > 0 && json[0].IsObject()) {
            // Before colour objects the editor wrote a node's colour as the first element of an array.
            readColor(json[0], node);
        }
    }

    ArmatureData* readArmature(const Json& json) {
        auto* armature = newArmatureData<ArmatureData>();
        if (!armature) {
            return nullptr;
        }
        armature->init();
        armature->name = stringOf(json, "name");
        armature->dataVersion = _dic->getFloatValue(json, "version", 0.1f);
        // This has to come before the bones, since readNode chooses the colour format by it. The
        // value also stays in the context after the method returns, and the animations are read
        // with it.
        _context.dataVersion = armature->dataVersion;
        if (const Json* bones = arrayMember(json, "bone_data")) {
            for (const Json& boneJson : bones->GetArray()) {
                BoneData* bone = readBone(boneJson);
                if (bone) {
                    armature->addBoneData(bone);
                    // Drops the reference this method got from readBone; the armature has been
                    // given the bone by then.
                    bone->release();
                }
            }
        }
        return armature;
    }

    // Depends on the dataVersion left by readArmature, because readMovementBone and readFrame use
    // it to choose between durations and frame indices. Movements that could not be allocated are
    // left out, and the rest are still added in file order.
    AnimationData* readAnimation(const Json& json) {
        auto* animation = newArmatureData<AnimationData>();
        if (!animation) {
            return nullptr;
        }
        animation->name = stringOf(json, "name");
        if (const Json* movements = arrayMember(json, "mov_data")) {
            for (const Json& movementJson : movements->GetArray()) {
                MovementData* movement = readMovement(movementJson);
                if (movement) {
                    animation->addMovement(movement);
                    movement->release();
                }
            }
        }
        return animation;
    }

    TextureData* readTexture(const Json& json) {
        auto* texture = newArmatureData<TextureData>();
        if (!texture) {
            return nullptr;
        }
        texture->init();
        texture->name = stringOf(json, "name");
        // Size, pivot and contour points are stored as written; the content scale is not applied
        // to them. The pivot is taken directly, whereas the XML reader derives it from pixels and
        // the size.
        texture->width = _dic->getFloatValue(json, "width");
        texture->height = _dic->getFloatValue(json, "height");
        texture->pivotX = _dic->getFloatValue(json, "pX");
        texture->pivotY = _dic->getFloatValue(json, "pY");
        if (const Json* contours = arrayMember(json, "contour_data")) {
            for (const Json& contourJson : contours->GetArray()) {
                auto* contour = newArmatureData<ContourData>();
                if (!contour) {
                    continue;
                }
                contour->init();
                // A contour without a "vertex" list is still added to the texture, just without
                // points.
                if (const Json* vertices = arrayMember(contourJson, "vertex")) {
                    // The editor lists a contour's vertices the other way round.
                    for (rapidjson::SizeType i = vertices->Size(); i-- > 0;) {
                        // The loop tests the unsigned index before lowering it, so it cannot wrap
                        // below zero: three vertices are visited as 2, 1, 0, and an empty list not
                        // at all.
                        const Json& vertex = (*vertices)[i];
                        contour->addVertex(
                            tessel::Vec2(_dic->getFloatValue(vertex, "x"), _dic->getFloatValue(vertex, "y")));
                    }
                }
                texture->addContourData(contour);
                contour->release();
            }
        }
        return texture;
    }

private:
    // A missing channel counts as 255, so {"a": 128} gives half-transparent white. The flag is set
    // even when every channel is at its default, because the presence of the colour object is what
    // counts.
    void readColor(const Json& color, BaseData* node) const {
        node->a = _dic->getIntValue(color, "a", 255);
        node->r = _dic->getIntValue(color, "r", 255);
        node->g = _dic->getIntValue(color, "g", 255);
        node->b = _dic->getIntValue(color, "b", 255);
        node->isUseColorInfo = true;
    }

    BoneData* readBone(const Json& json) {
        auto* bone = newArmatureData<BoneData>();
        if (!bone) {
            return nullptr;
        }
        bone->init();
        readNode(json, bone);
        bone->name = stringOf(json, "name");
        bone->parentName = stringOf(json, "parent");
        if (const Json* displays = arrayMember(json, "display_data")) {
            for (const Json& displayJson : displays->GetArray()) {
                DisplayData* display = readDisplay(displayJson);
                if (display) {
                    bone->addDisplayData(display);
                    display->release();
                }
            }
        }
        return bone;
    }

    // The "displayType" number picks the class to allocate, and each type takes its name from its
    // own key. A missing type means a sprite.
    DisplayData* readDisplay(const Json& json) {
        const int type = _dic->getIntValue(json, "displayType", DISPLAY_SPRITE);
        DisplayData* display = nullptr;
        switch (type) {
        case DISPLAY_SPRITE: {
            auto* sprite = newArmatureData<SpriteDisplayData>();
            if (!sprite) {
                return nullptr;
            }
            sprite->displayName = stringOf(json, "name");
            const Json* skins = arrayMember(json, "skin_data");
            // An empty skin list keeps the skin's defaults.
            if (skins && !skins->Empty()) {
                // The first skin is the one used; further entries in the list are ignored.
                const Json& skin = (*skins)[0];
                // A reference into the sprite, so the assignments below change the sprite's own
                // skin and nothing has to be stored back.
                BaseData& skinData = sprite->skinData;
                skinData.x = _dic->getFloatValue(skin, "x") * _context.contentScale;
                skinData.y = _dic->getFloatValue(skin, "y") * _context.contentScale;
                skinData.scaleX = _dic->getFloatValue(skin, "cX", 1.0f);
                skinData.scaleY = _dic->getFloatValue(skin, "cY", 1.0f);
                // The editor's own default for a skin's skews is 1 radian, not 0.
                skinData.skewX = _dic->getFloatValue(skin, "kX", 1.0f);
                skinData.skewY = _dic->getFloatValue(skin, "kY", 1.0f);
            }
            display = sprite;
            break;
        }
        case DISPLAY_ARMATURE:
            display = newArmatureData<ArmatureDisplayData>();
            if (display) {
                display->displayName = stringOf(json, "name");
            }
            break;
        case DISPLAY_PARTICLE:
            display = newArmatureData<ParticleDisplayData>();
            if (display) {
                // A particle display is named by a file, so its "plist" is resolved against the
                // context and the resulting path takes the place of the name.
                display->displayName = DataReaderHelper::namedFilePath(_context, stringOf(json, "plist"));
            }
            break;
        default:
            // An unknown type still yields an object, without a name, so the bone's later displays
            // keep their places in the list.
            display = newArmatureData<SpriteDisplayData>();
            break;
        }
        if (display) {
            // The number from the file is stored as it stands. For an unknown type, say 7, the
            // object is a SpriteDisplayData whose displayType is 7.
            display->displayType = type;
        }
        return display;
    }

    MovementData* readMovement(const Json& json) {
        auto* movement = newArmatureData<MovementData>();
        if (!movement) {
            return nullptr;
        }
        movement->name = stringOf(json, "name");
        movement->duration = _dic->getIntValue(json, "dr");
        movement->durationTo = _dic->getIntValue(json, "to");
        movement->durationTween = _dic->getIntValue(json, "drTW");
        movement->loop = _dic->getBooleanValue(json, "lp", true);
        movement->tweenEasing = _dic->getIntValue(json, "twE");
        // "sc" counts only in a movement that also has "dr": {"dr": 10, "sc": 0.5} gives 0.5,
        // while {"sc": 0.5} alone gives 1.
        movement->scale = _dic->hasMember(json, "dr") ? _dic->getFloatValue(json, "sc", 1.0f) : 1.0f;
        if (const Json* bones = arrayMember(json, "mov_bone_data")) {
            for (const Json& boneJson : bones->GetArray()) {
                MovementBoneData* bone = readMovementBone(boneJson);
                if (bone) {
                    movement->addMovementBoneData(bone);
                    bone->release();
                }
            }
        }
        return movement;
    }

    MovementBoneData* readMovementBone(const Json& json) {
        auto* bone = newArmatureData<MovementBoneData>();
        if (!bone) {
            return nullptr;
        }
        bone->init();
        bone->delay = _dic->getFloatValue(json, "dl");
        bone->name = stringOf(json, "name");
        // Files below this version give each frame a length and leave its position to be worked
        // out; later ones write the position as "fi". readFrame makes the same comparison, so the
        // two have to stay alike.
        const bool durations = _context.dataVersion < DataReaderHelper::kVersionDurations;
        if (const Json* frames = arrayMember(json, "frame_data")) {
            for (const Json& frameJson : frames->GetArray()) {
                FrameData* frame = readFrame(frameJson);
                if (!frame) {
                    continue;
                }
                bone->addFrameData(frame);
                // The frame is still used below: after addFrameData the track refers to it, and
                // only the reference from readFrame is dropped here.
                frame->release();
                if (durations) {
                    // Called once per frame in file order, directly after the frame joined the
                    // track, since a position built from durations depends on the frames before
                    // it.
                    DataReaderHelper::placeByDuration(bone, frame);
                }
            }
        }
        // Runs once, after the last frame, and gets the version because tracks from older files
        // were timed differently.
        DataReaderHelper::finishTrack(bone, _context.dataVersion);
        return bone;
    }

    // Key frames are most of a file: their members are taken in one pass rather than looked up one
    // key at a time. The first of duplicate members counts, as a lookup would find it.
    FrameData* readFrame(const Json& json) {
        auto* frame = newArmatureData<FrameData>();
        if (!frame) {
            return nullptr;
        }
        if (!json.IsObject()) {
            // Only an older file's colour can be read from a frame that is no object.
            readNode(json, frame);
            // Such a frame is still returned and added, so the number of frames in the track
            // matches the list in the file.
            return frame;
        }
        const bool durations = _context.dataVersion < DataReaderHelper::kVersionDurations;
        // One bit for each FrameKey already met. With {"x": 1, "x": 2} the second "x" finds bit 0
        // set and is skipped, so 1 counts.
        uint32_t seen = 0;
        for (const auto& member : json.GetObject()) {
            const int key = frameKeyOf(member.name);
            // The test for a negative key has to come first, because shifting by -1 is undefined.
            if (key < 0 || (seen & (1u << key))) {
                continue;
            }
            seen |= 1u << key;
            const Json& value = member.value;
            // A member the frame lacks reaches no case, so its field keeps what newArmatureData
            // gave it. The fallbacks below apply to members that are present but null or of
            // another type.
            switch (static_cast<FrameKey>(key)) {
            case FrameKey::X:
                frame->x = floatOf(value, 0.0f) * _context.contentScale;
                break;
            case FrameKey::Y:
                frame->y = floatOf(value, 0.0f) * _context.contentScale;
                break;
            case FrameKey::Z:
                frame->zOrder = intOf(value, 0);
                break;
            case FrameKey::SkewX:
                frame->skewX = floatOf(value, 0.0f);
                break;
            case FrameKey::SkewY:
                frame->skewY = floatOf(value, 0.0f);
                break;
            case FrameKey::ScaleX:
                frame->scaleX = floatOf(value, 1.0f);
                break;
            case FrameKey::ScaleY:
                frame->scaleY = floatOf(value, 1.0f);
                break;
            case FrameKey::Color:
                // In older files a "color" member of a frame object is passed over, just as
                // readNode does for a bone object.
                if (_context.dataVersion >= DataReaderHelper::kVersionColor && value.IsObject()) {
                    readColor(value, frame);
                }
                break;
            case FrameKey::TweenEasing:
                frame->tweenEasing = intOf(value, 0);
                break;
            case FrameKey::DisplayIndex:
                frame->displayIndex = intOf(value, 0);
                break;
            case FrameKey::BlendSource:
                // The fallbacks 1 and 771 are GL_ONE and GL_ONE_MINUS_SRC_ALPHA, the same pair
                // blendOf gives for an unlisted blend type in the XML form.
                frame->blendFunc.src = static_cast<uint32_t>(intOf(value, 1));
                break;
            case FrameKey::BlendDestination:
                frame->blendFunc.dst = static_cast<uint32_t>(intOf(value, 771));
                break;
            case FrameKey::TweenFrame:
                // Null stands for the default, which is true. Anything else has to be a literal
                // true: the number 1 or the string "true" turns tweening off.
                frame->isTween = value.IsNull() || value.IsTrue();
                break;
            case FrameKey::Event:
                if (value.IsString()) {
                    // The length is passed along, so the text is taken whole even if it contains a
                    // zero character.
                    frame->event.assign(value.GetString(), value.GetStringLength());
                }
                break;
            case FrameKey::Duration:
                // "dr" and "fi" exclude each other by version: a file that carries both has one of
                // them ignored, so a frame is never timed twice.
                if (durations) {
                    frame->duration = intOf(value, 1);
                }
                break;
            case FrameKey::FrameIndex:
                if (!durations) {
                    frame->frameIndex = intOf(value, 0);
                }
                break;
            case FrameKey::EasingParams:
                readEasingParams(value, frame);
                break;
            }
        }
        return frame;
    }

    static void readEasingParams(const Json& params, FrameData* frame) {
        if (!params.IsArray() || params.Empty()) {
            return;
        }
        const rapidjson::SizeType count = params.Size();
        // An element that is no number keeps its place as 0, so the parameters after it do not
        // shift: [0.1, null, 0.3] becomes 0.1, 0, 0.3.
        std::vector<float> values(count, 0.0f);
        for (rapidjson::SizeType i = 0; i < count; ++i) {
            values[i] = floatOf(params[i], 0.0f);
        }
        // The pointer leads into a local vector and is good only until this call returns.
        frame->setEasingParams(values.data(), static_cast<int>(count));
    }

    ArmatureLoadContext& _context;
    DictionaryHelper* _dic = DictionaryHelper::getInstance();
};

// The sheets the file names: stem.plist with stem.pvr.ccz (preferred) or stem.png beside it; property
// lists of particle systems share the folder and are left out.
void loadSheets(const Json& root, const ArmatureLoadContext& context) {
    const Json* stems = arrayMember(root, "config_file_path");
    if (!stems) {
        return;
    }
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    for (const Json& entry : stems->GetArray()) {
        // A null ends the list, while an entry of another wrong type is merely skipped:
        // ["a.plist", null, "b.plist"] loads at most the first sheet.
        if (entry.IsNull()) {
            break;
        }
        if (!entry.IsString()) {
            continue;
        }
        std::string stem(entry.GetString(), entry.GetStringLength());
        // Cuts at the last dot, so "hero.0.plist" becomes "hero.0", and a name without a dot is
        // used whole.
        const size_t dot = stem.find_last_of('.');
        if (dot != std::string::npos) {
            stem.erase(dot);
        }
        // Each file by its own name: a link beside the data file may lead out of the root it lies in.
        const std::string base = DataReaderHelper::namedFilePath(context, stem);
        // An empty path means the name could not be resolved. It is carried on as an empty plist,
        // so the one check below covers both steps.
        const std::string plist =
            base.empty() ? base : DataReaderHelper::namedFilePath(context, stem + ".plist");
        if (plist.empty() || !files->isFileExist(plist)) {
            continue;
        }
        std::string image = DataReaderHelper::namedFilePath(context, stem + ".pvr.ccz");
        if (image.empty() || !files->isFileExist(image)) {
            image = DataReaderHelper::namedFilePath(context, stem + ".png");
            // Without either image the entry is dropped before its property list is parsed.
            if (image.empty() || !files->isFileExist(image)) {
                continue;
            }
        }
        const tessel::ValueMap sheet = files->getValueMapFromFile(plist);
        // This key marks a particle system, whose file has the same ending and may have an image
        // beside it, so the file name alone cannot tell it from a sheet.
        if (sheet.find("particleLifespan") != sheet.end()) {
            continue;
        }
        manager->addSpriteFrameFromFile(plist, image, context.configFilePath);
    }
}

} // namespace

// Fails only when the text does not parse or its root is no object; missing sections are simply
// not read, and {} succeeds. The order of the steps matters: the content scale first, then the
// armatures, which set the data version, then the animations, which need it.
bool DataReaderHelper::addDataFromJsonContent(const std::string& content, ArmatureLoadContext& context) {
    const char* text = content.data();
    size_t length = content.size();
    // Steps over a UTF-8 byte order mark. The length test keeps the three reads inside the text; a
    // file holding nothing but the mark goes on with length 0 and fails as an empty document.
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        text += 3;
        length -= 3;
    }
    rapidjson::Document document;
    document.Parse(text, length);
    if (document.HasParseError()) {
        // The offset counts from where parsing began: after a byte order mark, byte 10 here is
        // byte 13 of the file.
        tessel::log("armature: '%s' is no JSON: %s at byte %zu", context.configFilePath.c_str(),
                    rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset());
        return false;
    }
    if (!document.IsObject()) {
        tessel::log("armature: '%s' is no JSON object", context.configFilePath.c_str());
        return false;
    }

    DictionaryHelper* dic = DictionaryHelper::getInstance();
    context.contentScale = dic->getFloatValue(document, "content_scale", 1.0f);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    JsonArmatureReader reader(context);
    if (const Json* armatures = arrayMember(document, "armature_data")) {
        for (const Json& json : armatures->GetArray()) {
            if (ArmatureData* armature = reader.readArmature(json)) {
                manager->addArmatureData(armature->name, armature, context.configFilePath);
                armature->release();
            }
        }
    }
    // With several armatures in one file, the version of the last one read applies to every
    // animation here.
    if (const Json* animations = arrayMember(document, "animation_data")) {
        for (const Json& json : animations->GetArray()) {
            if (AnimationData* animation = reader.readAnimation(json)) {
                manager->addAnimationData(animation->name, animation, context.configFilePath);
                animation->release();
            }
        }
    }
    // Textures use neither the content scale nor the version, so their place in the order is free.
    if (const Json* textures = arrayMember(document, "texture_data")) {
        for (const Json& json : textures->GetArray()) {
            if (TextureData* texture = reader.readTexture(json)) {
                manager->addTextureData(texture->name, texture, context.configFilePath);
                texture->release();
            }
        }
    }

    // Sheets that cannot be found or loaded do not change the result; the armature data is
    // registered by then.
    if (manager->isAutoLoadSpriteFile()) {
        loadSheets(document, context);
    }
    return true;
}

} // namespace mosaic
