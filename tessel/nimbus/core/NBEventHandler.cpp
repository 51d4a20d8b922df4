/*
 * Stores the scale and copies the base attributes; the type word is not copied, so whoever makes
 * the copy sets it.
 */
#include "nimbus/core/NBEventHandler.h"

namespace tessel {

void NBEventHandler::notifyRescaled(const Vec3& scale) {
    _eventHandlerScale = scale;
}

void NBEventHandler::copyAttributesTo(NBEventHandler* handler) {
    if (handler == nullptr) {
        return;
    }
    handler->_name = _name;
    handler->_parentObserver = _parentObserver;
    handler->_eventHandlerScale = _eventHandlerScale;
}

} // namespace tessel
