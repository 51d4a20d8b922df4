// Two arrow buttons around a "%d/%d" label that turn a page count forward and back. The selector owns
// no pages: it tells its owner (old page, new page), both counted from 1, and the owner moves its own
// content. A 0.5 s pause after each turn lets the owner's slide finish before the next one.
#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"

namespace tessel::ui {
class TextAtlas;
}
class GameButton;

class PageSelecter : public tessel::Node {
public:
    using PageChanged = std::function<void(int oldPage, int newPage)>;
    static constexpr float kTurnDelaySeconds = 0.5f;
    static constexpr float kArrowX = 60.0f;

    /// A selector of `count` pages (at least 1; less is logged and read as 1) whose arrows use the three
    /// sprite frames; the label becomes its child. Null only when the node cannot be made.
    static PageSelecter* create(int count, const std::string& normal, const std::string& pressed,
                                const std::string& disabled, tessel::ui::TextAtlas* label,
                                PageChanged callback);
    ~PageSelecter() override;

    /// The left arrow's and the right arrow's release: one page back or forward (nothing while busy).
    void previousPage();
    void nextPage();

    int getCurrentPage() const { return _currentPage; }
    int getPageCount() const { return _pageCount; }
    bool isBusy() const { return _busy; }
    GameButton* getLeftButton() const { return _left; }
    GameButton* getRightButton() const { return _right; }

protected:
    PageSelecter() = default;
    bool initSelector(int count, const std::string& normal, const std::string& pressed,
                      const std::string& disabled, tessel::ui::TextAtlas* label, PageChanged callback);

private:
    void turnTo(int page);
    void updateLabel();
    void updateArrows();

    PageChanged _callback;
    GameButton* _left = nullptr;
    GameButton* _right = nullptr;
    tessel::ui::TextAtlas* _label = nullptr;
    int _currentPage = 1;
    int _pageCount = 1;
    bool _busy = false;
};
