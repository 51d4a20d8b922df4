// Which of the stories 0..30 is current, where on the world map it plays, and the command managers of
// its three parts; the move to the next story once its fight is won.
#pragma once

#include <array>

#include "ground/GameSingleton.h"
#include "level/CommandMgr.h"

class StoryMgr : public GameSingleton<StoryMgr> {
public:
    static constexpr int kLastStory = 30;

    struct Current {
        int storyIdx = 0;
        int posId = -1;
    };

    virtual ~StoryMgr() = default;

    /// The current story and its position (-1 when every story is done).
    virtual Current getCurrent() const { return {_storyIdx, _posId}; }
    int getStoryIdx() const { return _storyIdx; }
    int getPosId() const { return _posId; }
    /// The command manager of a part (0 opening, 1 boss, 2 ending), or null: another kind, or every
    /// story was done when the manager was made.
    CommandMgr* getPart(int kind);
    /// The number of commands of a part; 0 without one.
    int partSize(int kind);

    /// From the saved index (clamped to 0..31, logged): the current story and its parts.
    void init();
    /// Makes the story current and reads its position and its three parts. A missing or unreadable
    /// script leaves the position -1 and the parts empty (logged).
    void loadStory(int index);
    void reloadParts();
    /// The fight at the story's position was won: the position is passed, the next story (with its
    /// marker) becomes current, or the markers go after the last; the new index is saved.
    void finishStory();
    /// Places the current story's marker on the world map (nothing when every story is done).
    void showStoryMark();
    /// Opens the story's entry dialog when the position is the story's; true when it did.
    bool checkEnterStory(int posId);
    bool isNamedStage(int stageId) const;
    /// Whether the saved story index is past the last story.
    bool isAllDone() const;

private:
    friend class GameSingleton<StoryMgr>;
    StoryMgr();
    /// The saved index, clamped to 0..kLastStory + 1.
    static int savedIndex();

    int _storyIdx = 0;
    int _posId = -1;
    bool _hasParts = false;
    std::array<CommandMgr, CommandMgr::kPartCount> _parts;
};
