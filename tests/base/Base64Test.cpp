/*
 * Checks the two base64 decoders: one fills a buffer of the caller and returns a count of errors,
 * the other allocates its output and hands it over. The first runs through a table of padding,
 * blanks and unfinished groups, and the second shows who owns the result and how failure differs
 * from empty output.
 */
#include "base/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/LogCapture.h"

namespace tessel {
namespace {

// Sizes the buffer for the worst case plus one byte, then cuts it to what was written. "TWFu" gets
// 4 * 3 / 4 + 1 = 4 bytes and shrinks to 3.
std::string decode(const std::string& text, int* errors) {
    std::string out(text.size() * 3 / 4 + 1, '\0');
    unsigned int written = 0;
    *errors = base64Decode(reinterpret_cast<const unsigned char*>(text.data()), unsigned(text.size()),
                           reinterpret_cast<unsigned char*>(out.data()), &written);
    out.resize(written);
    return out;
}

TEST(Base64, DecodesGroupsPaddingAndSkipsNonSymbols) {
    const struct {
        const char* name;
        std::string text;
        std::string expected;
        int errors;
    } rows[] = {
        {"four symbols give three bytes", "TWFu", "Man", 0},
        {"three symbols and = give two bytes", "TWE=", "Ma", 0},
        {"two symbols and == give one byte", "TQ==", "M", 0},
        {"a single symbol before = is an error", "TWFuT=", "Man", 1},
        {"an unfinished group without = is dropped", "TWFuTWE", "Man", 0},
        {"blanks and line breaks change nothing", "TW\nFu T\r\nW\tE=", "ManMa", 0},
        {"everything after the first = is ignored", "TQ==TWFu", "M", 0},
        {"the whole alphabet", "+/+/", "\xfb\xff\xbf", 0},
        {"empty text", "", "", 0},
        {"a NUL between symbols is skipped", std::string("TW\0Fu", 5), "Man", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::LogCapture capture;
        int errors = -1;
        EXPECT_EQ(decode(row.text, &errors), row.expected);
        EXPECT_EQ(errors, row.errors);
        // The log line must appear for the error row and for no other. In "TWFuT=" the lone T
        // carries 6 bits, two short of a byte, while "Man" before it is still delivered.
        EXPECT_EQ(capture.sawLineContaining("base64Decode: encoding incomplete: at least 2 bits missing"),
                  row.errors == 1);
    }
}

TEST(Base64, AllocatingDecodeHandsBackTheBytesOrNothing) {
    const std::string good = "aGVsbG8gd29ybGQ=";
    unsigned char* out = nullptr;
    EXPECT_EQ(
        base64DecodeAlloc(reinterpret_cast<const unsigned char*>(good.data()), unsigned(good.size()), &out),
        11);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 11), "hello world");
    // The caller owns the buffer and gives it back with free, not delete.
    std::free(out);

    test::LogCapture capture;
    const std::string bad = "aGVsbG8gd29ybGQhI=";
    out = reinterpret_cast<unsigned char*>(&capture); // must be overwritten
    EXPECT_EQ(
        base64DecodeAlloc(reinterpret_cast<const unsigned char*>(bad.data()), unsigned(bad.size()), &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(capture.sawLineContaining("Base64Utils: error decoding"));

    // An empty text still hands back its one byte of slack.
    out = nullptr;
    // The length 0 also stands for failure, so only the pointer tells an empty text from a broken
    // one.
    EXPECT_EQ(base64DecodeAlloc(reinterpret_cast<const unsigned char*>(""), 0, &out), 0);
    EXPECT_NE(out, nullptr);
    std::free(out);
}

} // namespace
} // namespace tessel
