// The numbers a character's skill draws from a crushed match: the levels of its best three icons
// against the skill's normal and enhanced values. Items are counted from 0.
#pragma once

#include <array>

#include "board/MatchRecord.h"
#include "data/ParamRecords.h"

class SkillTerms {
public:
    SkillTerms(const SkillParam& skill, const MatchRecord& job);

    /// The level list: as many 2s as the match had level-2 icons, then 1s, then 0s; three entries.
    const std::array<int, 3>& levels() const { return _levels; }
    /// L1, the first entry.
    int firstLevel() const { return _levels[0]; }
    /// Sum of enhanced item k (level 2), normal item k (level 1) and 1 (level 0).
    float s(int k) const;
    /// S with the items of levels 1 and 2 taken as their whole parts (S' and S'').
    float sWhole(int k) const;
    /// The same sum with level-0 entries adding nothing, every item taken as its whole part.
    int n(int k) const;
    /// Normal item k when L1 is 0, else enhanced item k.
    float p(int k) const;
    /// By L1: 0 the whole part of normal item k, 1 of enhanced item k, 2 (3 x that + 1) / 2.
    int r(int k) const;
    /// By L1: 1 normal item k, 2 enhanced item k, 0 nothing.
    float e(int k) const;

private:
    const SkillParam& _skill;
    std::array<int, 3> _levels{};
};
