// What the fight tells the scene it is fought in and asks of it: the battle map's background, stories
// and dungeon, the world map's boss stages and boxes, the colour-stone drops of the endless floors. The
// fight may not reach those screens; the application sets the one listener that does. Every method's
// default is what a fight without one does: it answers false or 0, and the call is logged the first
// time. Main thread.
#pragma once

class FightSceneListener {
public:
    /// The listener set, or the stand-in of the defaults; never null.
    static FightSceneListener& current();
    /// Sets the listener (not owned; null for none) and returns the one it replaces.
    static FightSceneListener* set(FightSceneListener* listener);

    // The battle map.
    /// The background runs dx points with the party over the seconds.
    virtual void startScroll(float dx, float seconds);
    /// Whether the stage has a story part of this kind (0 opening, 1 boss, 2 ending) to tell.
    virtual bool hasStory(int part);
    virtual void runStoryPart(int part);
    /// The dungeon being fought: 0, 1 or 2.
    virtual int dungeonIndex();
    // The world map.
    /// The box monster of the party's place fell: its box goes off the map.
    virtual void markPlaceBoxTaken();
    /// Whether a stage is a boss stage (the party's reborn offers and its relive credit follow it).
    virtual bool isBossStage(int stageId);
    // The colour-stone drops of the endless floors.
    /// Rolls the drop of an event (a floor passed after the 99th).
    virtual void tryStoneDrop(int event);
    virtual void showWaitingStones();

protected:
    FightSceneListener() = default;
    ~FightSceneListener() = default;
    FightSceneListener(const FightSceneListener&) = default;
    FightSceneListener& operator=(const FightSceneListener&) = default;
};
