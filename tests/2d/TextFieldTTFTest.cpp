// The text field over the keyboard dispatcher: typing, multibyte deletes back to the placeholder, the
// newline cut that detaches, secure entry counted per character, and the delegate's vetoes.
#include "2d/TextFieldTTF.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Director.h"
#include "base/IMEDispatcher.h"
#include "support/TesselTest.h"

namespace tessel::test {
namespace {

class TextFieldTTFTest : public TesselTest {
protected:
    void SetUp() override {
        // Made once for the process, before the leak count starts: not a leak.
        Director::getInstance();
        TesselTest::SetUp();
    }
    // The two colours differ in every channel, so getTextColor() tells whether the field shows
    // typed text or its placeholder. The placeholder colour is given without alpha and is read
    // back with alpha 255.
    TextFieldTTF* field() {
        TextFieldTTF* f = TextFieldTTF::textFieldWithPlaceHolder("name", "DejaVu Sans", 12);
        f->setColorSpaceHolder(ColorRGB(100, 100, 100));
        f->setTextColor(ColorRGBA(10, 20, 30, 255));
        return f;
    }
    // Passes the length in bytes, not characters, and hands over the whole string as one insert.
    // That lets a test put text and a newline into the same call.
    static void type(const std::string& text) {
        IMEDispatcher::getInstance()->dispatchInsertText(text.c_str(), text.size());
    }
};

TEST_F(TextFieldTTFTest, TypingAndDeletingFollowUtf8CharactersAndEndAtThePlaceholder) {
    TextFieldTTF* f = field();
    ASSERT_TRUE(f->attachWithIME());
    EXPECT_EQ(IMEDispatcher::getInstance()->getKeyboardOwner(), f);
    type("ab");
    type("\xE4\xBD\xA0"); // a three-byte character
    EXPECT_EQ(f->getString(), "ab\xE4\xBD\xA0");
    EXPECT_EQ(f->getContentText(), f->getString());
    // The string is 2 + 3 = 5 bytes long but counts as three characters.
    EXPECT_EQ(f->getCharCount(), 3);
    EXPECT_EQ(f->getTextColor(), ColorRGBA(10, 20, 30, 255));
    // One delete must take all three bytes of the last character. Taking a single byte would leave
    // a broken UTF-8 sequence behind "ab".
    IMEDispatcher::getInstance()->dispatchDeleteBackward();
    EXPECT_EQ(f->getString(), "ab");
    EXPECT_EQ(f->getCharCount(), 2);
    IMEDispatcher::getInstance()->dispatchDeleteBackward();
    IMEDispatcher::getInstance()->dispatchDeleteBackward();
    EXPECT_EQ(f->getString(), "");
    EXPECT_EQ(f->getCharCount(), 0);
    // The Label:: call reads what is displayed, while the field's own getString() gives what was
    // typed. With nothing typed the two differ: "name" against an empty string.
    EXPECT_EQ(f->Label::getString(), "name");
    EXPECT_EQ(f->getTextColor(), ColorRGBA(100, 100, 100, 255));
    IMEDispatcher::getInstance()->dispatchDeleteBackward(); // nothing left: nothing happens
    EXPECT_EQ(f->Label::getString(), "name");
    EXPECT_TRUE(f->detachWithIME());
}

TEST_F(TextFieldTTFTest, ANewlineCutsTheInsertAndDetaches) {
    TextFieldTTF* f = field();
    ASSERT_TRUE(f->attachWithIME());
    type("hi\nthere");
    EXPECT_EQ(f->getString(), "hi");
    EXPECT_EQ(IMEDispatcher::getInstance()->getKeyboardOwner(), nullptr);
    ASSERT_TRUE(f->attachWithIME());
    // The first newline gave up the keyboard, hence the second attach. A newline with no text
    // before it adds nothing but still detaches.
    type("\n");
    EXPECT_EQ(f->getString(), "hi");
    EXPECT_EQ(IMEDispatcher::getInstance()->getKeyboardOwner(), nullptr);
}

TEST_F(TextFieldTTFTest, SecureEntryShowsOneBulletPerCharacter) {
    TextFieldTTF* f = field();
    // Two characters in three bytes: a bullet per byte would show three, not the two expected
    // below.
    f->setString("a\xC3\xA9");
    f->setSecureTextEntry(true);
    EXPECT_EQ(f->Label::getString(), "\xe2\x80\xa2\xe2\x80\xa2");
    EXPECT_EQ(f->getString(), "a\xC3\xA9");
    f->setSecureTextEntry(false);
    EXPECT_EQ(f->Label::getString(), "a\xC3\xA9");
}

// Returning true refuses the step. Inserts and deletes are recorded before the answer is given, so
// refused ones appear in the lists too.
class Vetoes : public TextFieldDelegate {
public:
    bool onTextFieldAttachWithIME(TextFieldTTF*) override { return refuseAttach; }
    bool onTextFieldDetachWithIME(TextFieldTTF*) override { return refuseDetach; }
    bool onTextFieldInsertText(TextFieldTTF*, const char* text, size_t length) override {
        inserts.emplace_back(text, length);
        // The newline is offered in a call of its own, after the text before it. Returning true
        // there keeps the field attached, so it has a separate flag from the one that refuses
        // text.
        return std::string(text, length) == "\n" ? keepOnReturn : refuseInsert;
    }
    bool onTextFieldDeleteBackward(TextFieldTTF*, const char* deleted, size_t length) override {
        deletes.emplace_back(deleted, length);
        return refuseDelete;
    }
    bool refuseAttach = false, refuseDetach = false, refuseInsert = false, keepOnReturn = false,
         refuseDelete = false;
    std::vector<std::string> inserts, deletes;
};

TEST_F(TextFieldTTFTest, TheDelegateCanVetoEachStep) {
    TextFieldTTF* f = field();
    Vetoes vetoes;
    f->setDelegate(&vetoes);
    vetoes.refuseAttach = true;
    EXPECT_FALSE(f->attachWithIME());
    vetoes.refuseAttach = false;
    ASSERT_TRUE(f->attachWithIME());

    vetoes.refuseInsert = true;
    type("x\n");
    EXPECT_EQ(f->getString(), "");
    EXPECT_EQ(IMEDispatcher::getInstance()->getKeyboardOwner(), f); // a refused insert skips the return
    vetoes.refuseInsert = false;
    vetoes.keepOnReturn = true;
    type("ok\xC3\xA9\n");
    EXPECT_EQ(f->getString(), "ok\xC3\xA9");
    EXPECT_EQ(IMEDispatcher::getInstance()->getKeyboardOwner(), f);
    // Two inserts give three calls: "x" was refused and its newline never offered, while the
    // accepted text and its newline came separately.
    EXPECT_EQ(vetoes.inserts, (std::vector<std::string>{"x", "ok\xC3\xA9", "\n"}));

    vetoes.refuseDelete = true;
    IMEDispatcher::getInstance()->dispatchDeleteBackward();
    EXPECT_EQ(f->getString(), "ok\xC3\xA9");
    // The delegate is told the whole two-byte character that would go, even though its veto keeps
    // it.
    EXPECT_EQ(vetoes.deletes, (std::vector<std::string>{"\xC3\xA9"}));

    vetoes.refuseDetach = true;
    EXPECT_FALSE(f->detachWithIME());
    vetoes.refuseDetach = false;
    // Lifting the veto lets the field detach, so it does not end the test holding the keyboard.
    EXPECT_TRUE(f->detachWithIME());
}

} // namespace
} // namespace tessel::test
