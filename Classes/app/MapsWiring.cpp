#include "app/MapsWiring.h"

#include "scenes/EndlessMainLayer.h"
#include "scenes/GameMap.h"
#include "scenes/PauseLayer.h"

void wireMaps() {
    // The pause screen's leave ends the fight and slides the maps back; the endless screen starts a run.
    PauseLayer::setLeaveFight([] {
        if (GameMap* battle = GameMap::getInstance()) {
            battle->quitFight();
        }
    });
    EndlessMainLayer::setStartEndlessRun([] {
        GameMap* battle = GameMap::getInstance();
        if (!battle || battle->isInFight()) {
            return false;
        }
        battle->enterEndlessFight();
        return true;
    });
}
