#include "platform/linux/EglHeadlessHost.h"

#include "base/Log.h"

namespace tessel {

bool EglHeadlessHost::create(const GLSurfaceConfig& config) {
    if (config.widthInPoints <= 0 || config.heightInPoints <= 0) {
        log("host: egl-headless surface of %dx%d points refused", config.widthInPoints,
            config.heightInPoints);
        return false;
    }
    // One point is one pixel: there is no screen whose density could differ.
    return _context.initHeadless(config.widthInPoints, config.heightInPoints);
}

} // namespace tessel
