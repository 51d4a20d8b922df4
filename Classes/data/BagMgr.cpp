/*
 * Holds the bag and the equipped slots as two arrays of item ids, filled from the save record by
 * load and written back by save. slotAt turns a slot number and page into the storage behind them,
 * while searches run over the flat bag array. removeItem and moveItem save by themselves; addItem,
 * putItemAt and setItem leave that to the caller. takeNewItem works through a queue of ids that
 * collectNewItems fills from the bag.
 */
#include "data/BagMgr.h"

#include <algorithm>

#include "2d/Node.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "data/SkillEquipMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "ground/GameSingleton.h"

using tessel::log;

namespace {

BagMgr* s_instance = nullptr;

// Narrower than class 0 of getItemClass, which also takes in ids from 2000: an equipped 2000 would
// not stay equipped in load.
bool isShopItem(int itemId) {
    return itemId >= 1000 && itemId < 1500;
}

} // namespace

BagMgr* BagMgr::getInstance() {
    if (!s_instance) {
        s_instance = new BagMgr();
        // Reset with the game's other managers (a test fixture's reset, a new run).
        GameSingletons::remember(&BagMgr::destroyInstance);
        s_instance->load();
    }
    return s_instance;
}

// Does nothing without an instance. The next getInstance reads the save data again, so changes
// that were not saved are gone.
void BagMgr::destroyInstance() {
    if (s_instance) {
        GameSingletons::forget(&BagMgr::destroyInstance);
    }
    delete s_instance;
    s_instance = nullptr;
}

void BagMgr::load() {
    const SaveRecord& record = UserData::getInstance()->current();
    for (int page = 0; page < kPages; ++page) {
        for (int slot = 0; slot < kSlotsPerPage; ++slot) {
            int32_t id = record.itemPosConfig[page][slot];
            if (id < kEmpty) {
                // Gold, crystals and stamina never lie in the bag; such a slot could never be used again.
                log("bag: slot %d of page %d holds %d; read as empty", slot, page, id);
                id = kEmpty;
            }
            // Pages lie one after another: page 2, slot 3 is position 2 * 14 + 3 = 31.
            _bag[static_cast<size_t>(page * kSlotsPerPage + slot)] = id;
        }
    }
    // The bag is copied first because mending an equipped slot needs to know which bag slots are
    // free.
    for (int e = 0; e < kEquipSlots; ++e) {
        const int32_t id = record.equipConfig[e];
        _equipped[static_cast<size_t>(e)] = kEmpty;
        if (id == kEmpty || isShopItem(id)) {
            _equipped[static_cast<size_t>(e)] = id;
            continue;
        }
        // The fight uses equipped slots as shop items; anything else goes back where it can be seen.
        const auto freeSlot = std::find(_bag.begin(), _bag.end(), kEmpty);
        if (id >= 0 && freeSlot != _bag.end()) {
            *freeSlot = id;
            log("bag: equipped slot %d holds %d, no shop item; moved into the bag", e, id);
        } else {
            log("bag: equipped slot %d holds %d, no shop item; dropped", e, id);
        }
    }
    _bagFull = std::find(_bag.begin(), _bag.end(), kEmpty) == _bag.end();
}

void BagMgr::save() {
    UserData* data = UserData::getInstance();
    SaveRecord& record = data->current();
    for (int page = 0; page < kPages; ++page) {
        for (int slot = 0; slot < kSlotsPerPage; ++slot) {
            record.itemPosConfig[page][slot] = _bag[static_cast<size_t>(page * kSlotsPerPage + slot)];
        }
    }
    for (int e = 0; e < kEquipSlots; ++e) {
        record.equipConfig[e] = _equipped[static_cast<size_t>(e)];
    }
    data->saveAll(true);
}

// Equipped numbers are tested first, so the page plays no part for them: slot 15 gives
// _equipped[1] on any page.
const int32_t* BagMgr::slotAt(int slot, int page) const {
    if (slot >= kFirstEquipSlot && slot < kFirstEquipSlot + kEquipSlots) {
        return &_equipped[static_cast<size_t>(slot - kFirstEquipSlot)];
    }
    TS_FAIL_IF(slot < 0 || slot >= kFirstEquipSlot + kEquipSlots, nullptr, "bag: slot %d is not 0..17", slot);
    TS_FAIL_IF(page < 0 || page >= kPages, nullptr, "bag: page %d is not 0..4", page);
    return &_bag[static_cast<size_t>(page * kSlotsPerPage + slot)];
}

int32_t* BagMgr::slotAt(int slot, int page) {
    return const_cast<int32_t*>(static_cast<const BagMgr*>(this)->slotAt(slot, page));
}

bool BagMgr::hasItem(int itemId) const {
    return std::find(_bag.begin(), _bag.end(), itemId) != _bag.end();
}

int BagMgr::getItem(int slot, int page) const {
    const int32_t* item = slotAt(slot, page);
    return item ? *item : kEmpty;
}

void BagMgr::setItem(int slot, int itemId, int page) {
    if (int32_t* item = slotAt(slot, page)) {
        *item = itemId;
    }
}

int BagMgr::addItem(int itemId) {
    for (int position = 0; position < kBagSlots; ++position) {
        if (_bag[static_cast<size_t>(position)] != kEmpty) {
            continue;
        }
        const int slot = position % kSlotsPerPage;
        const int page = position / kSlotsPerPage;
        _bag[static_cast<size_t>(position)] = itemId;
        _changed = true;
        _changeListener.call(itemId, 1, slot, page);
        // The scan takes the first free slot, so reaching position 69 means that all earlier ones
        // are taken.
        if (position == kBagSlots - 1) {
            _bagFull = true;
        }
        return slot;
    }
    _bagFull = true;
    return -1;
}

