// What the round states ask of the board's crush and refill and of the screens above the battle (the
// world map's result, the main menu), none of which the level folder may call: whoever builds those sets
// these hooks. A hook left empty is logged the first time it is missed and the round goes on: a
// missing board step counts as nothing done.
#pragma once

#include <array>
#include <functional>

class CrushLayer;
class EleIcon;
namespace tessel {
class Node;
}

struct RoundHooks {
    // The board's crush, refill and fall.
    std::function<bool(CrushLayer*)> removeCollected; ///< collectible specials left the bottom row
    std::function<bool(CrushLayer*)> triggerHealer;   ///< the role-3 skill's healer icons went off
    std::function<bool(CrushLayer*)> doCrush;         ///< the matches were crushed
    std::function<void(CrushLayer*)> planRefill;
    std::function<void(CrushLayer*)> doFall; ///< starts the fall; the board's fall-done flag ends it
    std::function<bool(CrushLayer*)> needsFall;
    std::function<bool(EleIcon*)> tickRound; ///< one monster round on a counting icon; true: it leaves
    // The screens above.
    std::function<int()> dungeonId;
    /// The world map's result screen: won, experience, 0, colour shares.
    std::function<void(bool won, int exp, int extra, const std::array<float, 4>& shares)> showResult;
    /// The main menu, where reward pop-ups go; null without one.
    std::function<tessel::Node*()> mainMenu;
    /// The level screen ends the fight (removes the board and its flow).
    std::function<void()> endLevelFight;
};

class RoundHookSet {
public:
    static RoundHooks& hooks();
    static void set(RoundHooks hooks);

    /// Whether the hook is set; an empty one is logged once under its name.
    template <class F> static bool ready(const std::function<F>& hook, const char* name) {
        return hook ? true : (noteMissing(name), false);
    }

private:
    static void noteMissing(const char* name);
};
