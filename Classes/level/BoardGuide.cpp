/*
 * Keeps the newest overlay registered until that overlay is destroyed, then gives null.
 */
#include "level/BoardGuide.h"

namespace {
BoardGuide* s_instance = nullptr;
}

BoardGuide* BoardGuide::getInstance() {
    return s_instance;
}

BoardGuide::BoardGuide() {
    s_instance = this;
}

BoardGuide::~BoardGuide() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
