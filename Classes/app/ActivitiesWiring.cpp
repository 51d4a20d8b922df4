#include "app/ActivitiesWiring.h"

#include <string>

#include "activities/AchieveLayer.h"
#include "activities/DailyRewardLayer.h"
#include "activities/DayActivityLayer.h"
#include "activities/EditNickLayer.h"
#include "activities/GuoqingActivityData.h"
#include "activities/GuoqingLayer.h"
#include "activities/MagPieLayer.h"
#include "activities/TimedActivityMgr.h"
#include "mainmenu/MainMenuHooks.h"
#include "rewards/MagPieMgr.h"
#include "scenes/AnncLayer.h"
#include "scenes/DungeonLayer.h"
#include "scenes/EndlessMainLayer.h"
#include "ui/Button.h"

void wireActivities() {
    MainMenuHooks& menu = MainMenuHooks::get();
    // The side menus' screens built here; any other by whatever was wired before.
    menu.createScreen = [other = menu.createScreen](const std::string& screen) -> tessel::Node* {
        if (screen == "AchieveLayer") {
            return AchieveLayer::create();
        }
        if (screen == "DayActivityLayer") {
            return DayActivityLayer::create();
        }
        if (screen == "DungeonLayer") {
            return DungeonLayer::create();
        }
        if (screen == "AnncLayer") {
            return AnncLayer::create();
        }
        if (screen == "MagPieLayer") {
            return MagPieLayer::create();
        }
        if (screen == "GuoqingLayer") {
            return GuoqingLayer::create();
        }
        return other ? other(screen) : nullptr;
    };
    // Kind 0 is the first week, or the weekly cycle once its seventh day is claimed; 2 the event week.
    menu.createDailyReward = [](int kind, bool afterDay7, int serverDay) -> tessel::Node* {
        if (kind == 2) {
            return DailyRewardLayer::createWithDay(2, serverDay);
        }
        return DailyRewardLayer::create(afterDay7);
    };
    // The dated events follow the server day of each ranking reply.
    menu.tellNationalDay = [](int serverDay) {
        MagPieMgr::getInstance()->setCurTask(MagPieLayer::taskOfDay(serverDay));
        GuoqingActivityData::getInstance()->openEvents(serverDay);
    };
    menu.resetNationalDay = [] { GuoqingActivityData::getInstance()->resetRepeatingTasks(); };
    menu.tellTimedActivities = [](int serverDay) {
        TimedActivityMgr::getInstance()->runActivities(serverDay);
    };
    menu.resetOnlineRewards = [] { TimedActivityMgr::getInstance()->resetOnlineRewards(); };
    menu.onlineRewardReadyCount = [] { return TimedActivityMgr::getInstance()->getOnlineRewardReadyCount(); };
    menu.claimOnlineReward = [] {
        TimedActivityMgr::getInstance()->claimNextStage(TimedActivityMgr::kOnlineReward);
    };
    menu.onlineStageMinutes = [](int stage) {
        const TimedActivityMgr::Stage* record =
            TimedActivityMgr::getInstance()->getStage(TimedActivityMgr::kOnlineReward, stage);
        return record ? record->minutes : 0;
    };
    EndlessMainLayer::setNickDialogMaker([](bool closable) -> tessel::Node* {
        EditNickLayer* dialog = EditNickLayer::create();
        if (dialog && dialog->getCloseButton()) {
            dialog->getCloseButton()->setVisible(closable);
        }
        return dialog;
    });
}
