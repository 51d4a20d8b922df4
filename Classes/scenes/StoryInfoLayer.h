// The story information screen opened from the main menu: seven chapters in a scroll whose lines open as
// the stories advance, scrolled to the newest, whose newest line fades in the first time it is seen.
#pragma once

#include <array>

#include "2d/Layer.h"

namespace tessel::ui {
class Text;
}

class StoryInfoLayer : public tessel::Layer {
public:
    static constexpr const char* kLayout = "lyt/story_layer.lyt";
    static constexpr int kChapters = 7;
    static constexpr int kLines = 11;

    static StoryInfoLayer* create();
    bool init() override;

    /// The last information line unlocked at the current story, -1 when none.
    static int getUnlockedIndex();
    /// The last line unlocked at a story index: -1 when none, 10 when all.
    static int unlockedIndexFor(int storyIdx);

    tessel::Node* getRoot() const { return _root; }
    tessel::Node* getChapter(int n) const { return n >= 0 && n < kChapters ? _chapters[size_t(n)] : nullptr; }
    /// The text of the newest unlocked line, or null when none is unlocked.
    tessel::ui::Text* getNewestLine() const { return _newestLine; }

private:
    StoryInfoLayer() = default;
    void close();
    void fitToScreen();
    void showUnlocked(int line);

    tessel::Node* _root = nullptr;
    std::array<tessel::Node*, kChapters> _chapters{};
    tessel::ui::Text* _newestLine = nullptr;
};
