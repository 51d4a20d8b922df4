#include "level/RewardCommonds.h"

#include <new>

#include "base/TextJoin.h"
#include "data/UserData.h"
#include "level/CommandMgr.h"
#include "level/GameLayer.h"
#include "level/PlayerSayCommond.h"
#include "level/StoryMgr.h"

RewardCommonds* RewardCommonds::create(std::string text, RewardList rewards) {
    auto* command = new (std::nothrow) RewardCommonds(std::move(text), std::move(rewards));
    if (command) {
        command->autorelease();
    }
    return command;
}

std::string RewardCommonds::paidKey(int story, int part, int id) {
    return tessel::joinText("key_story_gold_", story, "_", part, "_", id);
}

void RewardCommonds::execute() {
    PlayerSayCommond::addToPanel(PlayerSayCommond::storyPanel(), std::string(), true, _text, kTextHeight);
    GameLayer* level = GameLayer::getInstance();
    const int part = level ? level->getStoryPart() : 0;
    const std::string key = paidKey(StoryMgr::getInstance()->getStoryIdx(), part, id);
    UserData* save = UserData::getInstance();
    // The ending's coins belong to the fight's outcome: held until the settlement saves it whole.
    if (part == CommandMgr::kEndingPart) {
        save->holdSaves();
    }
    // Without a level screen nothing can pay it, so it is not marked paid either.
    if (level && !_rewards.empty() && _rewards.front().count > 0 && save->getItemCount(key, false) == 0) {
        level->showStoryReward(_rewards);
        save->addItem(key, 1, false);
    }
    save->closeStorage();
    finish();
}
