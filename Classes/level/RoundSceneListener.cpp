/*
 * Gives the round one current listener through a shared slot; each default method only notes the
 * unheard call there and returns a neutral answer.
 */
#include "level/RoundSceneListener.h"

#include "ground/ListenerSlot.h"

namespace {

ListenerSlot<RoundSceneListener>& slot() {
    // Built on first use, so it does not depend on the initialisation order of other files'
    // statics.
    static ListenerSlot<RoundSceneListener> slot("round");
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
    // False reads as still in the fight, so this default does not hold the items back.
    return false;
}

tessel::Node* RoundSceneListener::missionItem(int) {
    slot().noteUnheard("missionItem");
    return nullptr;
}

void RoundSceneListener::showMissionProgress(tessel::Node*, int, int) {
    slot().noteUnheard("showMissionProgress");
}
