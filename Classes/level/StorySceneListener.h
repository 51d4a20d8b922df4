// What the stories and the fight's start tell the scene around the battle and ask of it: the battle
// map's story end, skip button and fight, the world map's position and story marks, and the tutorial's
// overlay. The level screen may not reach those screens; the application sets the one listener that
// does. Every method's default is what a story without one does: it answers false, 0 or null, and the
// call is logged the first time. Main thread.
#pragma once

namespace tessel {
class Node;
}

class StorySceneListener {
public:
    /// The listener set, or the stand-in of the defaults; never null.
    static StorySceneListener& current();
    /// Sets the listener (not owned; null for none) and returns the one it replaces.
    static StorySceneListener* set(StorySceneListener* listener);

    // The battle map.
    /// A story part of this kind (0 opening, 1 boss, 2 ending) has no next command.
    virtual void storyEnd(int kind);
    virtual void showSkipButton(bool shown);
    /// Whether the battle map has switched to a fight.
    virtual bool isInFight();
    /// The mode of the fight being entered (FightMode's numbers); unheard, a stage fight.
    virtual int fightMode();
    // The world map.
    /// The id of the position the party stands on.
    virtual int currentPosition();
    virtual void clearStoryMarks();
    virtual void placeStoryMark(int pos);
    virtual void showEnterStoryDialog(int story, int pos);
    // The tutorial.
    /// The tutorial's overlay, autoreleased, or null.
    virtual tessel::Node* createGuideOverlay();

protected:
    StorySceneListener() = default;
    ~StorySceneListener() = default;
    StorySceneListener(const StorySceneListener&) = default;
    StorySceneListener& operator=(const StorySceneListener&) = default;
};
