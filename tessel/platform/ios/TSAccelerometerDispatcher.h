// The accelerometer's dispatcher: turns each sample to the interface orientation and dispatches it as
// EventAcceleration on the director's dispatcher. The sample source is the host's (DeviceHost); a host
// without a sensor, and tests, hand samples to accelerometer() as a motion service would.
#pragma once

namespace tessel {

class Acceleration;

class TSAccelerometerDispatcher {
public:
    /// The interface orientations as the platform numbers them.
    enum class Orientation : int {
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeRight = 3,
        LandscapeLeft = 4,
    };

    /// 50 samples a second.
    static constexpr float kDefaultIntervalSeconds = 0.02f;

    /// The shared dispatcher, made on first use; it lives for the process. Main thread.
    static TSAccelerometerDispatcher* sharedAccelerometerDispatcher();

    /// Starts or stops updates from the host's source. While stopped, samples are dropped.
    void setAccelerometerEnabled(bool isEnabled);
    bool isAccelerometerEnabled() const { return _enabled; }

    /// Seconds between samples asked of the host's source.
    void setAccelerometerInterval(float intervalSeconds);
    float getAccelerometerInterval() const { return _intervalSeconds; }

    /// The orientation samples are turned to (portrait until set). A value outside the four is kept;
    /// its samples are logged and go out unturned.
    void setInterfaceOrientation(Orientation orientation) { _orientation = orientation; }
    Orientation getInterfaceOrientation() const { return _orientation; }

    /// Handles one sample in device axes (g) with its timestamp (seconds): x and y turned to the interface
    /// orientation, z and the timestamp as they are, dispatched as EventAcceleration through the
    /// director's event dispatcher to the "__ts_acceleration" listeners. Returns false, dispatching
    /// nothing, while updates are stopped or when there is no director. Main thread.
    bool accelerometer(const Acceleration& sample);

private:
    TSAccelerometerDispatcher() = default;

    bool _enabled = false;
    float _intervalSeconds = kDefaultIntervalSeconds;
    Orientation _orientation = Orientation::Portrait;
};

} // namespace tessel
