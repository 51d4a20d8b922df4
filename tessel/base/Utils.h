// Small numeric and time helpers shared by the engine.
#pragma once

#include <cstdint>

namespace tessel {

/// The smallest power of two not below x; 0 and negative values give 0. Callers pass 1 .. 2^30.
int nextPowerOfTwo(int x);

/// The decimal value of the text with at most 7 fraction digits kept and at most 255 characters read;
/// null gives 0.
double truncatedAtof(const char* text);

/// Time of day in whole milliseconds. Any thread.
int64_t getTimeInMilliseconds();

} // namespace tessel
