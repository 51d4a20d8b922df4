// The JSON form of armature data (".ExportJson", the form the game ships): radians, y up, positions
// times "content_scale". Missing keys and JSON null read as the defaults; a value of the wrong type
// reads as its default too, so a hand-edited file degrades instead of failing.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <new>
#include <string>
#include <vector>

#include "base/Log.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/ArmatureNumbers.h"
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
    if (!object.IsObject()) {
        return nullptr;
    }
    const auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

std::string stringOf(const Json& object, const char* key) {
    const char* text = DictionaryHelper::getInstance()->getStringValue(object, key, nullptr);
    return text ? std::string(text) : std::string();
}

// The file's objects are created with one reference that the owner's container takes over.
template <class T> T* make() {
    return new (std::nothrow) T();
}

class JsonArmatureReader {
public:
    explicit JsonArmatureReader(ArmatureLoadContext& context) : _context(context) {}

    void readNode(const Json& json, BaseData* node) const {
        node->x = _dic->getFloatValue(json, "x") * _context.contentScale;
        node->y = _dic->getFloatValue(json, "y") * _context.contentScale;
        node->zOrder = _dic->getIntValue(json, "z");
        node->skewX = _dic->getFloatValue(json, "kX");
        node->skewY = _dic->getFloatValue(json, "kY");
        node->scaleX = _dic->getFloatValue(json, "cX", 1.0f);
        node->scaleY = _dic->getFloatValue(json, "cY", 1.0f);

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
        auto* armature = make<ArmatureData>();
        if (!armature) {
            return nullptr;
        }
        armature->init();
        armature->name = stringOf(json, "name");
        armature->dataVersion = _dic->getFloatValue(json, "version", 0.1f);
        _context.dataVersion = armature->dataVersion;
        if (const Json* bones = arrayMember(json, "bone_data")) {
            for (const Json& boneJson : bones->GetArray()) {
                BoneData* bone = readBone(boneJson);
                if (bone) {
                    armature->addBoneData(bone);
                    bone->release();
                }
            }
        }
        return armature;
    }

