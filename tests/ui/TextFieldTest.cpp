// Text fields through touches and the keyboard dispatcher, as the host feeds typed text: the
// placeholder, attach and detach by touch, the maximum length in characters, the mask, and the events
// reported on the next frame in their fixed order.
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LeafWidgetTest.h"
#include "base/IMEDispatcher.h"
#include "support/LogCapture.h"
#include "ui/UITSTextField.h"

namespace tessel::test {
namespace {

using ui::TextField;
using FieldEvent = TextField::EventType;

// Receives events through a member function, as registered by addEventListenerTextField, and keeps
// the codes as ints for comparison with the other two callbacks.
class FieldListener : public Ref {
public:
    void onEvent(Ref*, FieldEvent type) { codes.push_back(int(type)); }
    std::vector<int> codes;
};

class TextFieldTest : public LeafWidgetTest {
protected:
    void TearDown() override {
        // The dispatcher is a singleton that outlives the test. A field still attached here would
        // remain keyboard owner into the next test, so a return is sent before the base class
        // tears down.
        IMEDispatcher::getInstance()->dispatchInsertText("\n", 1); // whoever holds the keyboard lets go
        LeafWidgetTest::TearDown();
    }
    // A 40 x 20 field centred on the surface, in the scene, recording its typed events.
    TextField* field() {
        // Ignore size is switched off first so that the widget takes the 40 x 20 set here. Centred
        // on 32, 32 it covers x 12 to 52 and y 22 to 42, which decides the touches that hit it.
        TextField* f = TextField::create();
        EXPECT_NE(f, nullptr);
        f->setIgnoreSize(false);
        f->setContentSize(Size(40, 20));
        f->setPositionXY(32, 32);
        f->addEventListener([this](Ref*, FieldEvent type) { events.push_back(int(type)); });
        scene()->addChild(f);
        return f;
    }
    // Hands over the bytes with their length, the way the host does, so the text reaches whichever
    // field holds the keyboard and is dropped into no field in particular.
    static void type(const std::string& text) {
        IMEDispatcher::getInstance()->dispatchInsertText(text.data(), text.size());
    }
    static void backspace() { IMEDispatcher::getInstance()->dispatchDeleteBackward(); }
    // The qualified call bypasses the renderer's own getString and reads what the label draws: the
    // placeholder, the mask or the text. The widget's getString gives the typed text instead.
    static const std::string& shown(TextField* f) { return f->getTextFieldRenderer()->Label::getString(); }

