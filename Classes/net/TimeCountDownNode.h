// A countdown on the online clock whose start and duration live in one of the save data's five
// countdown slots ("boxcountdown_%d", "boxcountdownstart_%d"), so that it runs on while the game is
// closed. It ticks once a second through an action its target runs; ticks pause while the clock is
// invalid. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "2d/Node.h"

namespace tessel {
class Action;
class EventListener;
} // namespace tessel

class TimeCountDownNode : public tessel::Node {
public:
    /// The saved slots' value for "unset".
    static constexpr int32_t kUnset = -1111;

    /// A new autoreleased countdown for slot 0..4 (null, logged, for another slot). A slot that holds a
    /// saved duration keeps it, whatever duration is passed. Mode 1 ignores the elapsed time when
    /// synchronising at start.
    static TimeCountDownNode* create(int32_t durationSeconds, int slot, int mode);

    /// Makes the target run the one-second tick for ever, synchronises with the clock and runs.
    void start();
    /// Begins a new countdown of that length from now, saved into the slot.
    void restart(int32_t durationSeconds);
    /// Makes now the slot's start (waiting when the clock is invalid).
    void resetStartTime();
    /// Computes the remaining seconds from the slot's saved start (stored first when unset).
    void syncWithOnlineTime();
    /// After a fetch of the clock: as syncWithOnlineTime, the elapsed time always counted, then the
    /// clock callback.
    void onOnlineTimeUpdated();
    /// One second of the tick action.
    void onSecond();
    /// The clock clears this before telling the node of a new reading.
    void clearSynced() { _synced = false; }

    void setClockCallback(std::function<void()> callback) { _clockCallback = std::move(callback); }
    /// Called at each tick with the remaining seconds (-1 once run out).
    void setTickCallback(std::function<void(int32_t)> callback) { _tickCallback = std::move(callback); }
    /// The node that runs the tick (this node by default); set before start. Retained.
    void setTarget(tessel::Node* target);
    /// A listener that ends with the node: removed from the director's event dispatcher then.
    void setListener(tessel::EventListener* listener);

    int32_t getRemaining() const { return _remaining; }
    int32_t getDuration() const { return _duration; }
    int32_t getStart() const { return _start; }
    int32_t getNow() const { return _now; }
    int getSlot() const { return _slot; }
    int getMode() const { return _mode; }
    /// Started and not yet run out (the node may run in a scene all the same).
    bool isCounting() const { return _counting; }
    bool isSynced() const { return _synced; }
    bool isWaiting() const { return _waiting; }

protected:
    TimeCountDownNode() = default;
    /// Stops the tick, unregisters from the clock and saves the save data (closing the store).
    ~TimeCountDownNode() override;
    bool initWith(int32_t durationSeconds, int slot, int mode);

private:
    /// Sets start, now and remaining from the clock; false (waiting) while it is invalid.
    bool synchronise(bool countElapsed);
    int32_t& savedDuration();
    int32_t& savedStart();

    std::function<void()> _clockCallback;
    bool _waiting = false;
    int _mode = 0;
    bool _synced = false;
    int _slot = 0;
    int32_t _start = 0;
    int32_t _duration = 0;
    int32_t _remaining = -1;
    int32_t _now = -1;
    tessel::Action* _tickAction = nullptr; // retained
    tessel::Node* _target = nullptr;       // retained when not this node
    std::function<void(int32_t)> _tickCallback;
    bool _counting = false;
    tessel::EventListener* _listener = nullptr; // retained
};
