/*
 * Ties each delegate's lifetime to its registration with the singleton dispatcher and forwards
 * keyboard requests to it.
 */
#include "base/IMEDelegate.h"

#include "base/IMEDispatcher.h"

namespace tessel {

IMEDelegate::IMEDelegate() {
    IMEDispatcher::getInstance()->addDelegate(this);
}

IMEDelegate::~IMEDelegate() {
    IMEDispatcher::getInstance()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME() {
    return IMEDispatcher::getInstance()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME() {
    return IMEDispatcher::getInstance()->detachDelegateWithIME(this);
}

const std::string& IMEDelegate::getContentText() {
    // Static, so the returned reference stays valid after the call.
    static const std::string s_empty;
    return s_empty;
}

} // namespace tessel
