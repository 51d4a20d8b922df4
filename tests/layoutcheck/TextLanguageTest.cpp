// The language of a strings table and the characters it allows a label to show.
#include <gtest/gtest.h>

#include "layoutcheck/TextLanguage.h"

namespace tessel::layoutcheck {
namespace {

TEST(TextLanguage, IsTheScriptMostLettersOfTheTableAreIn) {
    EXPECT_EQ(TextLanguage::ofTexts({"Win stage fights", "Got it", "我"}).script(), Script::Latin);
    // Six Han characters against the two Latin letters of "OK"; the digit and the space count for
    // no script.
    EXPECT_EQ(TextLanguage::ofTexts({"我知道了", "体力 5", "OK"}).script(), Script::Han);
    EXPECT_EQ(TextLanguage::ofTexts({"Привет", "OK"}).script(), Script::Cyrillic);
    EXPECT_EQ(TextLanguage::ofTexts({"100 / 5", ""}).script(), Script::Latin) << "no letters: Latin";
}

TEST(TextLanguage, AllowsItsOwnLettersAndWhatEveryLanguageSharesOnly) {
    // `foreign` is the whole message expected, empty when the text is admitted. The search stops
    // at its first finding, so four Han characters in a Latin text yield a message about the first
    // alone.
    struct Row {
        const char* text;
        Script language;
        const char* foreign;
    };
    // Some literals are split because a hex escape swallows the hex digits after it: "\x97"
    // followed directly by 3, or "\x9F" by the a of "ay", would be read as one longer escape.
    const Row rows[] = {
        {"Stamina 5/10 - 9,999,999 gold!", Script::Latin, ""},
        {"Caf\xC3\xA9 \xE2\x80\x9Cna\xC3\xAFve\xE2\x80\x9D \xE2\x80\xA6 \xC3\x97"
         "3 \xE2\x86\x92",
         Script::Latin, ""},
        {"OK \xE6\x88\x91\xE7\x9F\xA5\xE9\x81\x93\xE4\xBA\x86", Script::Latin, "U+6211 '\xE6\x88\x91' (Han)"},
        {"Got it\xE3\x80\x82", Script::Latin, "U+3002 '\xE3\x80\x82' (Han)"},
        {"\xE6\x88\x91\xE7\x9F\xA5\xE9\x81\x93\xE4\xBA\x86\xEF\xBC\x81 5", Script::Han, ""},
        {"\xE6\x88\x91 OK", Script::Han, "U+004F 'O' (Latin)"},
        {"\xD0\x9F"
         "ay",
         Script::Latin, "U+041F '\xD0\x9F' (Cyrillic)"},
        {"bad \xC3", Script::Latin, "ill-formed UTF-8 at byte 4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(TextLanguage(row.language).firstForeign(row.text), row.foreign);
    }
}

} // namespace
} // namespace tessel::layoutcheck
