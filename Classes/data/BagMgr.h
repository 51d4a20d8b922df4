// The player's bag: five pages of fourteen slots of item ids and the four equipped slots of shop items
// taken into a fight, mirrored in the save data. Slot numbers 0..13 address a page's slots, 14..17 the
// equipped slots (the page is then ignored); an empty slot holds -1. The bag page hears of changes
// through two listener slots, and newly found skills and weapons lying in the bag are taken out and
// made owned one at a time. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "data/OwnedListeners.h"

namespace tessel {
class Node;
}

class BagMgr {
public:
    static constexpr int kPages = 5;
    static constexpr int kSlotsPerPage = 14;
    static constexpr int kBagSlots = kPages * kSlotsPerPage;
    static constexpr int kEquipSlots = 4;
    static constexpr int kFirstEquipSlot = kSlotsPerPage; // slot numbers 14..17
    static constexpr int32_t kEmpty = -1;
    enum MoveKind { kBagToBag = 0, kBagToEquip = 1, kEquipToBag = 2, kEquipToEquip = 3 };
    /// (item id, +1 put / -1 emptied, slot, page)
    using ChangeListener = std::function<void(int itemId, int change, int slot, int page)>;
    /// (from slot, to slot, page, move kind)
    using MoveListener = std::function<void(int fromSlot, int toSlot, int page, int kind)>;

    /// The one bag, loaded from the save data on first use.
    static BagMgr* getInstance();
    static void destroyInstance();

    /// Copies the 70 bag slots and the 4 equipped slots from the save data and computes the bag-full
    /// flag. A damaged save is mended in memory with a log line: a bag slot holding a negative id other
    /// than -1 reads as empty, and an equipped slot holding anything but a shop item goes back into the
    /// bag (dropped when the bag has no room).
    void load();
    /// Copies all 74 slots back into the save data and saves it.
    void save();

    /// Whether any of the 70 bag slots holds the id (the equipped slots are not searched).
    bool hasItem(int itemId) const;
    /// The id in the slot; -1 when empty or when the slot or page is out of range (logged).
    int getItem(int slot, int page) const;
    /// Writes the slot without listener, flags or saving; an out-of-range slot is refused (logged).
    void setItem(int slot, int itemId, int page);
    /// Puts the item into the first free bag slot in page order; the slot number within its page, or
    /// -1 when the bag is full. Filling the last free slot (slot 13 of page 4) sets the bag-full flag.
    /// The caller saves.
    int addItem(int itemId);
    /// Puts the item into that bag slot when it is free; the slot, or -1 (a taken slot also sets the
    /// bag-full flag). The caller saves.
    int putItemAt(int itemId, int slot, int page);
    /// Empties a bag or equipped slot and saves.
    void removeItem(int slot, int page);
    /// Swaps two slots (bag slots of the page or equipped slots), tells the move listener and saves.
    void moveItem(int fromSlot, int toSlot, int page);
    /// Fills each empty equipped slot in order with the first shop item of the bag.
    void fillEquipSlots();

    /// Queues, once each, the unowned skills and weapons that lie in the bag.
    void collectNewItems();
    /// Takes the next newly found skill or weapon out of the bag, one copy per page, making it owned;
    /// its id, or -1 when there is none.
    int takeNewItem();

    /// 3 weapon part (1500..1999), 0 shop item (any other id from 1000), 2 weapon (500..999), 1 skill
    /// (0..499), a negative id itself.
    static int getItemClass(int itemId);
    /// The grade 0..3 of a weapon part from its last digit; 0 for an id that is no part (logged).
    static int getPartsGrade(int partId);

    /// The bag page's listeners: one each, a new one replacing the old. Called while the returned
    /// handle lives (the page keeps it as a member); an empty function clears the slot.
    [[nodiscard]] ListenerHandle setChangeListener(const tessel::Node* owner, ChangeListener listener);
    [[nodiscard]] ListenerHandle setMoveListener(const tessel::Node* owner, MoveListener listener);

    bool isBagFull() const { return _bagFull; }
    /// Set by every put and removal; the bag itself never clears it.
    bool isChanged() const { return _changed; }
    void setChanged(bool changed) { _changed = changed; }

private:
    BagMgr() = default;
    /// The slot's storage, or null (logged) when the slot or page is out of range.
    int32_t* slotAt(int slot, int page);
    const int32_t* slotAt(int slot, int page) const;
    static bool isEquipSlot(int slot) { return slot >= kFirstEquipSlot; }

    std::array<int32_t, kBagSlots> _bag{};
    std::array<int32_t, kEquipSlots> _equipped{};
    bool _bagFull = false;
    bool _changed = false;
    std::deque<int> _newItems;
    std::vector<int> _queuedIds;
    OwnedListeners<int, int, int, int> _changeListener;
    OwnedListeners<int, int, int, int> _moveListener;
};
