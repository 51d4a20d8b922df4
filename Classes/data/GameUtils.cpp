/*
 * Puts one random source, the C library's rand(), behind the game's float, integer and weighted
 * draws, and adds helpers for node trees and frame animations. unitRandom is the common root:
 * randomFloat and randomInt scale its value, and the weighted picker draws through randomInt or,
 * for very large totals, from unitRandom directly. The file-level queues sit in front of the
 * generator, so a queued value is used up before rand() is called. The fixed-seed flag changes
 * what a later seedRandom does, not how numbers are drawn.
 */
#include "data/GameUtils.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/Node.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"

using namespace tessel;

namespace {

bool s_seedFixed = false;
// Whole answers for randomInt. Taking one advances neither s_scriptedUnits nor rand().
std::deque<int32_t> s_scriptedInts;
uint32_t s_fixedSeed = 0;
// Values a test hands the generator: the next draws take them first, in order.
std::deque<float> s_scriptedUnits;

} // namespace

void fixRandomSeed(uint32_t seed) {
    s_seedFixed = true;
    s_fixedSeed = seed;
    srand(seed);
}

void releaseRandomSeed() {
    s_seedFixed = false;
    s_scriptedUnits.clear();
}

void scriptRandomUnits(const std::vector<float>& units) {
    // Appended behind units still waiting, whereas scriptRandomInts replaces its queue.
    s_scriptedUnits.insert(s_scriptedUnits.end(), units.begin(), units.end());
}

void seedRandom() {
    if (s_seedFixed) {
        srand(s_fixedSeed);
        return;
    }
    timeval now{};
    gettimeofday(&now, nullptr);
    // The product wraps in 32 bits; only the seed's variety matters.
    const uint32_t seed =
        static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_usec / 1000);
    srand(seed);
}

namespace {

// rand() scaled by 2^-31 in single precision: rounding makes 1 itself possible.
float unitRandom() {
    if (!s_scriptedUnits.empty()) {
        const float unit = s_scriptedUnits.front();
        s_scriptedUnits.pop_front();
        return unit;
    }
    return static_cast<float>(rand()) * (1.0f / 2147483648.0f);
}

} // namespace

float randomFloat(float min, float max) {
    // One unit is used up even when min equals max, so the call still shifts every later draw of a
    // repeatable run.
    return min + (max - min) * unitRandom();
}

void scriptRandomInts(std::vector<int32_t> values) {
    s_scriptedInts.assign(values.begin(), values.end());
}

int32_t randomInt(int32_t min, int32_t max) {
    if (!s_scriptedInts.empty()) {
        const int32_t value = s_scriptedInts.front();
        s_scriptedInts.pop_front();
        // std::clamp needs a low bound not above the high one; the inner max keeps that for a
        // reversed range, which then answers min.
        return std::clamp(value, min, std::max(min, max));
    }
    // The range is widened by one so that max gets a share as wide as its neighbours. For 1..6, a
    // unit of 0.5 gives 1 + 6 * 0.5 = 4, and 0.99 gives 6.94, which the test against max turns
    // into 6.
    const float r = unitRandom();
    const float low = static_cast<float>(min);
    const float high = static_cast<float>(max) + 1.0f;
    const float v = low + (high - low) * r;
    // Beyond int32 only through float rounding at the ends: clamp before converting.
    if (v >= static_cast<float>(max)) {
        return max;
    }
    if (v <= low) {
        return min;
    }
    return static_cast<int32_t>(v);
}

void pauseNodeTree(Node* node) {
    if (!node) {
        return;
    }
    node->pause();
    for (Node* child : node->getChildren()) {
        pauseNodeTree(child);
    }
}

// Keeps no record of what was paused before, so a node paused on its own ahead of pauseNodeTree is
// resumed here as well.
void resumeNodeTree(Node* node) {
    if (!node) {
        return;
    }
    node->resume();
    for (Node* child : node->getChildren()) {
        resumeNodeTree(child);
    }
}

Animation* createFrameAnimation(const std::string& baseName, int frameCount, bool keepInCache,
                                float delaySeconds) {
    AnimationCache* cache = AnimationCache::getInstance();
    if (Animation* cached = cache->getAnimation(baseName)) {
        return cached;
    }
    Animation* animation = Animation::create();
    if (!animation) {
        return nullptr;
    }
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (int i = 0; i < frameCount; ++i) {
        const std::string name = baseName + "_" + std::to_string(i) + ".png";
        SpriteFrame* frame = frames->getSpriteFrameByName(name);
        if (!frame) {
            log("animation: frame '%s' of '%s' is not in the sprite-frame cache; skipped", name.c_str(),
                baseName.c_str());
            continue;
        }
        animation->addSpriteFrame(frame);
    }
    animation->setDelayPerUnit(delaySeconds);
    // Load the sprite frames before the first call that caches: an animation stored with frames
    // skipped answers later calls for that name too.
    if (keepInCache) {
        cache->addAnimation(animation, baseName);
    }
    return animation;
}

void pickWeightedIndices(std::vector<int32_t> weights, std::vector<int32_t>& outPicks, int pickCount) {
    // Maps positions in the shrinking weights list back to the caller's indices, so both lists
    // must lose the same entry each round. With weights {0, 3, 1}, r = 3 picks index 1; {0, 1} and
    // candidates {0, 2} remain.
    std::vector<int32_t> candidates(weights.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        candidates[i] = static_cast<int32_t>(i);
    }
    for (int picked = 0; picked < pickCount && !weights.empty(); ++picked) {
        // Totals in 64 bits: many large weights would overflow 32. Negative weights count as zero.
        int64_t sum = 0;
        for (int32_t w : weights) {
            sum += w > 0 ? w : 0;
        }
        size_t chosen = 0;
        // With no positive weight left, chosen stays 0 and no random number is used.
        if (sum > 0) {
            // One draw from 1..sum, so that r = 0 cannot hand the first entry a chance its zero weight
            // does not give it; the walk then picks the first entry whose running total reaches r.
            const int64_t r = sum <= INT32_MAX
                                  ? randomInt(1, static_cast<int32_t>(sum))
                                  : 1 + static_cast<int64_t>(unitRandom() * static_cast<double>(sum - 1));
            int64_t running = 0;
            for (size_t i = 0; i < weights.size(); ++i) {
                running += weights[i] > 0 ? weights[i] : 0;
                if (weights[i] > 0 && running >= r) {
                    chosen = i;
                    break;
                }
            }
        }
        outPicks.push_back(candidates[chosen]);
        weights.erase(weights.begin() + static_cast<std::ptrdiff_t>(chosen));
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
}

void pickWeightedIndicesFromArray(int weightCount, const int32_t* weights, std::vector<int32_t>& outPicks,
                                  int pickCount) {
    if (weightCount <= 0 || !weights) {
        return;
    }
    pickWeightedIndices(std::vector<int32_t>(weights, weights + weightCount), outPicks, pickCount);
}