int BagMgr::putItemAt(int itemId, int slot, int page) {
    TS_FAIL_IF(slot >= kFirstEquipSlot && slot < kFirstEquipSlot + kEquipSlots, -1,
               "bag: slot %d is an equipped slot, not a bag slot to put %d into", slot, itemId);
    int32_t* item = slotAt(slot, page);
    if (!item) {
        return -1;
    }
    if (*item != kEmpty) {
        _bagFull = true;
        return -1;
    }
    *item = itemId;
    _changed = true;
    _changeListener.call(itemId, 1, slot, page);
    return slot;
}

void BagMgr::removeItem(int slot, int page) {
    int32_t* item = slotAt(slot, page);
    if (!item) {
        return;
    }
    // Read before the slot is emptied, because the listener is told which item left.
    const int32_t old = *item;
    *item = kEmpty;
    _changed = true;
    _changeListener.call(old, -1, slot, page);
    // Emptying an equipped slot makes no room in the bag. The lower bound tested by isEquipSlot is
    // enough, as slotAt has already refused numbers above 17.
    if (!isEquipSlot(slot)) {
        _bagFull = false;
    }
    save();
}

// Both slots use the one page, so a move never crosses pages. Item classes are not tested here;
// load takes anything but shop items out of the equipped slots.
void BagMgr::moveItem(int fromSlot, int toSlot, int page) {
    int32_t* from = slotAt(fromSlot, page);
    int32_t* to = slotAt(toSlot, page);
    if (!from || !to) {
        return;
    }
    std::swap(*from, *to);
    int kind = kBagToBag;
    if (isEquipSlot(fromSlot)) {
        kind = isEquipSlot(toSlot) ? kEquipToEquip : kEquipToBag;
    } else if (isEquipSlot(toSlot)) {
        kind = kBagToEquip;
    }
    _moveListener.call(fromSlot, toSlot, page, kind);
    save();
}

void BagMgr::fillEquipSlots() {
    for (int e = 0; e < kEquipSlots; ++e) {
        if (_equipped[static_cast<size_t>(e)] != kEmpty) {
            continue;
        }
        const auto shopItem = std::find_if(_bag.begin(), _bag.end(), isShopItem);
        if (shopItem == _bag.end()) {
            return;
        }
        const int position = static_cast<int>(shopItem - _bag.begin());
        // The swap leaves -1 at the item's old place, so the next search finds another one. Each
        // move calls the move listener and saves.
        moveItem(position % kSlotsPerPage, kFirstEquipSlot + e, position / kSlotsPerPage);
    }
}

void BagMgr::collectNewItems() {
    const SkillEquipMgr* skills = SkillEquipMgr::getInstance();
    const WeaponMgr* weapons = WeaponMgr::getInstance();
    for (const int32_t id : _bag) {
        // _queuedIds also keeps ids already taken from _newItems, so one that still lies in the
        // bag is not queued again before the queue has run empty.
        if (id == kEmpty || std::find(_queuedIds.begin(), _queuedIds.end(), id) != _queuedIds.end()) {
            continue;
        }
        const int kind = getItemClass(id);
        // Only ids the managers know: an unknown weapon id would otherwise pass as "not owned".
        const bool isNew = (kind == 1 && skills->isSkillLocked(id)) ||
                           (kind == 2 && weapons->isKnownWeapon(id) && !weapons->isWeaponOwned(id));
        if (isNew) {
            _newItems.push_back(id);
            _queuedIds.push_back(id);
        }
    }
}

int BagMgr::takeNewItem() {
    collectNewItems();
    if (_newItems.empty()) {
        // The round is over: an id found in the bag later can be queued again if it is still not
        // owned.
        _queuedIds.clear();
        return -1;
    }
    const int id = _newItems.front();
    _newItems.pop_front();
    const int kind = getItemClass(id);
    for (int page = 0; page < kPages; ++page) {
        for (int slot = 0; slot < kSlotsPerPage; ++slot) {
            if (_bag[static_cast<size_t>(page * kSlotsPerPage + slot)] != id) {
                continue;
            }
            if (kind == 1) {
                SkillEquipMgr::getInstance()->obtainSkill(id);
            } else {
                WeaponMgr::getInstance()->obtainWeapon(id);
            }
            removeItem(slot, page);
            break;
        }
    }
    return id;
}

// The part range is tested first, since the test for 1000 and above would take it in as well: 1600
// gives 3, while 1200 and 2000 give 0.
int BagMgr::getItemClass(int itemId) {
    if (itemId >= 1500 && itemId < 2000) {
        return 3;
    }
    if (itemId >= 1000) {
        return 0;
    }
    if (itemId >= 500) {
        return 2;
    }
    return itemId >= 0 ? 1 : itemId;
}

int BagMgr::getPartsGrade(int partId) {
    TS_FAIL_IF(getItemClass(partId) != 3, 0, "bag: %d is no weapon part", partId);
    // Digits 0 to 2 give grade 0, 3 to 5 grade 1, 6 to 8 grade 2 and 9 grade 3; part 1527 has
    // digit 7 and so grade 2.
    const int digit = (partId - 1500) % 10;
    return digit >= 9 ? 3 : digit >= 6 ? 2 : digit >= 3 ? 1 : 0;
}

ListenerHandle BagMgr::setChangeListener(const tessel::Node* owner, ChangeListener listener) {
    // Clearing before adding is what makes the new listener replace the old one.
    _changeListener.clear();
    return _changeListener.add(owner, std::string(), std::move(listener));
}

ListenerHandle BagMgr::setMoveListener(const tessel::Node* owner, MoveListener listener) {
    _moveListener.clear();
    return _moveListener.add(owner, std::string(), std::move(listener));
}