    // Typed codes in the order reported: 0 attach, 1 detach, 2 insert, 3 delete.
    std::vector<int> events;
};

TEST_F(TextFieldTest, ANewFieldShowsTheGreyPlaceholderAndATouchGivesItTheKeyboard) {
    TextField* f = field();
    ui::UITSTextField* renderer = f->getTextFieldRenderer();
    EXPECT_EQ(shown(f), "input words here");
    EXPECT_EQ(renderer->getSystemFontName(), "Thonburi");
    EXPECT_EQ(renderer->getSystemFontSize(), 20.0f);
    EXPECT_EQ(renderer->getTextColor(), ColorRGBA(127, 127, 127, 255));
    EXPECT_EQ(f->getFontSize(), 10) << "the widget's own size stays until set";

    view.down(32, 32);
    view.up(32, 32);
    // The keyboard changes hands during the release itself, while the event waits for the next
    // frame. A caller that needs the present state has to ask the dispatcher, not wait for the
    // event.
    EXPECT_EQ(IMEDispatcher::getInstance()->getKeyboardOwner(), renderer);
    EXPECT_TRUE(events.empty()) << "reported on the next frame";
    stepFrame();
    EXPECT_EQ(events, (std::vector<int>{0}));

    view.down(2, 2); // elsewhere
    view.up(2, 2);
    EXPECT_EQ(IMEDispatcher::getInstance()->getKeyboardOwner(), nullptr);
    stepFrame();
    EXPECT_EQ(events, (std::vector<int>{0, 1}));
}

TEST_F(TextFieldTest, TheMaximumLengthCountsCharactersNotBytes) {
    TextField* f = field();
    f->setMaxLengthEnabled(true);
    f->setMaxLength(5);
    ASSERT_TRUE(f->getTextFieldRenderer()->attachWithIME());
    // The literal is split because a hex escape runs on through every hex digit: written together,
    // the c, d, e and f would be read as part of \xA9. The first five characters, a, b, é, c and
    // d, fit and take six bytes.
    type("ab\xC3\xA9"
         "cdef"); // seven characters, one of two bytes
    EXPECT_EQ(f->getString(), "ab\xC3\xA9"
                              "cd");
    type("x");
    EXPECT_EQ(f->getString(), "ab\xC3\xA9"
                              "cd")
        << "full: further typing is refused";
    // These characters take three bytes each, so the limit of five keeps 15 bytes. Counting bytes
    // would have cut inside the second character.
    f->setString("\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\xE4\xBA\xBA\xE4\xBB\xAC"); // six
    EXPECT_EQ(f->getString(), "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\xE4\xBA\xBA");
    f->setMaxLength(2);
    EXPECT_EQ(f->getString(), "\xE4\xBD\xA0\xE5\xA5\xBD") << "the text is cut to a new maximum";
}

TEST_F(TextFieldTest, InPasswordModeEachCharacterShowsOneMask) {
    TextField* f = field();
    f->setPasswordEnabled(true);
    ASSERT_TRUE(f->getTextFieldRenderer()->attachWithIME());
    // Three characters in four bytes: the mask shows three stars, one for each character, while
    // getString still returns the real text.
    type("p\xC3\xA9w");
    EXPECT_EQ(shown(f), "***");
    EXPECT_EQ(f->getString(), "p\xC3\xA9w");
    struct Row {
        const char* style;
        const char* mask;
    };
    // The rows depend on their order. "#" is taken as the mask, the next four styles are not
    // usable and leave "#" in place, and "!" replaces it.
    const Row rows[] = {{"#", "###"}, {"##", "###"},   {" ", "###"},
                        {"", "###"},  {"\x7F", "###"}, {"!", "!!!"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        f->setPasswordStyleText(row.style);
        EXPECT_EQ(f->getPasswordStyleText(), row.style) << "the widget keeps what it was given";
        EXPECT_EQ(shown(f), row.mask);
        EXPECT_EQ(f->getString(), "p\xC3\xA9w");
    }
    // Deleting removes one whole character from the typed text, and the mask shrinks from three
    // marks to two.
    backspace();
    EXPECT_EQ(shown(f), "!!");
}

TEST_F(TextFieldTest, ReturnDetachesAndDeletingTheLastCharacterBringsThePlaceholderBack) {
    TextField* f = field();
    view.down(32, 32);
    view.up(32, 32);
    type("a");
    // Flushes the attach and the insert, so that the list cleared next holds just what the
    // deletion and the return cause.
    stepFrame();
    events.clear();
    backspace();
    EXPECT_EQ(shown(f), "input words here");
    stepFrame();
    EXPECT_EQ(events, (std::vector<int>{3}));
    // The return itself is not inserted: it gives up the keyboard, reports a detach without an
    // insert, and leaves the string empty.
    type("\n");
    EXPECT_EQ(IMEDispatcher::getInstance()->getKeyboardOwner(), nullptr);
    stepFrame();
    EXPECT_EQ(events, (std::vector<int>{3, 1}));
    EXPECT_EQ(f->getString(), "");
}

TEST_F(TextFieldTest, EventsOfOneFrameComeInTheOrderDetachAttachDeleteInsert) {
    TextField* f = field();
    FieldListener old;
    f->addEventListenerTextField(&old, static_cast<TextField::SEL_TextFieldEvent>(&FieldListener::onEvent));
    std::vector<int> generic;
    f->setEventCallback([&](Ref*, int code) { generic.push_back(code); });
    // Attach, insert, delete, insert and detach all happen before one frame step. They are kept as
    // flags, so the two inserts merge into one code and the report follows the fixed order 1, 0,
    // 3, 2, not the order of events.
    view.down(32, 32);
    view.up(32, 32);
    type("ab");
    backspace();
    type("c\n"); // inserts, then the return detaches
    EXPECT_TRUE(events.empty());
    stepFrame();
    EXPECT_EQ(events, (std::vector<int>{1, 0, 3, 2}));
    EXPECT_EQ(old.codes, events);
    EXPECT_EQ(generic, events);
    // "ab" loses its b and gains a c. The detach at the end keeps the text.
    EXPECT_EQ(f->getString(), "ac");
    stepFrame();
    EXPECT_EQ(events.size(), 4u) << "each flag is reported once";
}

TEST_F(TextFieldTest, SettingTextInPasswordModeReportsAnInsert) {
    TextField* f = field();
    f->setPasswordEnabled(true);
    // No keyboard is attached here: in password mode setString raises the insert flag by itself,
    // and the event still waits for the next frame.
    f->setString("secret");
    EXPECT_EQ(shown(f), "******");
    EXPECT_EQ(f->getString(), "secret");
    stepFrame();
    EXPECT_EQ(events, (std::vector<int>{2}));
}

TEST_F(TextFieldTest, TypedTextIsTakenByItsLengthAndIllFormedTextIsRefused) {
    TextField* f = field();
    ASSERT_TRUE(f->getTextFieldRenderer()->attachWithIME());
    const char buffer[] = {'a', 'b', 'c', 'X', 'Y', 'Z'}; // no terminating zero after the three bytes
    // Three of the six bytes are announced. Reading on to a terminating zero would take in X, Y
    // and Z and run past the buffer.
    IMEDispatcher::getInstance()->dispatchInsertText(buffer, 3);
    EXPECT_EQ(f->getString(), "abc");
    LogCapture log;
    // \xC3 opens a two-byte character that does not follow, and \xFF cannot occur in UTF-8. The
    // whole piece is refused, including the valid a after \xFF.
    type("\xC3"); // cut short
    type("\xFF"
         "a");
    EXPECT_EQ(f->getString(), "abc");
    EXPECT_TRUE(log.sawLineContaining("text field"));
    // setString applies the same check: the last character lacks its third byte, so even the valid
    // "ok" is dropped and the former text stays.
    f->setString("ok\xE4\xBD");
    EXPECT_EQ(f->getString(), "abc");
}

TEST_F(TextFieldTest, ACloneKeepsTheLimitsTheMaskAndTheListener) {
    TextField* model = field();
    model->setMaxLengthEnabled(true);
    model->setMaxLength(3);
    model->setPasswordEnabled(true);
    model->setPasswordStyleText("#");
    model->setPlaceHolder("name");
    auto* copy = dynamic_cast<TextField*>(model->clone());
    ASSERT_NE(copy, nullptr);
    // The copy has to be in the scene to have its events reported on a frame step.
    scene()->addChild(copy);
    EXPECT_EQ(copy->getPlaceHolder(), "name");
    EXPECT_TRUE(copy->isMaxLengthEnabled());
    EXPECT_EQ(copy->getMaxLength(), 3);
    EXPECT_TRUE(copy->isPasswordEnabled());
    // One call shows three copied settings: the limit cuts six characters to three, the mask draws
    // them as "#", and password mode raises the insert event that the copied listener records.
    copy->setString("abcdef");
    EXPECT_EQ(copy->getString(), "abc");
    EXPECT_EQ(shown(copy), "###");
    stepFrame();
    EXPECT_FALSE(events.empty()) << "the typed listener came along";
}

} // namespace
} // namespace tessel::test
