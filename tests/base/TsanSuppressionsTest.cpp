// The thread checker's suppressions of the test programs are the text of scripts/tsan-suppressions.txt,
// the file a TSan build of the game is run with: one list, kept in one place.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

extern "C" const char* __tsan_default_suppressions();

namespace {

TEST(TsanSuppressions, TheTestProgramsSuppressWhatTheScriptsFileSays) {
    std::ifstream file(TESSEL_TSAN_SUPPRESSIONS_FILE);
    ASSERT_TRUE(file) << TESSEL_TSAN_SUPPRESSIONS_FILE;
    std::ostringstream text;
    text << file.rdbuf();
    ASSERT_NE(text.str().find("race:swrast_dri.so"), std::string::npos);
    EXPECT_EQ(std::string(__tsan_default_suppressions()), text.str());
}

} // namespace
