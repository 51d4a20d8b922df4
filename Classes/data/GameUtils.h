// The small helpers the whole game shares: the text helpers (TextUtils.h), the game's random numbers
// (all on the C library's one generator), weighted draws without repetition, pausing a node tree and
// frame animations from numbered sprite frames. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/TextUtils.h"

namespace tessel {
class Animation;
class Node;
} // namespace tessel

/// Seeds the C library generator from the wall clock in milliseconds (32-bit, wrapping); while a fixed
/// seed is set it restarts the generator from that seed instead, so that a screen's own reseeding never
/// undoes the seed a test or `--seed` chose.
void seedRandom();
/// Seeds the generator with the given seed now and for the rest of the run: every later seedRandom
/// restarts from it (a test, or the shell's --seed, makes every draw repeatable). `releaseRandomSeed`
/// lets them read the clock again.
void fixRandomSeed(uint32_t seed);
/// Also forgets the units queued by scriptRandomUnits.
void releaseRandomSeed();
/// Tests only: the next draws of randomFloat and randomInt use these values in [0, 1) first, in order,
/// in place of the generator's.
void scriptRandomUnits(const std::vector<float>& units);

/// A float from min to max; rounding can give max itself.
float randomFloat(float min, float max);

/// An integer from min to max, both included.
int32_t randomInt(int32_t min, int32_t max);
/// For tests: values that randomInt answers first, in order, before it draws from the generator again
/// (each clamped into the range asked), ahead of any scripted units. Replaces what was queued; an empty
/// list clears it.
void scriptRandomInts(std::vector<int32_t> values);

/// Pauses (resumes) the node and then each descendant, depth first in child order.
void pauseNodeTree(tessel::Node* node);
void resumeNodeTree(tessel::Node* node);

/// The animation of the frames "<baseName>_0.png" .. "<baseName>_<count-1>.png" from the sprite-frame
/// cache, `delaySeconds` per frame; kept in the animation cache under the base name when asked. A name
/// already in that cache answers the cached animation, whatever the other arguments. A frame missing
/// from the sprite-frame cache is skipped with a log line. Autoreleased.
tessel::Animation* createFrameAnimation(const std::string& baseName, int frameCount, bool keepInCache,
                                        float delaySeconds);

/// Appends `pickCount` distinct candidate indices drawn by weight. A zero (or negative) weight is never
/// picked while a positive one remains; once only such weights remain they are taken in list order.
/// Stops early when the candidates run out.
void pickWeightedIndices(std::vector<int32_t> weights, std::vector<int32_t>& outPicks, int pickCount);

/// The same over a plain array of `weightCount` weights.
void pickWeightedIndicesFromArray(int weightCount, const int32_t* weights, std::vector<int32_t>& outPicks,
                                  int pickCount);
