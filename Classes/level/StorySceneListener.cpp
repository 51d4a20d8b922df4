/*
 * Keeps the one listener in a slot shared by the whole program: set() swaps it and current() hands
 * it out. The virtual methods' bodies are the fallbacks, which note their own name in the slot and
 * then return a neutral value where one is due; an override that replaces one leaves no such note.
 */
#include "level/StorySceneListener.h"

#include "fight/FightMode.h"
#include "ground/ListenerSlot.h"

namespace {

// Built on first use, so a listener may be set even while other static objects are still being
// initialised.
ListenerSlot<StorySceneListener>& slot() {
    static ListenerSlot<StorySceneListener> slot("story");
    return slot;
}

} // namespace

StorySceneListener& StorySceneListener::current() {
    return slot().current();
}

StorySceneListener* StorySceneListener::set(StorySceneListener* listener) {
    return slot().set(listener);
}

void StorySceneListener::storyEnd(int) {
    slot().noteUnheard("storyEnd");
}

void StorySceneListener::showSkipButton(bool) {
    slot().noteUnheard("showSkipButton");
}

bool StorySceneListener::isInFight() {
    slot().noteUnheard("isInFight");
    return false;
}

int StorySceneListener::fightMode() {
    slot().noteUnheard("fightMode");
    return kStageMode;
}

int StorySceneListener::currentPosition() {
    slot().noteUnheard("currentPosition");
    return 0;
}

void StorySceneListener::clearStoryMarks() {
    slot().noteUnheard("clearStoryMarks");
}

void StorySceneListener::placeStoryMark(int) {
    slot().noteUnheard("placeStoryMark");
}

void StorySceneListener::showEnterStoryDialog(int, int) {
    slot().noteUnheard("showEnterStoryDialog");
}

tessel::Node* StorySceneListener::createGuideOverlay() {
    slot().noteUnheard("createGuideOverlay");
    return nullptr;
}
