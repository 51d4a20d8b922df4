/*
 * Answers a string literal, valid for the whole run.
 */
#include "base/Version.h"

namespace tessel {

const char* tesselVersion() {
    return "tessel-3.9";
}

} // namespace tessel
