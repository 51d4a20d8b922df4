/*
 * Checks how the shared IMEDispatcher routes keyboard traffic: text and deletes go to the delegate
 * that owns the keyboard, while show and hide notices also reach delegates that never attached.
 * Each delegate writes its callbacks to a log shared within the test, so one comparison covers
 * recipient, content and order.
 */
#include "base/IMEDispatcher.h"
#include "base/TextJoin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tessel {
namespace {

// Delegate that logs what it is told and lets a test grant or refuse consent through two public
// flags. It doesn't own the log, so the vector is declared before the delegates and outlives them.
class RecordingDelegate : public IMEDelegate {
public:
    RecordingDelegate(std::string name, std::vector<std::string>* log) : _name(std::move(name)), _log(log) {}
    bool canAttach = true;
    bool canDetach = true;

    bool canAttachWithIME() override { return canAttach; }
    bool canDetachWithIME() override { return canDetach; }
    void didAttachWithIME() override { note("attached"); }
    void didDetachWithIME() override { note("detached"); }
    void insertText(const char* text, size_t byteLength) override {
        // Takes exactly byteLength bytes, so the text needs no terminator.
        note(tessel::joinText("insert ", std::string(text, byteLength)));
    }
    void deleteBackward() override { note("delete"); }
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override { note("willShow", &info); }
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override { note("didShow", &info); }
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override { note("willHide", &info); }
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override { note("didHide", &info); }

private:
    // Writes "name what", plus the keyboard's end height when info is given, as in "newer willShow
    // 216".
    void note(const std::string& what, const IMEKeyboardNotificationInfo* info = nullptr) {
        std::string line = _name + " " + what;
        if (info) {
            line += tessel::joinText(" ", static_cast<int>(info->end.size.height));
        }
        _log->push_back(line);
    }
    std::string _name;
    std::vector<std::string>* _log;
};

TEST(IMEDispatcher, HandsTextAndDeletesOnlyToTheKeyboardOwner) {
    IMEDispatcher* dispatcher = IMEDispatcher::getInstance();
    std::vector<std::string> log;
    RecordingDelegate first("first", &log);
    RecordingDelegate second("second", &log);

    dispatcher->dispatchInsertText("lost", 4); // nobody owns the keyboard yet
    ASSERT_TRUE(second.attachWithIME());
    // The length counts bytes, not characters: the accented letter takes two, so the text is three
    // bytes long.
    dispatcher->dispatchInsertText("h\xC3\xA9", 3);
    // Neither empty text nor a null pointer with a nonzero length may reach the owner; the
    // expected log has no line for them.
    dispatcher->dispatchInsertText("", 0);
    dispatcher->dispatchInsertText(nullptr, 3);
    dispatcher->dispatchDeleteBackward();
    EXPECT_EQ(log, (std::vector<std::string>{"second attached", "second insert h\xC3\xA9", "second delete"}));
}

TEST(IMEDispatcher, MovesTheKeyboardOnlyWithBothDelegatesConsent) {
    IMEDispatcher* dispatcher = IMEDispatcher::getInstance();
    std::vector<std::string> log;
    RecordingDelegate first("first", &log);
    // Held by pointer so that the test can destroy the owner midway.
    auto second = std::make_unique<RecordingDelegate>("second", &log);
    ASSERT_TRUE(first.attachWithIME());

    // The owner refuses first, then the newcomer; either refusal leaves the keyboard where it was.
    first.canDetach = false;
    EXPECT_FALSE(second->attachWithIME());
    first.canDetach = true;
    second->canAttach = false;
    EXPECT_FALSE(second->attachWithIME());
    EXPECT_EQ(dispatcher->getKeyboardOwner(), &first);
    second->canAttach = true;
    EXPECT_TRUE(second->attachWithIME());
    EXPECT_EQ(dispatcher->getKeyboardOwner(), second.get());
    EXPECT_FALSE(first.detachWithIME()); // not the owner

    // A destroyed owner frees the keyboard without a detach notice.
    second.reset();
    EXPECT_EQ(dispatcher->getKeyboardOwner(), nullptr);
    dispatcher->dispatchInsertText("x", 1);
    // Refused attempts leave no lines, and the old owner hears of its loss before the new one
    // hears of its gain.
    EXPECT_EQ(log, (std::vector<std::string>{"first attached", "first detached", "second attached"}));
}

TEST(IMEDispatcher, TellsEveryDelegateAboutTheKeyboardNewestFirst) {
    IMEDispatcher* dispatcher = IMEDispatcher::getInstance();
    std::vector<std::string> log;
    RecordingDelegate older("older", &log);
    RecordingDelegate newer("newer", &log);
    IMEKeyboardNotificationInfo info;
    info.end = Rect(0, 0, 320, 216);
    dispatcher->dispatchKeyboardWillShow(info);
    dispatcher->dispatchKeyboardDidHide(info);
    EXPECT_EQ(log, (std::vector<std::string>{"newer willShow 216", "older willShow 216", "newer didHide 216",
                                             "older didHide 216"}));
}

} // namespace
} // namespace tessel
