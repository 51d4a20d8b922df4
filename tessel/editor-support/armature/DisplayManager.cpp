/*
 * Keeps a bone's list of display slots and shows at most one of them. Slots come from the bone
 * data or from addDisplay, and changeDisplayWithIndex picks one by index.
 * setCurrentDecorativeDisplay then does the swap: it switches the colliders, detaches the old
 * node, retains the new one and tells the bone what is shown. A negative _displayIndex means that
 * no slot is chosen. init has to come first, since the other steps use _bone.
 */
#include "editor-support/armature/DisplayManager.h"

#include "2d/Node.h"
#include "2d/ParticleSystemQuad.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/BoneData.h"
#include "editor-support/armature/ColliderDetector.h"
#include "editor-support/armature/DecorativeDisplay.h"
#include "editor-support/armature/DisplayFactory.h"
#include "editor-support/armature/Skin.h"

namespace mosaic {

DisplayManager::~DisplayManager() {
    _decoDisplayList.clear();
    if (_displayRenderNode != nullptr) {
        // setCurrentDecorativeDisplay took a separate reference on the shown node, so the node
        // outlives the cleared slots and can be detached before that reference is dropped.
        _displayRenderNode->removeFromParentAndCleanup(true);
        _displayRenderNode->release();
        _displayRenderNode = nullptr;
    }
}

bool DisplayManager::init(Bone* bone) {
    _bone = bone;
    initDisplayList(bone->getBoneData());
    return true;
}

void DisplayManager::initDisplayList(BoneData* boneData) {
    // New data on a bone that shows a slot: the shown slot goes with the list, so it is taken down
    // first and the same index shown again from the new slots.
    const int shown = _displayIndex;
    if (_currentDecoDisplay != nullptr || _displayRenderNode != nullptr) {
        setCurrentDecorativeDisplay(nullptr);
    }
    // Reset so that changeDisplayWithIndex below does not take the old index for one already
    // shown. If index 2 was shown and the new list has three slots, 2 is shown again; with two
    // slots nothing is shown and the index stays -1.
    _displayIndex = -1;
    _decoDisplayList.clear();
    if (boneData == nullptr) {
        return;
    }
    for (DisplayData* data : boneData->displayDataList) {
        DecorativeDisplay* slot = DecorativeDisplay::create();
        slot->setDisplayData(data);
        DisplayFactory::createDisplay(_bone, slot);
        _decoDisplayList.pushBack(slot);
    }
    if (shown >= 0 && size_t(shown) < _decoDisplayList.size()) {
        changeDisplayWithIndex(shown, _forceChangeDisplay);
    }
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayByIndex(int index) const {
    TS_FAIL_IF(index < 0 || size_t(index) >= _decoDisplayList.size(), nullptr,
               "armature: bone '%s' has no display %d (it has %zu)", _bone->getName().c_str(), index,
               _decoDisplayList.size());
    return _decoDisplayList.at(size_t(index));
}

// An index inside the list replaces that slot's contents; any other appends a slot. With two
// slots, index 1 replaces the second, while -1 or 5 adds a third, at index 2.
void DisplayManager::addDisplay(tessel::Node* display, int index) {
    DecorativeDisplay* slot = nullptr;
    if (index >= 0 && size_t(index) < _decoDisplayList.size()) {
        slot = _decoDisplayList.at(size_t(index));
    } else {
        slot = DecorativeDisplay::create();
        _decoDisplayList.pushBack(slot);
    }

    DisplayData* displayData = nullptr;
    if (auto* skin = dynamic_cast<Skin*>(display)) {
        skin->setBone(_bone);
        auto* spriteData = SpriteDisplayData::create();
        displayData = spriteData;
        DisplayFactory::initSpriteDisplay(_bone, slot, skin->getDisplayName(), skin);
        // The skin takes the place of the display it replaces, or of the nearest earlier one.
        const SpriteDisplayData* place = dynamic_cast<SpriteDisplayData*>(slot->getDisplayData());
        // For an appended slot the search starts just before it: with three slots, at index 3 - 2
        // = 1. It ends at the first slot that has data, even if that is no sprite; place is then
        // null and the new skinData keeps its defaults.
        if (place == nullptr) {
            for (int i = int(_decoDisplayList.size()) - 2; i >= 0; --i) {
                DisplayData* earlier = _decoDisplayList.at(size_t(i))->getDisplayData();
                if (earlier != nullptr) {
                    place = dynamic_cast<SpriteDisplayData*>(earlier);
                    break;
                }
            }
        }
        if (place != nullptr) {
            spriteData->skinData.copy(&place->skinData);
        }
        skin->setSkinData(spriteData->skinData);
    } else if (auto* particles = dynamic_cast<tessel::ParticleSystemQuad*>(display)) {
        displayData = ParticleDisplayData::create();
        particles->removeFromParentAndCleanup(true);
        if (Armature* armature = _bone->getArmature()) {
            particles->setParent(armature);
        }
    } else if (auto* armature = dynamic_cast<Armature*>(display)) {
        auto* armatureData = ArmatureDisplayData::create();
        armatureData->displayName = armature->getName();
        displayData = armatureData;
        armature->setParentBone(_bone);
    } else {
        // Other nodes get type DISPLAY_NONE, which DisplayFactory::updateDisplay handles by giving
        // them the bone's transform.
        displayData = DisplayData::create();
    }
    slot->setDisplay(display);
    // Set only now because the skin branch still reads the slot's former data to find its place.
    slot->setDisplayData(displayData);

    if (index == _displayIndex) {
        // The shown slot changed its node: show the new one now.
        _displayIndex = -1;
        changeDisplayWithIndex(index, false);
    }
}

void DisplayManager::changeDisplayWithIndex(int index, bool force) {
    // Negative indexes hide the display, so they are kept out of the size test: converted to
    // size_t, -1 would be huge and the request would be refused.
    if (index >= 0 && size_t(index) >= _decoDisplayList.size()) {
        // Key frames ask again at every pass: said once per index. A bone without displays asked for
        // the first one is the data's default, not an error.
        const bool dataDefault = index == 0 && _decoDisplayList.empty();
        if (!dataDefault && index != _refusedIndex) {
            tessel::log("armature: bone '%s' has no display %d to show (it has %zu)",
                        _bone->getName().c_str(), index, _decoDisplayList.size());
        }
        // A refused request leaves the shown display and _displayIndex as they were.
        _refusedIndex = index;
        return;
    }
    _forceChangeDisplay = force;
    if (index == _displayIndex) {
        return;
    }
    _displayIndex = index;
    if (index < 0) {
        if (_displayRenderNode != nullptr) {
            _displayRenderNode->removeFromParentAndCleanup(true);
            setCurrentDecorativeDisplay(nullptr);
        }
        return;
    }
    setCurrentDecorativeDisplay(_decoDisplayList.at(size_t(index)));
}

void DisplayManager::setCurrentDecorativeDisplay(DecorativeDisplay* slot) {
    if (_currentDecoDisplay != nullptr && _currentDecoDisplay->getColliderDetector() != nullptr) {
        _currentDecoDisplay->getColliderDetector()->setActive(false);
    }
    _currentDecoDisplay = slot;
    if (slot != nullptr && slot->getColliderDetector() != nullptr) {
        slot->getColliderDetector()->setActive(true);
    }

    tessel::Node* display = slot != nullptr ? slot->getDisplay() : nullptr;
    if (_displayRenderNode != nullptr) {
        // The old armature is unlinked before the new one is linked below; the other way round, a
        // change from one child armature to another would leave the bone with none.
        if (dynamic_cast<Armature*>(_displayRenderNode) != nullptr) {
            _bone->setChildArmature(nullptr);
        }
        _displayRenderNode->removeFromParentAndCleanup(true);
        _displayRenderNode->release();
    }
    _displayRenderNode = display;
    if (display == nullptr) {
        _displayType = DISPLAY_NONE;
        _bone->setShownDisplay(nullptr, DISPLAY_NONE, nullptr);
        return;
    }
    if (auto* armature = dynamic_cast<Armature*>(display)) {
        _bone->setChildArmature(armature);
        armature->setParentBone(_bone);
    } else if (auto* particles = dynamic_cast<tessel::ParticleSystemQuad*>(display)) {
        particles->resetSystem();
    }
    // The node may have been made long before it is shown, so it now takes the bone's present
    // colour and opacity, and below the manager's visibility.
    display->setColor(_bone->getDisplayedColor());
    display->setOpacity(_bone->getDisplayedOpacity());
    display->retain();
    display->setVisible(_visible);
    // The type follows the slot's data, not the node's class; a slot without data counts as
    // DISPLAY_NONE.
    _displayType = slot->getDisplayData() != nullptr ? slot->getDisplayData()->displayType : DISPLAY_NONE;
    _bone->setShownDisplay(display, _displayType, slot->getColliderDetector());
}

// With no node shown the request is dropped and _visible keeps its value; otherwise the value also
// carries over to nodes shown later.
void DisplayManager::setVisible(bool visible) {
    if (_displayRenderNode == nullptr) {
        return;
    }
    _visible = visible;
    _displayRenderNode->setVisible(visible);
}

bool DisplayManager::containPoint(const tessel::Vec2& point) const {
    if (!_visible || _displayIndex < 0 || _currentDecoDisplay == nullptr || _displayRenderNode == nullptr) {
        return false;
    }
    const DisplayData* data = _currentDecoDisplay->getDisplayData();
    if (data == nullptr || data->displayType != DISPLAY_SPRITE) {
        return false;
    }
    const tessel::Node* node = _displayRenderNode;
    if (const tessel::Node* tagged = node->getChildByTag(0)) {
        node = tagged;
    }
    const tessel::Vec2 local = node->convertToNodeSpace(point);
    const tessel::Size& size = node->getContentSize();
    // The edges count as inside: for a size of 100 by 50, local (100, 50) hits and (100.5, 50)
    // misses.
    return local.x >= 0.0f && local.y >= 0.0f && local.x <= size.width && local.y <= size.height;
}

tessel::Rect DisplayManager::getBoundingBox() const {
    return _displayRenderNode != nullptr ? _displayRenderNode->getBoundingBox() : tessel::Rect();
}

} // namespace mosaic
