/*
 * Turns a slot's display data into a node and later drives the shown node from its bone. Creation
 * branches on displayType and stores the node in the slot; sprites also take their anchor and
 * contours from texture data. DisplayManager calls createDisplay while it fills its list.
 * updateDisplay works on the node the bone reports as shown, and moves the node before its
 * contours because they are placed by the node's own transform.
 */
#include "editor-support/armature/DisplayFactory.h"

#include "2d/ParticleSystemQuad.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/BaseData.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/BoneData.h"
#include "editor-support/armature/ColliderDetector.h"
#include "editor-support/armature/DecorativeDisplay.h"
#include "editor-support/armature/DisplayData.h"
#include "editor-support/armature/Skin.h"
#include "editor-support/armature/TextureData.h"
#include "editor-support/armature/TransformHelp.h"
#include "editor-support/armature/Tween.h"

namespace mosaic {

namespace {

// "hand.png" and "hand" both name the texture data "hand".
std::string withoutExtension(const std::string& name) {
    // Cuts at the last dot only: "arm.left.png" gives "arm.left".
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

// The cast in createSpriteDisplay relies on displayType matching the data's class. A slot without
// data, or with DISPLAY_NONE, is left as it is.
void DisplayFactory::createDisplay(Bone* bone, DecorativeDisplay* slot) {
    const DisplayData* data = slot->getDisplayData();
    if (data == nullptr) {
        return;
    }
    switch (data->displayType) {
    case DISPLAY_SPRITE:
        createSpriteDisplay(bone, slot);
        break;
    case DISPLAY_ARMATURE:
        createArmatureDisplay(bone, slot);
        break;
    case DISPLAY_PARTICLE:
        createParticleDisplay(bone, slot);
        break;
    default:
        break;
    }
}

void DisplayFactory::createSpriteDisplay(Bone* bone, DecorativeDisplay* slot) {
    const auto* data = static_cast<const SpriteDisplayData*>(slot->getDisplayData());
    const std::string stem = withoutExtension(data->displayName);
    // Both "hand" and "hand.png" ask for the frame "hand.png"; an empty name gives a skin without
    // a frame.
    Skin* skin = stem.empty() ? Skin::create() : Skin::createWithSpriteFrameName(stem + ".png");
    // Stored before the null test, so a skin that could not be made empties the slot.
    slot->setDisplay(skin);
    if (skin == nullptr) {
        return;
    }
    skin->setBone(bone);
    initSpriteDisplay(bone, slot, data->displayName, skin);
    if (Armature* armature = bone->getArmature()) {
        const ArmatureData* armatureData = armature->getArmatureData();
        // From COMBINED_DATA_VERSION on, the skin's placement comes from its own display data; for
        // lower versions, or without armature data, the bone's data supplies it.
        if (armatureData != nullptr && armatureData->dataVersion >= COMBINED_DATA_VERSION) {
            skin->setSkinData(data->skinData);
        } else {
            skin->setSkinData(*bone->getBoneData());
        }
    }
}

void DisplayFactory::initSpriteDisplay(Bone* bone, DecorativeDisplay* slot, const std::string& displayName,
                                       Skin* skin) {
    const TextureData* texture =
        ArmatureDataManager::getInstance()->getTextureData(withoutExtension(displayName));
    if (texture == nullptr) {
        return;
    }
    skin->setAnchorPoint(tessel::Vec2(texture->pivotX, texture->pivotY));
    if (!texture->contourDataList.empty()) {
        if (ColliderDetector* detector = ColliderDetector::create(bone)) {
            detector->addContourDataList(texture->contourDataList);
            slot->setColliderDetector(detector);
        }
    }
}

void DisplayFactory::createArmatureDisplay(Bone* bone, DecorativeDisplay* slot) {
    slot->setDisplay(Armature::create(slot->getDisplayData()->displayName, bone));
}

void DisplayFactory::createParticleDisplay(Bone* bone, DecorativeDisplay* slot) {
    tessel::ParticleSystemQuad* system =
        tessel::ParticleSystemQuad::create(slot->getDisplayData()->displayName);
    if (system == nullptr) {
        return;
    }
    system->removeFromParentAndCleanup(true);
    system->cleanup();
    // The armature updates and draws the system; it only needs the armature above it for world space.
    if (Armature* armature = bone->getArmature()) {
        system->setParent(armature);
    }
    slot->setDisplay(system);
}

void DisplayFactory::updateDisplay(Bone* bone, float dt, bool dirty) {
    tessel::Node* display = bone->getDisplayRenderNode();
    if (display == nullptr) {
        return;
    }
    switch (bone->getDisplayRenderNodeType()) {
    case DISPLAY_SPRITE:
        // A skin has only the bone to follow here, so it can wait for a dirty bone. Particle
        // systems and child armatures also run on dt and are updated on every call.
        if (dirty) {
            static_cast<Skin*>(display)->updateArmatureTransform();
        }
        break;
    case DISPLAY_PARTICLE:
        updateParticleDisplay(bone, display, dt);
        break;
    case DISPLAY_ARMATURE: {
        auto* child = static_cast<Armature*>(display);
        child->sortAllChildren();
        child->update(dt);
        break;
    }
    default: {
        const tessel::Mat4 transform = bone->getNodeToArmatureTransform();
        display->setAdditionalTransform(&transform);
        break;
    }
    }

    ColliderDetector* collider = bone->getShownColliderDetector();
    if (dirty && collider != nullptr) {
        // Contours are in the display's own space, measured from its anchor point.
        tessel::Mat4 displayTransform = display->getNodeToParentTransform();
        const tessel::Vec2 anchor = display->getAnchorPointInPoints();
        const float* m = displayTransform.m;
        // The anchor goes through the display's matrix and becomes the new origin. With scale 2,
        // no rotation, translation (100, 50) and anchor (10, 5), ax = 2 * 10 + 100 = 120 and ay =
        // 2 * 5 + 50 = 60, so contour point (0, 0) lands on (120, 60).
        const float ax = m[0] * anchor.x + m[4] * anchor.y + m[12];
        const float ay = m[1] * anchor.x + m[5] * anchor.y + m[13];
        displayTransform.m[12] = ax;
        displayTransform.m[13] = ay;
        // The display's matrix applies first, then the armature's, which puts the contours in the
        // space of the armature's parent.
        const tessel::Mat4 toArmatureParent =
            bone->getArmature()->getNodeToParentTransform() * displayTransform;
        collider->updateTransform(toArmatureParent);
    }
}

void DisplayFactory::updateParticleDisplay(Bone* bone, tessel::Node* display, float dt) {
    auto* system = static_cast<tessel::ParticleSystemQuad*>(display);
    BaseData values;
    // The bone's matrix is split into separate values because the system is placed through its
    // position and scale setters.
    TransformHelp::matrixToNode(bone->getNodeToArmatureTransform(), values);
    system->setPositionXY(values.x, values.y);
    system->setScaleX(values.scaleX);
    system->setScaleY(values.scaleY);
    system->update(dt);
}

} // namespace mosaic
