/*
 * Reduces a match to its three highest icon levels once, in the constructor, and lets each query
 * combine them with the skill's values. The skill is held by reference and must outlive this
 * object, whereas the match is not needed after construction.
 */
#include "fight/SkillTerms.h"

#include <algorithm>

SkillTerms::SkillTerms(const SkillParam& skill, const MatchRecord& job) : _skill(skill) {
    size_t next = 0;
    for (int level = 2; level >= 0; --level) {
        // One level-2 and four level-1 icons give 2, 1, 1; a match with fewer than three icons
        // leaves the remaining entries at 0.
        for (int count = std::max(0, job.levelCounts[level]); count > 0 && next < _levels.size(); --count) {
            _levels[next++] = level;
        }
    }
}

float SkillTerms::s(int k) const {
    float sum = 0.0f;
    for (int level : _levels) {
        sum += level == 2 ? _skill.enhanceVal[size_t(k)] : level == 1 ? _skill.normalVal[size_t(k)] : 1.0f;
    }
    return sum;
}

float SkillTerms::sWhole(int k) const {
    float sum = 0.0f;
    for (int level : _levels) {
        // Each item is cut before adding, so two items of 1.5 contribute 2, not 3.
        sum += level == 2   ? float(int(_skill.enhanceVal[size_t(k)]))
               : level == 1 ? float(int(_skill.normalVal[size_t(k)]))
                            : 1.0f;
    }
    return sum;
}

int SkillTerms::n(int k) const {
    int sum = 0;
    for (int level : _levels) {
        sum += level == 2   ? int(_skill.enhanceVal[size_t(k)])
               : level == 1 ? int(_skill.normalVal[size_t(k)])
                            : 0;
    }
    return sum;
}

float SkillTerms::p(int k) const {
    return firstLevel() == 0 ? _skill.normalVal[size_t(k)] : _skill.enhanceVal[size_t(k)];
}

int SkillTerms::r(int k) const {
    switch (firstLevel()) {
    case 0:
        return int(_skill.normalVal[size_t(k)]);
    case 1:
        return int(_skill.enhanceVal[size_t(k)]);
    default:
        // One and a half times the item, rounded up for positive values: 2 gives 3 and 3 gives 5.
        return (3 * int(_skill.enhanceVal[size_t(k)]) + 1) / 2;
    }
}

float SkillTerms::e(int k) const {
    switch (firstLevel()) {
    case 1:
        return _skill.normalVal[size_t(k)];
    case 2:
        return _skill.enhanceVal[size_t(k)];
    default:
        return 0.0f;
    }
}
