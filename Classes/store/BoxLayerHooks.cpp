/*
 * Holds the one hooks object, built empty on the first call.
 */
#include "store/BoxLayerHooks.h"

BoxLayerHooks& BoxLayerHooks::get() {
    static BoxLayerHooks hooks;
    return hooks;
}
