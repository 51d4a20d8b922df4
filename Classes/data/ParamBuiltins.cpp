// The tables built into the game: the characters' armatures, the element states, the special elements
// and the 26 treasure-box rules.
#include "data/ParamMgr.h"

#include <algorithm>

namespace {

using param_counts::kBoxSlots;
using param_counts::kBoxTypes;

// The position in this table is the character id that getRoleRes looks up, so a row may not be
// moved or removed without renumbering the characters. loadPlayerAttrs and loadRoleSkills also
// accept only ids below kRoles.
const RoleRes kRoleRes[param_counts::kRoles] = {
    {"roles/hap", "hap", "hap"}, {"roles/tor", "tor", "tor"}, {"roles/sil", "sil", "sil"},
    {"roles/ruk", "ruk", "ruk"}, {"roles/mio", "mio", "mio"},
};

// getStateRes finds a row by its position, and the first column repeats that position. Keep the
// two in step when rows are changed.
const ElementStateRes kStateRes[param_counts::kElementStates] = {
    {0, 0, 0, 1, 0, true, true, true, true, 5, "fire"},
    {1, 0, 1, 1, 1, true, false, false, false, 1, "ice_state"},
    {2, 0, 2, 2, 1, true, false, false, false, 1, "ice_state"},
    {3, 101, 3, 1, 2, false, true, false, true, 0, ""},
};

// A row's position is the element type minus kFirstSpecialType, which is how getSpecialEleRes
// reaches it. New types therefore go at the end, since a row put in the middle would shift those
// after it.
const SpecialEleRes kSpecialEleRes[param_counts::kSpecialElements] = {
    {4, 4, 3, 0, 0, false, false, false, 1, 0, -1, -1, 20.0f, 1, "boom"},
    {5, 5, 3, 0, 1, false, false, true, 1, 1, 0, 8, 0.0f, 1, "volcano"},
    {6, -1, -1, 2, 2, true, true, false, 0, 0, -1, -1, 20.0f, 1, "thunder"},
    {7, -1, -1, 1, 3, true, true, false, 2, 1, 3, -1, 0.0f, 1, "stone"},
    {8, 5, 3, 2, 4, false, false, true, 0, 3, 10, 1, 0.0f, 1, "thorn_eye"},
    {9, -1, 1, 0, 5, false, false, false, -1, -1, -1, -1, 0.0f, 1, "thorn"},
    {10, 4, 3, 0, 6, false, false, false, 1, 1, 1, 8, 0.0f, 1, "ice"},
    {11, -1, -1, 2, 7, true, true, false, 0, 4, -1, -1, 20.0f, 1, "recover"},
    {12, -1, -1, 201, 8, true, true, false, 3, 5, 100, -1, 0.0f, 1, "key"},
    {13, -1, 1, 201, 9, true, false, false, -1, -1, -1, -1, 0.0f, 1, "slate"},
    {14, -1, 1, 201, 9, false, false, false, -1, -1, -1, -1, 0.0f, 1, "slate"},
};

// Slots 0..6 of the countdown boxes: counts per band, picks, chance and (slots 0..2) the weights of the
// candidates 0, 1, 2.
struct CountdownSlot {
    // One count for each of five bands; a slot whose count is the same in all of them is written
    // with all(n).
    std::array<int32_t, 5> counts;
    int32_t picks;
    int32_t chance;
    // Read only for slots 0..2, where each row in use adds up to 100. The later slots have a
    // single candidate and leave this empty, because buildBoxRules supplies their weight.
    std::array<int32_t, 3> weights;
};
struct CountdownBox {
    int32_t openSeconds, openNowCost, shopPrice;
    CountdownSlot slots[7];
};

// Repeats one count over the five bands, so all(2) gives {2, 2, 2, 2, 2}.
constexpr std::array<int32_t, 5> all(int32_t n) {
    return {n, n, n, n, n};
}

// Both positions carry meaning: the outer one is the box type 0..6, the inner one the slot number.
// Rows made of zeros are placeholders that keep the slots after them at their own numbers. The
// times are in seconds, so 1200 is 20 minutes and 43200 is 12 hours.
const CountdownBox kCountdownBoxes[7] = {
    {1200,
     2,
     0,
     {{{5, 10, 15, 20, 25}, 2, 100, {75, 15, 10}},
      {{1, 2, 3, 4, 5}, 1, 50, {80, 15, 5}},
      {all(0), 0, 0, {0, 0, 0}},
      {all(0), 0, 0, {}},
      {all(2), 1, 100, {}},
      {{32, 62, 122, 212, 332}, 1, 40, {}},
      {all(1), 1, 6, {}}}},
    {7200,
     6,
     0,
     {{{10, 16, 22, 28, 34}, 2, 100, {60, 25, 15}},
      {{2, 4, 6, 8, 10}, 2, 100, {60, 30, 10}},
      {all(0), 0, 0, {0, 0, 0}},
      {all(0), 0, 0, {}},
      {all(4), 1, 100, {}},
      {{68, 108, 188, 308, 468}, 1, 50, {}},
      {all(3), 1, 20, {}}}},
    {14400,
     12,
     0,
     {{{12, 20, 28, 36, 44}, 3, 100, {40, 30, 30}},
      {{5, 8, 11, 14, 17}, 2, 100, {50, 30, 20}},
      {{1, 2, 3, 4, 5}, 1, 50, {60, 30, 10}},
      {all(0), 0, 0, {}},
      {all(5), 1, 100, {}},
      {{128, 178, 278, 428, 628}, 1, 60, {}},
      {all(5), 1, 30, {}}}},
    {21600,
     18,
     0,
     {{{18, 28, 38, 48, 58}, 3, 100, {30, 30, 40}},
      {{8, 13, 18, 23, 28}, 2, 100, {40, 30, 30}},
      {{2, 3, 4, 5, 6}, 2, 100, {70, 20, 10}},
      {all(0), 0, 0, {}},
      {all(6), 1, 100, {}},
      {{248, 308, 428, 608, 848}, 1, 80, {}},
      {all(8), 1, 50, {}}}},
    {43200,
     72,
     80,
     {{{30, 42, 54, 66, 78}, 3, 100, {33, 33, 34}},
      {{10, 16, 22, 28, 34}, 3, 100, {33, 33, 34}},
      {{5, 7, 9, 11, 13}, 2, 100, {33, 33, 34}},
      {{3, 3, 3, 4, 4}, 1, 100, {}},
      {all(8), 1, 100, {}},
      {{588, 688, 788, 1088, 1488}, 1, 100, {}},
      {all(5), 1, 100, {}}}},
    {43200,
     72,
     160,
     {{{45, 53, 68, 83, 98}, 3, 100, {33, 33, 34}},
      {{25, 33, 41, 49, 57}, 3, 100, {33, 33, 34}},
      {{12, 15, 18, 21, 24}, 3, 100, {33, 33, 34}},
      {{6, 7, 8, 9, 10}, 1, 100, {}},
      {all(10), 1, 100, {}},
      {{1188, 1288, 1488, 1788, 2188}, 1, 100, {}},
      {all(12), 1, 100, {}}}},
    {43200,
     72,
     300,
     {{{100, 118, 136, 154, 172}, 3, 100, {33, 33, 34}},
      {{50, 60, 70, 80, 90}, 3, 100, {33, 33, 34}},
      {{25, 29, 33, 37, 41}, 3, 100, {33, 33, 34}},
      {{15, 17, 19, 21, 23}, 1, 100, {}},
      {all(20), 1, 100, {}},
      {{1888, 1988, 2188, 2488, 2888}, 1, 100, {}},
      {all(24), 1, 100, {}}}},
};

// Boxes 8..25 pay fixed items from slot 7 and, for some, slot 8: (item, count); count 0 = no slot 8.
struct FixedBox {
    int32_t item7, count7, item8, count8;
};
// Row r belongs to box type r + 8, so the first row is type 8 and the last is type 25.
// buildBoxRules walks up to kBoxTypes, so a larger kBoxTypes needs a further row here. Negative
// items are the currency ids that getItemInfo knows.
const FixedBox kFixedBoxes[18] = {
    {1000, 1, 1001, 2}, {-101, 3, -100, 38},  {16, 1, 0, 0},    {1008, 1, -100, 88}, {1000, 1, 1001, 2},
    {1, 1, 0, 0},       {1004, 1, -100, 188}, {2, 1, 0, 0},     {-101, 4, 0, 0},     {1002, 2, 1003, 1},
    {17, 1, 0, 0},      {21, 1, -100, 488},   {-101, 6, 0, 0},  {11, 1, 0, 0},       {1010, 3, -100, 688},
    {22, 1, 0, 0},      {23, 1, 0, 0},        {-101, 10, 0, 0},
};

// Value-initialises the slot before numbering it, so what a caller does not set holds its default
// instead of leftover memory.
BoxRuleSlot emptySlot(int index) {
    BoxRuleSlot slot{};
    slot.index = index;
    return slot;
}

// Builds a slot with one candidate, which takes the whole weight whenever the slot pays.
BoxRuleSlot singleSlot(int index, std::array<int32_t, 5> counts, int32_t picks, int32_t chance,
                       int32_t candidate, int32_t weight) {
    BoxRuleSlot slot = emptySlot(index);
    slot.counts = counts;
    slot.picks = picks;
    slot.chance = chance;
    slot.candidateCount = 1;
    slot.candidates[0] = candidate;
    slot.weights[0] = weight;
    return slot;
}

// Numbers every slot, including those the box does not use. The builder then only has to fill in
// the slots that pay.
BoxRule emptyRule(int type) {
    BoxRule rule{};
    rule.type = type;
    for (int s = 0; s < kBoxSlots; ++s) {
        rule.slots[s] = emptySlot(s);
    }
    return rule;
}

// Appends the rules strictly in type order: 0..6 from the countdown table, then 7, then 8 and up
// from the fixed table. getBoxConfig uses the type as a position in this list, so a skipped or
// swapped push would hand out the wrong box.
std::vector<BoxRule> buildBoxRules() {
    std::vector<BoxRule> rules;
    for (int type = 0; type < 7; ++type) {
        const CountdownBox& box = kCountdownBoxes[type];
        BoxRule rule = emptyRule(type);
        rule.openSeconds = box.openSeconds;
        rule.openNowCost = box.openNowCost;
        rule.shopPrice = box.shopPrice;
        for (int s = 0; s < 7; ++s) {
            const CountdownSlot& from = box.slots[s];
            // Taken by reference and filled field by field, so the index set by emptyRule
            // survives.
            BoxRuleSlot& slot = rule.slots[s];
            slot.counts = from.counts;
            slot.picks = from.picks;
            slot.chance = from.chance;
            if (s < 3) {
                slot.candidateCount = 3;
                // The fourth place is only padding, as candidateCount is 3. Slot 0 of box 0 ends
                // with the weights {75, 15, 10, 0}.
                slot.candidates = {0, 1, 2, 0};
                slot.weights = {from.weights[0], from.weights[1], from.weights[2], 0};
            } else {
                // Slot 3 of the four smallest boxes never pays: its one candidate weighs nothing.
                slot.candidateCount = 1;
                slot.weights[0] = (s == 3 && type < 4) ? 0 : 100;
            }
        }
        // Only the largest countdown box has this extra slot, with four candidates of equal
        // weight.
        if (type == 6) {
            BoxRuleSlot& slot = rule.slots[7];
            slot.counts = all(1);
            slot.picks = 1;
            slot.chance = 8;
            slot.candidateCount = 4;
            slot.candidates = {509, 519, 529, 539};
            slot.weights = {25, 25, 25, 25};
        }
        rules.push_back(rule);
    }
    // Box 7 fits neither table: it pays from slots 4 and 5 only, and its times and prices stay at
    // their defaults.
    BoxRule seven = emptyRule(7);
    seven.slots[4] = singleSlot(4, all(8), 1, 100, 0, 100);
    seven.slots[5] = singleSlot(5, {88, 188, 288, 388, 488}, 1, 60, 0, 100);
    rules.push_back(seven);
    for (int type = 8; type < kBoxTypes; ++type) {
        // Type 11, for example, reads row 3: slot 7 gets one of item 1008 and slot 8 gets 88 of
        // item -100.
        const FixedBox& box = kFixedBoxes[type - 8];
        BoxRule rule = emptyRule(type);
        rule.slots[7] = singleSlot(7, all(box.count7), 1, 100, box.item7, 100);
        // The count decides and not the item, because 0 is also a real item id: getItemInfo takes
        // it as the first skill.
        if (box.count8 > 0) {
            rule.slots[8] = singleSlot(8, all(box.count8), 1, 100, box.item8, 100);
        }
        rules.push_back(rule);
    }
    return rules;
}

} // namespace

bool ParamMgr::loadRoleRes() {
    // assign replaces the old content, so loading again does not double the rows. Nothing here
    // reports failure; the result only fits the signature that loadAll expects.
    _roleRes.assign(std::begin(kRoleRes), std::end(kRoleRes));
    return true;
}

bool ParamMgr::loadStateRes() {
    _stateRes.assign(std::begin(kStateRes), std::end(kStateRes));
    return true;
}

bool ParamMgr::loadSpecialEleRes() {
    _specialEleRes.assign(std::begin(kSpecialEleRes), std::end(kSpecialEleRes));
    return true;
}

bool ParamMgr::loadBoxConfig() {
    _boxRules = buildBoxRules();
    return true;
}

// Reason 0 adds 2, reason 1 takes 4 and reason 2 takes 3; other reasons change nothing. The two
// deductions stop at 0, so a credit of 3 with reason 1 becomes 0 and not -1.
void ParamMgr::changeReliveCredit(int reason) {
    switch (reason) {
    case 0:
        _reliveCredit += 2;
        break;
    case 1:
        _reliveCredit = std::max(0, _reliveCredit - 4);
        break;
    case 2:
        _reliveCredit = std::max(0, _reliveCredit - 3);
        break;
    default:
        break;
    }
}
