/*
 * Builds figures by wrapping an armature in a node, and plays movements on them. The factories all
 * lead through create to init, which consults FigureMisses, loads the data file if needed, builds
 * the armature and scales it by kind. A figure that cannot be loaded is still a usable node, only
 * without a child, so callers can place it as usual but must expect getArmature() to be null.
 * FigureMisses is shared by all figures and keeps repeated failures from being retried or logged
 * again.
 */
#include "figures/GameArmtr.h"

#include "base/Create.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ParamRecords.h"
#include "editor-support/armature/AnimationData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "figures/FigureMisses.h"
#include "platform/FileUtils.h"

const std::string ANI_WALK = "walk";
const std::string ANI_STAND = "stand";
const std::string ANI_WIN = "win";
const std::string ANI_ATTACK = "attack01";
const std::string ANI_ATTACK2 = "attack02";
const std::string ANI_BUFF_DEF = "buff_6";
const std::string ANI_BUFF_HP = "buff_7";
const std::string ANI_BUFF_ATT = "buff_12";
const std::string ANI_MONSTER_STAND = "stand";
const std::string ANI_MONSTER_ATTACK = "attack0";
const std::string ANI_MONSTER_ATTACK_FAR = "attack100";
const std::string EVT_ACT = "act";
const std::string EVT_SKILL_ACT = "skill_act";
const std::string EVT_SKILL_HURT = "skill_hurt";

namespace {

// The fixed figures: the folder under the bundle and the armature of the same name.
GameArmtr* createFixed(const char* folder, const char* armature, int kind) {
    return GameArmtr::create(folder, armature, armature, kind);
}

// Why the armature cannot be made, or null when the data manager now holds it. A missing file is found
// before the manager is asked, so that it logs no second line of its own.
const char* loadArmatureData(const std::string& path, const std::string& armature) {
    mosaic::ArmatureDataManager* manager = mosaic::ArmatureDataManager::getInstance();
    // A file that is already loaded skips both the disk check and the parse, so further figures
    // from it only need the name lookup below.
    if (!mosaic::DataReaderHelper::getInstance()->isConfigFileLoaded(path)) {
        if (!tessel::FileUtils::getInstance()->isFileExist(path)) {
            return "its data file is missing";
        }
        if (!manager->addArmatureFileInfo(path)) {
            return "its data file does not load";
        }
    }
    // Both records are required: one describes the armature, the other holds the movements that
    // playAnimation looks up. The lookup uses the name alone, not the path.
    if (manager->getArmatureData(armature) == nullptr || manager->getAnimationData(armature) == nullptr) {
        return "the data file holds no armature of that name";
    }
    return nullptr;
}

} // namespace

std::string GameArmtr::dataFilePath(const std::string& folder, const std::string& armature) {
    // Folder "skills/buff" with armature "buff" gives "skills/buff/buff.ExportJson".
    return folder + "/" + armature + ".ExportJson";
}

GameArmtr* GameArmtr::create(const std::string& folder, const std::string& file, const std::string& armature,
                             int kind) {
    return tessel::autoreleasedOrNull(new (std::nothrow) GameArmtr(), [&](GameArmtr& figure) {
        return figure.init(folder, file, armature, kind);
    });
}

GameArmtr* GameArmtr::createWithRes(const RoleRes& record) {
    // armatureCopy is the field that selects the data file and the armature; record.armature lands
    // in the parameter that init ignores.
    return create(record.folder, record.armature, record.armatureCopy, kKindRole);
}

GameArmtr* GameArmtr::createMonster(const std::string& name) {
    // The name serves as folder, file and armature alike, so a monster's folder, data file and
    // armature must all share it.
    return create(tessel::joinText("monsters/", name), name, name, kKindMonster);
}

GameArmtr* GameArmtr::createSkill(const std::string& name) {
    return create(tessel::joinText("skills/", name), name, name, kKindSkill);
}

GameArmtr* GameArmtr::createBuff() {
    return createFixed("skills/buff", "buff", kKindBuff);
}

GameArmtr* GameArmtr::createDart() {
    return createFixed("roles/feibiao", "feibiao", kKindDart);
}

