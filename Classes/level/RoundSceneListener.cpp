#include "level/RoundSceneListener.h"

#include "ground/ListenerSlot.h"

namespace {

class NoRoundScene final : public RoundSceneListener {};

ListenerSlot<RoundSceneListener>& slot() {
    static NoRoundScene standIn;
    static ListenerSlot<RoundSceneListener> slot("round", standIn);
    return slot;
}

} // namespace

RoundSceneListener& RoundSceneListener::current() {
    return slot().current();
}

RoundSceneListener* RoundSceneListener::set(RoundSceneListener* listener) {
    return slot().set(listener);
}

void RoundSceneListener::showResult(bool, int, int, const std::array<float, 4>&) {
    slot().noteUnheard("showResult");
}

bool RoundSceneListener::outOfFight() {
    slot().noteUnheard("outOfFight");
    return false;
}

tessel::Node* RoundSceneListener::missionItem(int) {
    slot().noteUnheard("missionItem");
    return nullptr;
}

void RoundSceneListener::showMissionProgress(tessel::Node*, int, int) {
    slot().noteUnheard("showMissionProgress");
}
