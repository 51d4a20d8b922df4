/*
 * Mirrors the bag's contents as icon sprites and lets the player drag, sort and delete them. init
 * builds the node tree and a record per filled slot, and onEnter supplies the positions and hit
 * areas that depend on the screen height. A drag runs from onTouchBegan to onTouchEnded, which
 * asks BagMgr for the move; the sprites and records then change in PosChanges, while additions and
 * removals arrive through onItemChanged. Bag slots 0 to 13 and quick-use slots 14 to 17 share one
 * numbering. While an icon glides, _busy holds back new touches, sorting and the delete dialog.
 */
#include "pages/BagLayer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "level/GameLayer.h"
#include "pages/PageSelecter.h"
#include "platform/Touch.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/SoundsMgr.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;

namespace {

constexpr char kLayout[] = "lyt/layer_3.lyt";
constexpr int kColumns = 7;
// The grid spans 630 points from left to right, which is seven cells of 90. A change to kColumns
// or kCell has to keep that match, or slotAt yields wrong columns.
constexpr float kGridLeft = 5.0f;
constexpr float kGridRight = 635.0f;
// Height of the grid's lower edge on a screen 960 points high; onEnter adds half of any extra
// height to it.
constexpr float kGridBottomAboveOffset = 495.0f;
// Item ids from here upward count as shop items, the only ones onTouchEnded lets into a quick-use
// slot.
constexpr int kFirstShopItem = 1000;

// Centre of a bag slot within its page. The remainder gives the column and the quotient the row,
// counted downward: slot 9 is column 2 of row 1, so x is 2 * 90 + 52 = 232 and y is 630 - 90 =
// 540.
Vec2 bagSlotPosition(int slot) {
    return Vec2(static_cast<float>(slot % kColumns) * BagLayer::kCell + 52.0f,
                630.0f - static_cast<float>(slot / kColumns) * BagLayer::kCell);
}

bool isEquip(int slot) {
    return slot >= BagLayer::kFirstEquip;
}

// Moves a sprite under another parent where it stands on screen; the retain keeps it alive across the
// removal.
void reparent(Sprite* sprite, Node* parent) {
    // Without this early exit a sprite that already has the right parent would be taken out and
    // put back for nothing.
    if (!sprite || !parent || sprite->getParent() == parent) {
        return;
    }
    sprite->retain();
    Node* old = sprite->getParent();
    // The world position has to be read before the removal, because the conversion goes through
    // the old parent.
    const Vec2 world = old ? old->convertToWorldSpace(sprite->getPosition()) : sprite->getPosition();
    // Passing false keeps the sprite's running actions; place and glide stop them afterwards where
    // that is wanted.
    sprite->removeFromParentAndCleanup(false);
    // Icons use z 2 under either parent: above the slot backs at 1 and, under _root, below the
    // selection frame at 3.
    parent->addChildWithZ(sprite, 2);
    sprite->setPositionVec(parent->convertToNodeSpace(world));
    sprite->release();
}

} // namespace

// Two-phase creation: a layer whose init fails is deleted here and the caller gets null. On
// success the autorelease pool holds it, so the caller has to add it to a parent or retain it.
BagLayer* BagLayer::create() {
    auto* layer = new (std::nothrow) BagLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The manager's callbacks capture this page, so their handles are let go before the page's members
// disappear.
BagLayer::~BagLayer() {
    _itemListener.reset();
    _moveListener.reset();
}

// The layout comes first because the builders search it or hang their nodes on _root. Pages must
// exist before placeItems, which parents icons to them. The bag listeners come last, so a reported
// change meets finished pages and records.
bool BagLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    playMusicFile("daiji.mp3", true);
    _root = createLayoutNode(kLayout);
    if (!_root) {
        return false;
    }
    addChild(_root);
    findLabels();
    buildPages();
    buildSelection();
    placeItems();
    enableTouches(true);
    attachButtons();
    buildSelector();
    findArrows();
    startTimeline();
    listenToBag();
    return true;
}

