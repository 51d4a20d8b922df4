/*
 * Passes motion samples on to the director's listeners, turned to the interface orientation. The
 * enabled flag gates both the host's updates and the samples handed in, and the interval is kept
 * here so that it can be sent again with each start.
 */
#include "platform/ios/TSAccelerometerDispatcher.h"

#include "base/Director.h"
#include "base/EventAcceleration.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "platform/DeviceHost.h"

namespace tessel {

TSAccelerometerDispatcher* TSAccelerometerDispatcher::sharedAccelerometerDispatcher() {
    // Lives for the process, as the motion source it stands for.
    static TSAccelerometerDispatcher* s_instance = new TSAccelerometerDispatcher();
    return s_instance;
}

void TSAccelerometerDispatcher::setAccelerometerEnabled(bool isEnabled) {
    _enabled = isEnabled;
    DeviceHost::setAccelerometerUpdates(isEnabled, _intervalSeconds);
}

void TSAccelerometerDispatcher::setAccelerometerInterval(float intervalSeconds) {
    _intervalSeconds = intervalSeconds;
    // While stopped, the new interval is just stored; the next setAccelerometerEnabled call hands
    // it to the host.
    if (_enabled) {
        DeviceHost::setAccelerometerUpdates(true, _intervalSeconds);
    }
}

bool TSAccelerometerDispatcher::accelerometer(const Acceleration& sample) {
    if (!_enabled) {
        return false;
    }
    // Looks up the director without creating one, so a sample that arrives early or late cannot
    // bring one into being.
    Director* director = Director::getInstanceIfExists();
    if (director == nullptr || director->getEventDispatcher() == nullptr) {
        return false;
    }

    // A copy per sample: a long-lived one would count as a live object for the whole process.
    Acceleration turned(sample);
    const double x = sample.x;
    const double y = sample.y;
    switch (_orientation) {
    case Orientation::Portrait:
        turned.x = x;
        turned.y = y;
        break;
    case Orientation::PortraitUpsideDown:
        turned.x = -y;
        turned.y = -x;
        break;
    case Orientation::LandscapeRight:
        // For example, a sample with x 0.5 and y -1 goes out as x 1 and y 0.5.
        turned.x = -y;
        turned.y = x;
        break;
    case Orientation::LandscapeLeft:
        turned.x = y;
        turned.y = -x;
        break;
    default:
        log("accelerometer: unknow orientation %d", static_cast<int>(_orientation));
        turned.x = x;
        turned.y = y;
        break;
    }

    // The event lives on the stack, so a listener must not keep a pointer to it after this method
    // returns.
    EventAcceleration event(turned);
    director->getEventDispatcher()->dispatchEvent(&event);
    return true;
}

} // namespace tessel