GameArmtr* GameArmtr::createHit() {
    return createFixed("skills/hit", "hit", kKindHit);
}

GameArmtr* GameArmtr::createCrushIcon() {
    return createFixed("items/crush_icon", "crush_icon", kKindCrushIcon);
}

GameArmtr* GameArmtr::createCrushEffect() {
    return createFixed("items/crush_effect", "crush_effect", kKindCrushEffect);
}

GameArmtr* GameArmtr::createCreateEffect() {
    return createFixed("items/create", "create", kKindCreateEffect);
}

GameArmtr* GameArmtr::createIconSkillEffect() {
    return createFixed("items/icon_skill_effect", "icon_skill_effect", kKindIconSkillEffect);
}

GameArmtr* GameArmtr::createItemEffect() {
    return createFixed("items/item_effect", "item_effect", kKindItemEffect);
}

GameArmtr* GameArmtr::createSpecialIcon() {
    return createFixed("items/special_icon", "special_icon", kKindSpecialIcon);
}

GameArmtr* GameArmtr::createSpecialIconEx() {
    return createFixed("items/special_icon_ex", "special_icon_ex", kKindSpecialIconEx);
}

bool GameArmtr::init(const std::string& folder, const std::string& /*file*/, const std::string& armature,
                     int kind) {
    if (!Node::init()) {
        return false;
    }
    // Set before the early returns, so that getKind() is right even for a figure without an
    // armature.
    _kind = kind;
    const std::string path = dataFilePath(folder, armature);
    FigureMisses* misses = FigureMisses::getInstance();
    if (misses != nullptr && misses->isArmatureMissing(path, armature)) {
        // A known miss ends here without touching the disk or the log. Returning true keeps the
        // empty wrapper alive, where false would report the creation as failed.
        return true;
    }
    const char* reason = loadArmatureData(path, armature);
    if (reason == nullptr) {
        // Data that loaded can still fail to build, and that failure joins the same reporting path
        // below.
        _armature = mosaic::Armature::create(armature);
        if (_armature == nullptr) {
            reason = "the armature cannot be built";
        }
    }
    if (reason != nullptr) {
        // noteArmature is true only for the first report of this path and armature; without a
        // FigureMisses instance every failure is logged.
        if (misses == nullptr || misses->noteArmature(path, armature)) {
            tessel::log("game armature: no figure '%s' from '%s' (kind %d): %s", armature.c_str(),
                        path.c_str(), kind, reason);
        }
        return true;
    }
    addChild(_armature);
    _armature->setPositionXY(0.0f, 0.0f);
    // Scaling applies to the child, so the wrapper's own scale stays 1 and callers can change it
    // without losing the kind's size. Kinds not listed keep the armature's own scale.
    switch (kind) {
    case kKindRole:
        _armature->setScale(0.81f);
        break;
    case kKindDart:
        _armature->setScale(0.8f);
        break;
    case kKindMonster:
        // The negative x scale mirrors the figure while keeping the same size as on y; changing
        // one value means changing the other to keep proportions.
        _armature->setScaleX(-0.2f);
        _armature->setScaleY(0.2f);
        break;
    default:
        break;
    }
    return true;
}

void GameArmtr::playAnimation(const std::string& name, int durationTo, int loop) {
    // An empty wrapper accepts the call quietly, since its miss was already recorded in init.
    if (_armature == nullptr) {
        return;
    }
    mosaic::ArmatureAnimation* animation = _armature->getAnimation();
    const mosaic::AnimationData* data = animation->getAnimationData();
    // The name is checked before play is called, so an unknown movement leaves whatever is running
    // untouched. Missing animation data is treated the same way.
    if (data == nullptr || data->getMovement(name) == nullptr) {
        FigureMisses* misses = FigureMisses::getInstance();
        // Misses are keyed by armature name and movement, so many figures of one armature produce
        // a single line.
        if (misses == nullptr || misses->noteMovement(_armature->getName(), name)) {
            tessel::log("game armature: '%s' has no movement '%s'; nothing plays",
                        _armature->getName().c_str(), name.c_str());
        }
        return;
    }
    animation->play(name, durationTo, loop);
}