void BagLayer::findLabels() {
    _title = findLayoutChild<ui::Text>(_root, "text_title");
    _description = findLayoutChild<ui::Text>(_root, "text_des");
    setLabels(-1);
    if (_description) {
        _description->setTextColor(ColorRGBA(0, 0, 0, 255));
    }
}

// Lays the five pages side by side, page p at x = p * 640, inside one clipping rectangle a single
// page wide. Only the page at x 0 shows, and onPageChanged slides the whole row. There the page's
// coordinates agree with those of _root, which lets one table of slot positions serve both
// parents.
void BagLayer::buildPages() {
    const float top = ScreenAnchors::top().y;
    ui::Layout* clip = ui::Layout::create();
    clip->setContentSize(Size(kPageWidth, top));
    clip->setClippingEnabled(true);
    // A rectangle clips the pages: the scissor costs no stencil pass per frame.
    clip->setClippingType(ui::Layout::ClippingType::SCISSOR);
    _root->addChild(clip);
    for (int p = 0; p < kPages; ++p) {
        Node* page = Node::create();
        page->setPositionXY(static_cast<float>(p) * kPageWidth, 0.0f);
        clip->addChildWithZ(page, 1);
        _pages[static_cast<size_t>(p)] = page;
        for (int j = 0; j < kSlots; ++j) {
            if (Sprite* back = Sprite::createWithSpriteFrameName("mainui_bag_combg_.png")) {
                back->setPositionVec(bagSlotPosition(j));
                page->addChildWithZ(back, 1);
            }
        }
    }
    // Only the bag slots get positions here; the entries from kFirstEquip on stay at zero until
    // onEnter reads them from the layout.
    for (int j = 0; j < kSlots; ++j) {
        _slotPositions[static_cast<size_t>(j)] = bagSlotPosition(j);
    }
}

void BagLayer::buildSelection() {
    _selection = Sprite::createWithSpriteFrameName("mainui_bag_select_select.png");
    if (_selection) {
        _selection->setVisible(false);
        _root->addChildWithZ(_selection, 3);
    }
}

// Creates the icons and records from what the manager holds, without positions, since the
// quick-use positions are not known before onEnter. A slot whose icon cannot be made keeps its
// empty record, so a filled record always starts with a sprite.
void BagLayer::placeItems() {
    BagMgr* bag = BagMgr::getInstance();
    for (int p = 0; p < kPages; ++p) {
        for (int j = 0; j < kSlots; ++j) {
            const int id = bag->getItem(j, p);
            if (id == BagMgr::kEmpty) {
                continue;
            }
            Sprite* icon = makeIcon(id);
            if (!icon) {
                continue;
            }
            _pages[static_cast<size_t>(p)]->addChildWithZ(icon, 2);
            _cells[static_cast<size_t>(p)][static_cast<size_t>(j)] = {id, _creationCounter++, icon, j};
        }
    }
    for (int k = 0; k < kEquipSlots; ++k) {
        // Quick-use slots are read with page 0, as they belong to no page; their icons hang on
        // _root and therefore stay put when pages slide.
        const int id = bag->getItem(kFirstEquip + k, 0);
        Sprite* icon = id == BagMgr::kEmpty ? nullptr : makeIcon(id);
        if (icon) {
            _root->addChildWithZ(icon, 2);
            _equipped[static_cast<size_t>(k)] = {id, _creationCounter++, icon, kFirstEquip + k};
        }
    }
}

void BagLayer::attachButtons() {
    if (auto* sort = findLayoutChild<ui::Button>(_root, "Button_2")) {
        sort->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            if (type == ui::Widget::TouchEventType::ENDED) {
                sortItems();
            }
        });
    }
    _deleteButton = findLayoutChild<ui::Button>(_root, "Button_3");
    if (_deleteButton) {
        _deleteButton->setVisible(false);
        _deleteButton->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            // A touch that hits no slot leaves _selected at -1, which cellOf must not receive
            // because it would index outside the array.
            if (type != ui::Widget::TouchEventType::ENDED || _selected < 0) {
                return;
            }
            if (cellOf(_selected).itemId != BagMgr::kEmpty) {
                showDelDialog(_selected);
            }
        });
    }
}

