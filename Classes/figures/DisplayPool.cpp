#include "figures/DisplayPool.h"

#include <cstdint>
#include <iterator>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "figures/GameArmtr.h"

namespace {

// The user-data slot of a pooled node, a small integer rather than a pointer:
//   bits 0-7  type + 1 (0: no type)
//   bit  8    set while the pool holds the node
//   above     clear (a slot holding anything else carries no type)
constexpr intptr_t kTypeMask = 0xFF;
constexpr intptr_t kKeptBit = 0x100;

intptr_t slotOf(const tessel::Node* node) {
    return reinterpret_cast<intptr_t>(node->getUserDataConst());
}

void setSlot(tessel::Node* node, int type, bool kept) {
    node->setUserData(reinterpret_cast<void*>(intptr_t(type + 1) | (kept ? kKeptBit : 0)));
}

const char* const kCoinFrames[] = {"drop_yb.png", "drop_gold.png", "drop_silver.png"};
const char* const kWeaponIconFrames[] = {
    "anniutubiao/dao.png",     "anniutubiao/dao_2.png",     "anniutubiao/dao_3.png",
    "anniutubiao/dun.png",     "anniutubiao/dun_2.png",     "anniutubiao/dun_3.png",
    "anniutubiao/feibiao.png", "anniutubiao/feibiao_2.png", "anniutubiao/feibiao_3.png",
    "anniutubiao/aixin.png",   "anniutubiao/aixin_2.png",   "anniutubiao/aixin_3.png",
    "anniutubiao/zhang.png",   "anniutubiao/zhang_2.png",   "anniutubiao/zhang_3.png",
};
static_assert(DisplayPool::kFirstWeaponIconType + std::size(kWeaponIconFrames) ==
              DisplayPool::kTypeCount - 1);

// A sprite of the frame; an empty sprite stands in when the frame is not loaded (the sprite layer has
// logged it), so that a caller always gets a node to place.
tessel::Node* makeSprite(const char* frame) {
    if (tessel::Sprite* sprite = tessel::Sprite::createWithSpriteFrameName(frame)) {
        return sprite;
    }
    return tessel::Sprite::createEmpty();
}

bool isValidType(int type) {
    return type >= 0 && type < DisplayPool::kTypeCount;
}

// The type a slot carries, or -1.
int typeOfSlot(intptr_t slot) {
    const intptr_t typePlusOne = slot & kTypeMask;
    if ((slot & ~(kTypeMask | kKeptBit)) != 0 || typePlusOne == 0 || typePlusOne > DisplayPool::kTypeCount) {
        return -1;
    }
    return int(typePlusOne) - 1;
}

// Types 3 to 7 and 13 to 31, one bit each.
constexpr uint32_t kKeptTypes = 0xFFFFE0F8u;

} // namespace

bool DisplayPool::keepsType(int type) {
    return isValidType(type) && ((kKeptTypes >> type) & 1u) != 0;
}

int DisplayPool::typeOf(const tessel::Node* node) {
    return node == nullptr ? -1 : typeOfSlot(slotOf(node));
}

DisplayPool::~DisplayPool() {
    for (std::vector<tessel::Node*>& list : _lists) {
        for (tessel::Node* node : list) {
            node->release();
        }
    }
}

tessel::Node* DisplayPool::make(int type) {
    tessel::Node* node = nullptr;
    switch (type) {
    case GameArmtr::kKindBuff:
        node = GameArmtr::createBuff();
        break;
    case GameArmtr::kKindDart:
        node = GameArmtr::createDart();
        break;
    case GameArmtr::kKindHit:
        node = GameArmtr::createHit();
        break;
    case GameArmtr::kKindCrushIcon:
        node = GameArmtr::createCrushIcon();
        break;
    case GameArmtr::kKindCrushEffect:
        node = GameArmtr::createCrushEffect();
        break;
    case GameArmtr::kKindCreateEffect:
        node = GameArmtr::createCreateEffect();
        break;
    case GameArmtr::kKindSpecialIcon:
        node = GameArmtr::createSpecialIcon();
        break;
    case GameArmtr::kKindSpecialIconEx:
        node = GameArmtr::createSpecialIconEx();
        break;
    default:
        if (type >= kFirstCoinType && type < kFirstWeaponIconType) {
            node = makeSprite(kCoinFrames[type - kFirstCoinType]);
        } else if (type >= kFirstWeaponIconType && type < kTypeCount - 1) {
            node = makeSprite(kWeaponIconFrames[type - kFirstWeaponIconType]);
        }
        break;
    }
    if (node == nullptr) {
        if (!isValidType(type)) {
            tessel::log("display pool: no node of type %d, outside 0..%d", type, kTypeCount - 1);
        } else if (!_reportedTypes.test(size_t(type))) {
            _reportedTypes.set(size_t(type));
            tessel::log("display pool: type %d has no node to make", type);
        }
        return nullptr;
    }
    setSlot(node, type, false);
    return node;
}

tessel::Node* DisplayPool::take(int type) {
    TS_FAIL_IF(!isValidType(type), nullptr, "display pool: take of type %d, outside 0..%d", type,
               kTypeCount - 1);
    std::vector<tessel::Node*>& list = _lists[size_t(type)];
    tessel::Node* node = nullptr;
    if (list.empty()) {
        node = make(type);
        if (node == nullptr) {
            return nullptr;
        }
    } else {
        node = list.back();
        list.pop_back();
        // The list's reference becomes the caller's autoreleased one.
        node->autorelease();
        setSlot(node, type, false);
        // Given back while still shown, or with its actions running: start it afresh.
        if (node->getParent() != nullptr) {
            node->removeFromParentAndCleanup(true);
        }
        node->stopAllActions();
        // Set only when off: setting walks the node's children for their displayed opacity.
        if (node->getOpacity() != 255 || node->getDisplayedOpacity() != 255) {
            node->setOpacity(255);
        }
        node->setScale(1.0f);
    }
    node->setPositionXY(0.0f, 0.0f);
    node->setVisible(true);
    return node;
}

void DisplayPool::keep(int type, tessel::Node* node) {
    const intptr_t slot = slotOf(node);
    if ((slot & kKeptBit) != 0 && typeOfSlot(slot) >= 0) {
        return; // kept already: once is enough
    }
    node->retain();
    _lists[size_t(type)].push_back(node);
    setSlot(node, type, true);
}

void DisplayPool::giveBack(tessel::Node* node) {
    if (node == nullptr) {
        return;
    }
    const int type = typeOfSlot(slotOf(node));
    TS_FAIL_IF(type < 0, , "display pool: node '%s' given back carries no pool type",
               node->getName().c_str());
    if (keepsType(type)) {
        keep(type, node);
    }
}

void DisplayPool::add(int type, tessel::Node* node) {
    TS_FAIL_IF(!isValidType(type), , "display pool: add of type %d, outside 0..%d", type, kTypeCount - 1);
    if (node != nullptr && keepsType(type)) {
        keep(type, node);
    }
}

void DisplayPool::prefill(int type, int count) {
    TS_FAIL_IF(!isValidType(type), , "display pool: prefill of type %d, outside 0..%d", type, kTypeCount - 1);
    for (int i = 0; i < count; ++i) {
        tessel::Node* node = make(type);
        if (node == nullptr) {
            return;
        }
        keep(type, node);
    }
}

int DisplayPool::keptCount(int type) const {
    return isValidType(type) ? int(_lists[size_t(type)].size()) : 0;
}
