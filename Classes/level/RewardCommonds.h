// A line that gives gold once per story, part and command, however often the part is replayed.
#pragma once

#include <string>

#include "level/BaseCommond.h"
#include "rewards/RewardItem.h"

class RewardCommonds : public BaseCommond {
public:
    static constexpr float kTextHeight = 140.0f;

    /// Autoreleased; only the first reward's count is paid, as gold.
    static RewardCommonds* create(std::string text, RewardList rewards);

    void execute() override;

    const std::string& getText() const { return _text; }
    const RewardList& getRewards() const { return _rewards; }
    /// The save key that marks the reward as paid: "key_story_gold_<story>_<part>_<id>".
    static std::string paidKey(int story, int part, int id);

private:
    RewardCommonds(std::string text, RewardList rewards)
        : _text(std::move(text)), _rewards(std::move(rewards)) {}
    std::string _text;
    RewardList _rewards;
};
