/*
 * Validates a target's size and stores it only after both checks pass.
 */
#include "renderer/RenderTargetBase.h"

#include "base/Log.h"
#include "base/Macros.h"

namespace tessel::experimental {

bool RenderTargetBase::initSize(int width, int height, int maxSize, const char* what) {
    TS_FAIL_IF(width <= 0 || height <= 0, false, "framebuffer: %s of %d x %d refused", what, width, height);
    // A side equal to the limit passes: with maxSize 4096, 4096 x 1 is accepted, 4097 x 1 refused.
    TS_FAIL_IF(maxSize > 0 && (width > maxSize || height > maxSize), false,
               "framebuffer: %s of %d x %d is above the GPU's limit of %d", what, width, height, maxSize);
    _width = width;
    _height = height;
    return true;
}

} // namespace tessel::experimental