    AnimationData* readAnimation(const Json& json) {
        auto* animation = make<AnimationData>();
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
        auto* texture = make<TextureData>();
        if (!texture) {
            return nullptr;
        }
        texture->init();
        texture->name = stringOf(json, "name");
        texture->width = _dic->getFloatValue(json, "width");
        texture->height = _dic->getFloatValue(json, "height");
        texture->pivotX = _dic->getFloatValue(json, "pX");
        texture->pivotY = _dic->getFloatValue(json, "pY");
        if (const Json* contours = arrayMember(json, "contour_data")) {
            for (const Json& contourJson : contours->GetArray()) {
                auto* contour = make<ContourData>();
                if (!contour) {
                    continue;
                }
                contour->init();
                if (const Json* vertices = arrayMember(contourJson, "vertex")) {
                    // The editor lists a contour's vertices the other way round.
                    for (rapidjson::SizeType i = vertices->Size(); i-- > 0;) {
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
    void readColor(const Json& color, BaseData* node) const {
        node->a = _dic->getIntValue(color, "a", 255);
        node->r = _dic->getIntValue(color, "r", 255);
        node->g = _dic->getIntValue(color, "g", 255);
        node->b = _dic->getIntValue(color, "b", 255);
        node->isUseColorInfo = true;
    }

    BoneData* readBone(const Json& json) {
        auto* bone = make<BoneData>();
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

    DisplayData* readDisplay(const Json& json) {
        const int type = _dic->getIntValue(json, "displayType", DISPLAY_SPRITE);
        DisplayData* display = nullptr;
        switch (type) {
        case DISPLAY_SPRITE: {
            auto* sprite = make<SpriteDisplayData>();
            if (!sprite) {
                return nullptr;
            }
            sprite->displayName = stringOf(json, "name");
            const Json* skins = arrayMember(json, "skin_data");
            // An empty skin list keeps the skin's defaults.
            if (skins && !skins->Empty()) {
                const Json& skin = (*skins)[0];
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
            display = make<ArmatureDisplayData>();
            if (display) {
                display->displayName = stringOf(json, "name");
            }
            break;
        case DISPLAY_PARTICLE:
            display = make<ParticleDisplayData>();
            if (display) {
                display->displayName = _context.baseFilePath + stringOf(json, "plist");
            }
            break;
        default:
            display = make<SpriteDisplayData>();
            break;
        }
        if (display) {
            display->displayType = type;
        }
        return display;
    }

    MovementData* readMovement(const Json& json) {
        auto* movement = make<MovementData>();
        if (!movement) {
            return nullptr;
        }
        movement->name = stringOf(json, "name");
        movement->duration = _dic->getIntValue(json, "dr");
        movement->durationTo = _dic->getIntValue(json, "to");
        movement->durationTween = _dic->getIntValue(json, "drTW");
        movement->loop = _dic->getBooleanValue(json, "lp", true);
        movement->tweenEasing = _dic->getIntValue(json, "twE");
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
        auto* bone = make<MovementBoneData>();
        if (!bone) {
            return nullptr;
        }
        bone->init();
        bone->delay = _dic->getFloatValue(json, "dl");
        bone->name = stringOf(json, "name");
        const bool durations = _context.dataVersion < DataReaderHelper::kVersionDurations;
        if (const Json* frames = arrayMember(json, "frame_data")) {
            for (const Json& frameJson : frames->GetArray()) {
                FrameData* frame = readFrame(frameJson);
                if (!frame) {
                    continue;
                }
                bone->addFrameData(frame);
                frame->release();
                if (durations) {
                    frame->frameIndex = armature_numbers::clampToInt(bone->duration);
                    bone->duration += static_cast<float>(frame->duration);
                }
            }
        }
        if (_context.dataVersion < DataReaderHelper::kVersionRotationPass) {
            DataReaderHelper::applyRotationContinuity(bone);
        }
        if (durations) {
            DataReaderHelper::appendClosingFrame(bone);
        }
        return bone;
    }

    FrameData* readFrame(const Json& json) {
        auto* frame = make<FrameData>();
        if (!frame) {
            return nullptr;
        }
        readNode(json, frame);
        frame->tweenEasing = _dic->getIntValue(json, "twE");
        frame->displayIndex = _dic->getIntValue(json, "dI");
        frame->blendFunc.src = static_cast<uint32_t>(_dic->getIntValue(json, "bd_src", 1));
        frame->blendFunc.dst = static_cast<uint32_t>(_dic->getIntValue(json, "bd_dst", 771));
        frame->isTween = _dic->getBooleanValue(json, "tweenFrame", true);
        frame->event = stringOf(json, "evt");
        if (_context.dataVersion < DataReaderHelper::kVersionDurations) {
            frame->duration = _dic->getIntValue(json, "dr", 1);
        } else {
            frame->frameIndex = _dic->getIntValue(json, "fi");
        }
        if (const Json* params = arrayMember(json, "twEP")) {
            const rapidjson::SizeType count = params->Size();
            if (count > 0) {
                std::vector<float> values(count, 0.0f);
                for (rapidjson::SizeType i = 0; i < count; ++i) {
                    if ((*params)[i].IsNumber()) {
                        values[i] = static_cast<float>((*params)[i].GetDouble());
                    }
                }
                frame->setEasingParams(values.data(), static_cast<int>(count));
            }
        }
        return frame;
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
        if (entry.IsNull()) {
            break;
        }
        if (!entry.IsString()) {
            continue;
        }
        std::string stem(entry.GetString(), entry.GetStringLength());
        const size_t dot = stem.find_last_of('.');
        if (dot != std::string::npos) {
            stem.erase(dot);
        }
        const std::string base = context.baseFilePath + stem;
        const std::string plist = base + ".plist";
        if (!files->isFileExist(plist)) {
            continue;
        }
        std::string image = base + ".pvr.ccz";
        if (!files->isFileExist(image)) {
            image = base + ".png";
            if (!files->isFileExist(image)) {
                continue;
            }
        }
        const tessel::ValueMap sheet = files->getValueMapFromFile(plist);
        if (sheet.find("particleLifespan") != sheet.end()) {
            continue;
        }
        manager->addSpriteFrameFromFile(plist, image, context.configFilePath);
    }
}

} // namespace

bool DataReaderHelper::addDataFromJsonContent(const std::string& content, ArmatureLoadContext& context) {
    const char* text = content.data();
    size_t length = content.size();
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        text += 3;
        length -= 3;
    }
    rapidjson::Document document;
    document.Parse(text, length);
    if (document.HasParseError()) {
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
    if (const Json* animations = arrayMember(document, "animation_data")) {
        for (const Json& json : animations->GetArray()) {
            if (AnimationData* animation = reader.readAnimation(json)) {
                manager->addAnimationData(animation->name, animation, context.configFilePath);
                animation->release();
            }
        }
    }
    if (const Json* textures = arrayMember(document, "texture_data")) {
        for (const Json& json : textures->GetArray()) {
            if (TextureData* texture = reader.readTexture(json)) {
                manager->addTextureData(texture->name, texture, context.configFilePath);
                texture->release();
            }
        }
    }

    if (manager->isAutoLoadSpriteFile()) {
        loadSheets(document, context);
    }
    return true;
}

} // namespace mosaic
