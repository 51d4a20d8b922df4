// The three games the gallery opens every screen over: a fresh one (a first launch), one in the middle
// of the game and a rich one (everything owned at high levels, a full bag, the largest amounts of gold
// and crystals, the longest nickname), so that long numbers and full lists are seen. Each runs on a
// server day of its own, so that the dated events show: the magpie week, the online reward, the
// national day.
#pragma once

#include <string>
#include <vector>

/// A box item: the box of type id - 20000, as the rewards grant it.
inline constexpr int kFirstBoxItem = 20000;

struct GallerySave {
    enum class Kind { Fresh, MidGame, Rich };

    Kind kind;
    /// Its name in the pictures' names and the lists: "fresh", "mid", "rich".
    const char* name;
    /// The ranking service's pinned date, the game's clock ("YYYY-MM-DD HH:MM:SS").
    const char* date;

    bool is(Kind other) const { return kind == other; }
    /// Writes the save's progress over the one the launch made (the save data loaded, before the start
    /// scene is left) and saves it.
    void prepare() const;
};

/// Fresh, mid-game, rich, in the order the gallery plays them.
const std::vector<GallerySave>& gallerySaves();

/// The rich game's day counters, every daily task past its target, saved. A new server day clears them
/// at the menu's first reply, as it clears every day's: the daily tasks' shot sets them again.
void fillRichDayCounters();

/// The longest nickname the editor takes, of the widest letters.
std::string longestNickname();