void BagLayer::buildSelector() {
    ui::TextAtlas* label = ui::TextAtlas::create("110", "fonts/num_pageselect.png", 16, 26, ".");
    _selector =
        PageSelecter::create(kPages, "com_pagejt_0.png", "com_pagejt_1.png", "com_pagejt_2.png", label,
                             [this](int oldPage, int newPage) { onPageChanged(oldPage, newPage); });
    if (_selector) {
        _selector->setPositionXY(320.0f, 470.0f);
        _root->addChild(_selector);
    }
}

// Arrows missing from the layout are stored as null, and setArrowsVisible skips them. The others
// wait hidden at z 5, above icons and selection frame.
void BagLayer::findArrows() {
    for (int k = 0; k < kEquipSlots; ++k) {
        Node* arrow = findLayoutNode(_root, tessel::joinText("arrow_", k));
        if (arrow) {
            arrow->setVisible(false);
            arrow->setLocalZOrder(5);
        }
        _arrows[static_cast<size_t>(k)] = arrow;
    }
}

// The action is started in a loop and paused at once, so it rests at its beginning. Picking up an
// item resumes it, and the end or cancelling of the touch pauses it where it stands.
void BagLayer::startTimeline() {
    _timeline = createLayoutAction(kLayout);
    if (_timeline) {
        _root->runAction(_timeline);
        _timeline->gotoFrameAndPlay(0, true);
        _timeline->pause();
    }
}

void BagLayer::listenToBag() {
    BagMgr* bag = BagMgr::getInstance();
    _itemListener = bag->setChangeListener(this, [this](int itemId, int delta, int slot, int page) {
        onItemChanged(itemId, delta, slot, page);
    });
    _moveListener = bag->setMoveListener(
        this, [this](int from, int to, int page, int kind) { PosChanges(from, to, page, kind); });
}

// Finishes what depends on the screen height. Sprites keep layout coordinates, while the touch
// areas are screen coordinates and therefore carry the shift d. With a top of 1136, d is (1136 -
// 960) / 2 = 88 and the grid's lower edge lies at 88 + 495 = 583.
void BagLayer::onEnter() {
    Layer::onEnter();
    const float d = (ScreenAnchors::top().y - 960.0f) / 2.0f;
    for (int k = 0; k < kEquipSlots; ++k) {
        Node* equip = findLayoutNode(_root, tessel::joinText("equip_", k));
        // If the layout lacks a slot node, the four slots fall back to x 100, 240, 380 and 520 at
        // height 220.
        const Vec2 at = equip ? equip->getPosition() : Vec2(100.0f + 140.0f * static_cast<float>(k), 220.0f);
        _equipRects[static_cast<size_t>(k)] = Rect(at.x - 45.0f, at.y + d - 45.0f, kCell, kCell);
        _slotPositions[static_cast<size_t>(kFirstEquip + k)] = at;
    }
    _gridBottom = d + kGridBottomAboveOffset;
    for (int j = 0; j < kSlots; ++j) {
        _slotPositions[static_cast<size_t>(j)] = bagSlotPosition(j);
    }
    // The icons made in init receive their positions only now, each from the slot number in its
    // own record.
    for (auto& page : _cells) {
        for (BagCell& c : page) {
            if (c.sprite) {
                c.sprite->setPositionVec(_slotPositions[static_cast<size_t>(c.slot)]);
            }
        }
    }
    for (BagCell& c : _equipped) {
        if (c.sprite) {
            c.sprite->setPositionVec(_slotPositions[static_cast<size_t>(c.slot)]);
        }
    }
}

