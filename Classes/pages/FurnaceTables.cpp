/*
 * Smelting arithmetic over the header's tables: resultGrade picks the grade, partCount prices a
 * part by it, and ringPercent stands alone.
 */
#include "pages/FurnaceTables.h"

namespace furnace {

int resultGrade(float experience) {
    int n = 0;
    for (float threshold : kResultThreshold) {
        if (!(threshold < experience)) {
            break;
        }
        ++n;
    }
    return n;
}

int partCount(float experience, int level) {
    const int n = resultGrade(experience);
    if (n == 0) {
        return 0;
    }
    const PartValue value = kPartValue[static_cast<size_t>(n - 1)];
    // Experience 100 is grade 1; at level 0 the divisor is 4 * 2.3 = 9.2, giving 10 parts.
    const float divisor = value.experience * (value.factor - 0.1f * static_cast<float>(level));
    return static_cast<int>(experience / divisor);
}

float ringPercent(float experience) {
    // Stays 4 past the last mark, so the last quarter's slope carries on.
    size_t i = 4;
    for (size_t step = 1; step <= 4; ++step) {
        if (experience < kRingStep[step]) {
            i = step;
            break;
        }
    }
    return 25.0f * static_cast<float>(i - 1) +
           25.0f * (experience - kRingStep[i - 1]) / (kRingStep[i] - kRingStep[i - 1]);
}

} // namespace furnace
