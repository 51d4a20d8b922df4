// Enciphered tables written by the bundle tool and read back through the game's own decipher.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TableCipher.h"
#include "base/Data.h"
#include "data/DataFileCipher.h"
#include "support/LogCapture.h"

namespace {

// Turns JSON text into enciphered bytes with the bundle tool, then undoes that with the game's
// decipherDataFile() and expects the source text back. The helper here does the second half: it
// copies the stored bytes into a Data, which is deciphered in place, so the caller's vector stays
// as written. The other test feeds in text that is not strict JSON and expects a refusal that
// leaves the output alone.
std::string decipheredText(const std::vector<unsigned char>& stored) {
    tessel::Data data;
    if (!stored.empty()) {
        data.copy(stored.data(), int64_t(stored.size()));
    }
    decipherDataFile(data);
    return std::string(reinterpret_cast<const char*>(data.getBytes()), size_t(data.getSize()));
}

TEST(TableCipher, ATableDeciphersToItsSourceAtEveryLengthAroundAWord) {
    // 7 bytes: one whole word, left plain; 8 and 9: two words enciphered, the ninth byte kept as is.
    for (const std::string text :
         {"[1,2,3]", "[1,2,34]", "[1,2,345]", "{\"Mons_0\": {\"hp\": 12, \"name\": \"a\"}}"}) {
        SCOPED_TRACE(text);
        std::vector<unsigned char> stored;
        ASSERT_TRUE(bundletool::encipherTable(text, "table.json", &stored));
        // The stored form has no header and no padding, so its length must equal that of the
        // source.
        ASSERT_EQ(stored.size(), text.size());
        const std::string storedText(stored.begin(), stored.end());
        // Dividing by 4 and multiplying back rounds down to whole words: 9 bytes give 8 enciphered
        // and 1 kept, and the 35 bytes of the last text give 32 and 3.
        if (text.size() >= 8) {
            EXPECT_NE(storedText.substr(0, text.size() / 4 * 4), text.substr(0, text.size() / 4 * 4));
            EXPECT_EQ(storedText.substr(text.size() / 4 * 4), text.substr(text.size() / 4 * 4));
        } else {
            EXPECT_EQ(storedText, text);
        }
        EXPECT_EQ(decipheredText(stored), text);
    }
}

// Comments and trailing commas, which the layout descriptions accept, are errors in a table.
TEST(TableCipher, TextThatIsNotStrictJsonIsRefusedNamingTheSource) {
    struct Row {
        const char* text;
        const char* why;
    };
    const Row rows[] = {{"", "empty"},
                        {"[1, 2", "truncated"},
                        {"{\"a\": 1,}", "trailing comma"},
                        {"// note\n[1]", "comment"},
                        {"[1] x", "text after the value"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        tessel::test::LogCapture log;
        // The 7 is a marker: a refused table must leave the caller's vector exactly as it was,
        // neither cleared nor partly filled.
        std::vector<unsigned char> stored = {7};
        EXPECT_FALSE(bundletool::encipherTable(row.text, "content/data/jsonb/broken.json", &stored));
        EXPECT_EQ(stored, std::vector<unsigned char>{7});
        EXPECT_TRUE(log.sawLineContaining("table 'content/data/jsonb/broken.json' is not JSON"));
    }
}

} // namespace