void BagLayer::enableTouches(bool on) {
    // The check on the stored listener keeps a repeated call with true from registering a second
    // one, which would handle each touch twice.
    if (on && !_touchListener) {
        _touchListener = EventListenerTouchOneByOne::create();
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else if (!on && _touchListener) {
        getEventDispatcher()->removeEventListener(_touchListener);
        _touchListener = nullptr;
    }
}

// Read access for any page and slot: numbers out of range give a shared empty record instead of an
// error.
const BagLayer::BagCell& BagLayer::cell(int page, int slot) const {
    static const BagCell kNone;
    if (page < 0 || page >= kPages || slot < 0 || slot >= kSlots) {
        return kNone;
    }
    return _cells[static_cast<size_t>(page)][static_cast<size_t>(slot)];
}

// Resolves a slot against the page on display and checks no range, so callers pass 0 to 17 only.
// PosChanges and onItemChanged use the page they are told instead, which may differ from
// _currentPage.
BagLayer::BagCell& BagLayer::cellOf(int slot) {
    if (isEquip(slot)) {
        return _equipped[static_cast<size_t>(slot - kFirstEquip)];
    }
    return _cells[static_cast<size_t>(_currentPage)][static_cast<size_t>(slot)];
}

Sprite* BagLayer::makeIcon(int itemId) {
    ItemInfo info;
    if (!ParamMgr::getInstance()->getItemInfo(itemId, info)) {
        log("bag page: item %d is unknown, its slot shows empty", itemId);
        return nullptr;
    }
    Sprite* icon = Sprite::createWithSpriteFrameName(info.icon);
    if (!icon) {
        log("bag page: no frame '%s' for item %d", info.icon.c_str(), itemId);
    }
    return icon;
}

// Puts a sprite on its slot at once. Its actions are stopped first, since a running glide would
// carry it off again on the next frame.
void BagLayer::place(Sprite* sprite, int slot) {
    if (sprite) {
        sprite->stopAllActions();
        sprite->setPositionVec(_slotPositions[static_cast<size_t>(slot)]);
    }
}

int BagLayer::slotAt(const Vec2& screen) const {
    if (screen.y >= _gridBottom && screen.y < _gridBottom + 2.0f * kCell && screen.x >= kGridLeft &&
        screen.x < kGridRight) {
        // Rows count upward here but slots count from the top, hence 1 - row. With the lower edge
        // at 495, the point (200, 600) gives row 105 / 90 = 1 and column 195 / 90 = 2, so slot 2;
        // at height 500 the row is 0 and the slot is 7 + 2 = 9.
        const int row = static_cast<int>((screen.y - _gridBottom) / kCell);
        const int column = static_cast<int>((screen.x - kGridLeft) / kCell);
        return kColumns * (1 - row) + column;
    }
    for (int k = 0; k < kEquipSlots; ++k) {
        const Rect& r = _equipRects[static_cast<size_t>(k)];
        if (screen.x >= r.getMinX() && screen.x <= r.getMaxX() && screen.y >= r.getMinY() &&
            screen.y <= r.getMaxY()) {
            return kFirstEquip + k;
        }
    }
    return -1;
}

void BagLayer::showSelection(int slot) {
    if (_selection) {
        _selection->setPositionVec(_slotPositions[static_cast<size_t>(slot)]);
        _selection->setVisible(true);
    }
}

// Shows the item's name and description, and blanks both for an empty slot or an id ParamMgr does
// not know.
void BagLayer::setLabels(int itemId) {
    ItemInfo info;
    const bool known = itemId != BagMgr::kEmpty && ParamMgr::getInstance()->getItemInfo(itemId, info);
    if (_title) {
        _title->setString(known ? info.name : "");
    }
    if (_description) {
        _description->setString(known ? info.description : "");
    }
}

void BagLayer::setArrowsVisible(bool visible) {
    for (Node* arrow : _arrows) {
        if (arrow) {
            arrow->setVisible(visible);
        }
    }
}

void BagLayer::pauseTimeline() {
    if (_timeline) {
        _timeline->pause();
    }
}

// Selects what lies under the finger and starts a drag if the slot is filled. The return value
// decides whether the move and end events follow.
bool BagLayer::onTouchBegan(Touch* touch, Event*) {
    if (_busy) {
        return false;
    }
    _dragging = false;
    _selected = slotAt(touch->getLocation());
    if (_selected < 0) {
        if (_selection) {
            _selection->setVisible(false);
        }
        setLabels(-1);
        // The touch is claimed although it hit no slot; with _dragging false the move and end
        // handlers then do nothing to any item.
        return true;
    }
    const BagCell& picked = cellOf(_selected);
    const bool occupied = picked.itemId != BagMgr::kEmpty;
    if (_deleteButton) {
        _deleteButton->setVisible(occupied);
    }
    showSelection(_selected);
    setLabels(picked.itemId);
    if (!occupied) {
        // Refusing the touch on an empty slot means no end event comes, so neither the arrows nor
        // the timeline may have been started before this point.
        return false;
    }
    if (BagMgr::getItemClass(picked.itemId) == 0) {
        setArrowsVisible(true);
    }
    if (_timeline) {
        _timeline->resume();
    }
    _dragging = true;
    return true;
}

void BagLayer::onTouchMoved(Touch* touch, Event*) {
    if (!_dragging || _selected < 0) {
        return;
    }
    BagCell& dragged = cellOf(_selected);
    if (dragged.sprite) {
        // Moving by the finger's delta rather than to its position keeps the icon from jumping to
        // centre itself under the finger.
        dragged.sprite->setPositionVec(dragged.sprite->getPosition() + touch->getDelta());
    }
    const int under = slotAt(touch->getLocation());
    if (under >= 0) {
        showSelection(under);
    } else if (_selection) {
        _selection->setVisible(false);
    }
}

// Decides where a released item goes: back home with a glide, onto its own slot directly, or to
// another slot through the manager. Between two bag slots a move is accepted whatever the items
// are.
void BagLayer::onTouchEnded(Touch* touch, Event*) {
    setArrowsVisible(false);
    pauseTimeline();
    if (!_dragging || _selected < 0) {
        _dragging = false;
        return;
    }
    _dragging = false;
    const int s = _selected;
    const int t = slotAt(touch->getLocation());
    const BagCell& dragged = cellOf(s);
    if (t < 0) {
        returnHome(s);
        return;
    }
    const bool draggedIsShopItem = dragged.itemId >= kFirstShopItem;
    if (t == s) {
        place(dragged.sprite, s);
        rebuildQuickUse();
        return;
    }
    bool accepted = true;
    if (isEquip(t)) {
        // Only shop items go into the quick-use slots.
        accepted = draggedIsShopItem;
    } else if (isEquip(s)) {
        // An equipped item goes back into the bag only where it displaces nothing but another shop item.
        const int target = cellOf(t).itemId;
        accepted = target == BagMgr::kEmpty || target >= kFirstShopItem;
    }
    if (!accepted) {
        returnHome(s);
        return;
    }
    // No sprite is touched here; PosChanges moves sprites and records when the manager reports the
    // move.
    BagMgr::getInstance()->moveItem(s, t, _currentPage);
    rebuildQuickUse();
}

void BagLayer::onTouchCancelled(Touch*, Event*) {
    // The system took the touch away (another window, a gesture): whatever was dragged goes home and
    // the drag's arrows and timeline stop, as after a release outside.
    setArrowsVisible(false);
    pauseTimeline();
    if (_dragging && _selected >= 0) {
        returnHome(_selected);
    }
    _dragging = false;
}

// Glides an icon back at 800 points a second, so 400 points take half a second. _busy stays set
// until the closing callback, which also brings the selection frame back from wherever the drag
// left it.
void BagLayer::returnHome(int slot) {
    Sprite* sprite = cellOf(slot).sprite;
    if (!sprite) {
        return;
    }
    const Vec2 home = _slotPositions[static_cast<size_t>(slot)];
    const float seconds = sprite->getPosition().distance(home) / kGlidePointsPerSecond;
    _busy = true;
    sprite->stopAllActions();
    sprite->runAction(Sequence::create(MoveTo::create(seconds, home), CallFunc::create([this, slot] {
                                           _busy = false;
                                           showSelection(slot);
                                       })));
}

void BagLayer::glide(Sprite* sprite, int fromSlot, int toSlot) {
    if (!sprite) {
        return;
    }
    const Vec2 from = _slotPositions[static_cast<size_t>(fromSlot)];
    const Vec2 to = _slotPositions[static_cast<size_t>(toSlot)];
    _busy = true;
    sprite->stopAllActions();
    sprite->setPositionVec(from);
    sprite->runAction(Sequence::create(MoveTo::create(from.distance(to) / kGlidePointsPerSecond, to),
                                       CallFunc::create([this] { _busy = false; })));
}

// Carries a reported move over to the screen. The dragged icon snaps to its new slot because the
// finger already brought it there; an icon it displaces glides the other way. Only kind and page
// are checked, so from and to must be valid slots.
void BagLayer::PosChanges(int from, int to, int page, int kind) {
    if (kind < BagMgr::kBagToBag || kind > BagMgr::kEquipToEquip || page < 0 || page >= kPages) {
        return;
    }
    auto cellAt = [this, page](int slot) -> BagCell& {
        if (isEquip(slot)) {
            return _equipped[static_cast<size_t>(slot - kFirstEquip)];
        }
        return _cells[static_cast<size_t>(page)][static_cast<size_t>(slot)];
    };
    auto parentOf = [this, page](int slot) -> Node* {
        return isEquip(slot) ? _root : _pages[static_cast<size_t>(page)];
    };
    BagCell& a = cellAt(from);
    BagCell& b = cellAt(to);
    const bool taken = b.sprite != nullptr;
    // Reparenting comes before placing, because slot positions are relative to the new parent.
    reparent(a.sprite, parentOf(to));
    place(a.sprite, to);
    if (taken) {
        reparent(b.sprite, parentOf(from));
        glide(b.sprite, to, from);
        // The swap exchanges the slot numbers along with the rest, so both are set anew to match
        // where each record now lies.
        std::swap(a, b);
        a.slot = from;
        b.slot = to;
    } else {
        b = a;
        b.slot = to;
        a = BagCell{};
    }
    _selected = to;
}

void BagLayer::onItemChanged(int itemId, int delta, int slot, int page) {
    if (delta == 0 || slot < 0 || slot >= kSlots + kEquipSlots || page < 0 || page >= kPages) {
        return;
    }
    BagCell& c = isEquip(slot) ? _equipped[static_cast<size_t>(slot - kFirstEquip)]
                               : _cells[static_cast<size_t>(page)][static_cast<size_t>(slot)];
    if (delta > 0) {
        if (isEquip(slot)) {
            return;
        }
        if (c.sprite) {
            c.sprite->removeFromParent();
        }
        // The record is cleared before the new icon is made, so if that fails no pointer to the
        // removed sprite remains.
        c = BagCell{};
        Sprite* icon = makeIcon(itemId);
        if (!icon) {
            return;
        }
        _pages[static_cast<size_t>(page)]->addChildWithZ(icon, 2);
        icon->setPositionVec(_slotPositions[static_cast<size_t>(slot)]);
        c = {itemId, _creationCounter++, icon, slot};
        return;
    }
    if (c.sprite) {
        c.sprite->removeFromParent();
    }
    c = BagCell{};
}

// Collects the filled records of all pages, sorts them and deals them out again without gaps. The
// compared slot is the one within a page: of two equal items, one in slot 3 of page 1 comes before
// one in slot 4 of page 0.
void BagLayer::sortItems() {
    if (_busy) {
        return;
    }
    // A stable sort of a list: records with equal keys stay, none is merged away.
    std::vector<BagCell> items;
    for (auto& page : _cells) {
        for (BagCell& c : page) {
            if (c.itemId != BagMgr::kEmpty) {
                items.push_back(c);
            }
            c = BagCell{};
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const BagCell& x, const BagCell& y) {
        if (x.itemId != y.itemId) {
            return x.itemId < y.itemId;
        }
        if (x.slot != y.slot) {
            return x.slot < y.slot;
        }
        return x.order < y.order;
    });
    BagMgr* bag = BagMgr::getInstance();
    for (int n = 0; n < kPages * kSlots; ++n) {
        // The running number splits into page and slot: n = 16 is page 1, slot 2.
        const int p = n / kSlots;
        const int j = n % kSlots;
        BagCell& c = _cells[static_cast<size_t>(p)][static_cast<size_t>(j)];
        if (n < static_cast<int>(items.size())) {
            c = items[static_cast<size_t>(n)];
            c.slot = j;
            reparent(c.sprite, _pages[static_cast<size_t>(p)]);
            place(c.sprite, j);
            bag->setItem(j, c.itemId, p);
        } else {
            bag->setItem(j, BagMgr::kEmpty, p);
        }
    }
    // One save after the loop covers the whole new arrangement.
    bag->save();
}

void BagLayer::showDelDialog(int slot) {
    if (_busy || slot < 0 || slot >= kSlots + kEquipSlots) {
        return;
    }
    const int itemId = BagMgr::getInstance()->getItem(slot, _currentPage);
    if (itemId == BagMgr::kEmpty) {
        return;
    }
    const float top = ScreenAnchors::top().y;
    LayerColor* dim = LayerColor::createWithColorSize(ColorRGBA(0, 0, 0, 188), 640.0f, top);
    if (!dim) {
        return;
    }
    addChildWithZ(dim, 1000);
    // Keeps touches on the dimmed area from reaching the bag below while the question is open.
    swallowTouches(dim);
    _deleteDialog = dim;

    Node* dialog = createLayoutNode("lyt/itemdelnode.lyt");
    if (!dialog) {
        // Without its buttons the dialog could never close: it does not open.
        dim->removeFromParent();
        _deleteDialog = nullptr;
        return;
    }
    dialog->setPositionXY(320.0f, top / 2.0f - 100.0f);
    dim->addChild(dialog);
    ItemInfo info;
    ParamMgr::getInstance()->getItemInfo(itemId, info);
    if (auto* title = findLayoutChild<ui::Text>(dialog, "text_title")) {
        title->setString(info.name);
        title->setVisible(false);
        if (Sprite* picture = Sprite::createWithSpriteFrameName("mainui_text_dqwp.png")) {
            picture->setPositionVec(title->getPosition());
            dialog->addChild(picture);
        }
    }
    if (auto* name = findLayoutChild<ui::Text>(dialog, "text_name")) {
        name->setString(info.name);
    }
    if (auto* icon = findLayoutChild<Sprite>(dialog, "item_icon")) {
        // Without a frame name the layout's own picture stays.
        if (!info.icon.empty()) {
            icon->setSpriteFrame(info.icon);
        }
    }
    if (auto* ok = findLayoutChild<ui::Button>(dialog, "btn_ok")) {
        ok->addTouchEventListener([this, dim, slot](Ref*, ui::Widget::TouchEventType type) {
            if (type != ui::Widget::TouchEventType::ENDED) {
                return;
            }
            // The icon is not removed here; onItemChanged does that when the manager reports the
            // emptied slot.
            BagMgr::getInstance()->removeItem(slot, _currentPage);
            _deleteDialog = nullptr;
            dim->removeFromParent();
            rebuildQuickUse();
        });
    }
    if (auto* cancel = findLayoutChild<ui::Button>(dialog, "btn_cancle")) {
        cancel->addTouchEventListener([this, dim](Ref*, ui::Widget::TouchEventType type) {
            if (type == ui::Widget::TouchEventType::ENDED) {
                _deleteDialog = nullptr;
                dim->removeFromParent();
            }
        });
    }
}

void BagLayer::rebuildQuickUse() {
    // Outside a running level there is no GameLayer and nothing to refresh.
    if (GameLayer* level = GameLayer::getInstance()) {
        level->updateItemButtons();
    }
}

// Page numbers arrive counted from 1 while _currentPage counts from 0. Going from page 1 to 3
// shifts every page by (1 - 3) * 640 = -1280, which brings the third page from x 1280 to 0 and
// sets _currentPage to 2.
void BagLayer::onPageChanged(int oldPage, int newPage) {
    const float dx = static_cast<float>(oldPage - newPage) * kPageWidth;
    for (Node* page : _pages) {
        page->runAction(MoveBy::create(kPageSlideSeconds, Vec2(dx, 0.0f)));
    }
    _currentPage = std::clamp(newPage - 1, 0, kPages - 1);
}
