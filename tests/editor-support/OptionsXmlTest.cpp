// The numbers of the readers' XML writers: atof's and atoi's readings in the C locale whatever the
// process's locale, and the strict readings that let a malformed number keep its table default.
#include "editor-support/mosaic/OptionsXml.h"
#include "base/TextJoin.h"

#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace tessel::test {
namespace {

using namespace mosaic;

TEST(OptionsXml, StrictNumbersTakeOnlyAWholeNumberAndLooseNumbersReadAsAtof) {
    struct Case {
        const char* text;
        bool floatParses;
        float floatValue; // when it parses
        float loose;      // floatOf
        bool intParses;
        int intValue;
    };
    // Blanks around a number and a leading plus are accepted. "1,5" and "2x" fail the strict
    // reading, while the loose one keeps the leading 1 and 2. 99999999999 is beyond a 32-bit int,
    // whose largest value is 2147483647, so only the float readings take it.
    const Case cases[] = {
        {"1.5", true, 1.5f, 1.5f, false, 0},
        {" -2.25 ", true, -2.25f, -2.25f, false, 0},
        {"+3", true, 3.0f, 3.0f, true, 3},
        {"1e2", true, 100.0f, 100.0f, false, 0},
        {"42", true, 42.0f, 42.0f, true, 42},
        {"1,5", false, 0, 1.0f, false, 0},
        {"2x", false, 0, 2.0f, false, 0},
        {"abc", false, 0, 0.0f, false, 0},
        {"", false, 0, 0.0f, false, 0},
        {"+-1", false, 0, 0.0f, false, 0},
        {"99999999999", true, 99999999999.0f, 99999999999.0f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(tessel::joinText("'", c.text, "'"));
        // No case holds -7, so finding it afterwards proves that a refused text did not touch the
        // output.
        float f = -7.0f;
        EXPECT_EQ(xml::parseFloat(c.text, &f), c.floatParses);
        EXPECT_FLOAT_EQ(f, c.floatParses ? c.floatValue : -7.0f) << "a refused text leaves the value";
        EXPECT_FLOAT_EQ(xml::floatOf(c.text), c.loose);
        int i = -7;
        EXPECT_EQ(xml::parseInt(c.text, &i), c.intParses);
        EXPECT_EQ(i, c.intParses ? c.intValue : -7);
    }
    float f = 0;
    EXPECT_FALSE(xml::parseFloat(nullptr, &f));
    EXPECT_FLOAT_EQ(xml::floatOf(nullptr), 0.0f);
}

TEST(OptionsXml, ADecimalPointReadsTheSameUnderACommaLocale) {
    // A null name only asks for the current locale. The answer is copied into a string because a
    // later setlocale call may overwrite the storage it points to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    // Locale names differ between systems. A failed setlocale returns null and changes nothing, so
    // the loop stops at the first installed one.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    }
    if (!comma) {
        GTEST_SKIP() << "no locale with a decimal comma is installed here";
    }
    float value = 0;
    const bool parsed = xml::parseFloat("2.5", &value);
    const float loose = xml::floatOf("0.75");
    // The locale is restored before any expectation runs, so no outcome leaves the comma locale
    // behind. A reading that followed it would stop at the point and give 2 and 0.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_TRUE(parsed) << comma;
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_FLOAT_EQ(loose, 0.75f);
}

} // namespace
} // namespace tessel::test
