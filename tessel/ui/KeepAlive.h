// Holds a widget for the length of a scope: callbacks and intercepting parents may remove it.
#pragma once

#include "base/Ref.h"

namespace tessel::ui {

class KeepAlive {
public:
    explicit KeepAlive(Ref* object) : _object(object) { _object->retain(); }
    ~KeepAlive() { _object->release(); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    Ref* _object;
};

} // namespace tessel::ui
