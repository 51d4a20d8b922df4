/*
 * Feeds XML to the SAX parser from memory and from files and compares the callbacks it makes.
 * RecordingDelegator turns each callback into a line of text, so a test can check order, names,
 * attributes and text lengths by comparing one vector. The fixture links parser and delegator to
 * each other before each test, and tests that parse more than once clear the recorded events in
 * between.
 */
#include "platform/SAXParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FileTestFixture.h"
#include "base/TextJoin.h"
#include "platform/SAXDelegator.h"
#include "support/LogCapture.h"

namespace tessel {
namespace {

// Writes every callback as one line: "start map version=1.0", "end map", "text 'x' 1".
class RecordingDelegator : public SAXDelegator {
public:
    // The parser's address is kept only for comparison: each callback must receive the parser
    // itself as its context.
    explicit RecordingDelegator(SAXParser* parser) : _parser(parser) {}

    void startElement(void* context, const char* name, const char** attributes) override {
        EXPECT_EQ(context, _parser);
        std::string line = tessel::joinText("start ", name);
        int count = 0;
        // Attributes come as name and value pointers in turn, ended by a null name, hence the step
        // of 2: {"version", "1.0", nullptr} adds " version=1.0".
        for (; attributes[count] != nullptr; count += 2) {
            ASSERT_NE(attributes[count + 1], nullptr) << "an attribute name without a value";
            line += tessel::joinText(" ", attributes[count], "=", attributes[count + 1]);
        }
        events.push_back(line);
    }

    void endElement(void* context, const char* name) override {
        EXPECT_EQ(context, _parser);
        events.push_back(tessel::joinText("end ", name));
    }

    void textHandler(void* context, const char* text, int length) override {
        EXPECT_EQ(context, _parser);
        // The text must be zero-terminated as well as counted, and the length is in bytes.
        EXPECT_EQ(static_cast<size_t>(length), std::strlen(text));
        events.push_back(
            tessel::joinText("text '", std::string(text, static_cast<size_t>(length)), "' ", length));
    }

    std::vector<std::string> events;

private:
    SAXParser* _parser;
};

class SAXParserTest : public test::FileTestFixture {
protected:
    void SetUp() override {
        // The base set-up comes first; the file test below relies on the folders and file
        // utilities it prepares.
        FileTestFixture::SetUp();
        ASSERT_TRUE(_parser.init("UTF-8"));
        _parser.setDelegator(&_delegator);
    }

    // Passes the string's full size, so a zero byte inside the document reaches the parser instead
    // of ending the input.
    bool parse(const std::string& xml) { return _parser.parse(xml.data(), xml.size()); }

    SAXParser _parser;
    RecordingDelegator _delegator{&_parser};
};

TEST_F(SAXParserTest, ReportsElementsAndTextsInDocumentOrder) {
    ASSERT_TRUE(
        parse("<?xml version=\"1.0\"?><!-- a map --><map version=\"1.0\"><layer name=\"a\"/>text</map>"));
    EXPECT_EQ(_delegator.events, (std::vector<std::string>{"start map version=1.0", "start layer name=a",
                                                           "end layer", "text 'text' 4", "end map"}));
}

TEST_F(SAXParserTest, ResolvesEntitiesAndKeepsAttributeOrder) {
    ASSERT_TRUE(parse("<tile gid=\"7\" a=\"x&amp;y\" id=\"2\">caf&#233; &lt;b&gt;<![CDATA[<raw>]]></tile>"));
    // The é written as &#233; takes two bytes in UTF-8, so the first text has eight characters but
    // a length of 9. The CDATA part arrives as a callback of its own, with its angle brackets left
    // as text.
    EXPECT_EQ(_delegator.events,
              (std::vector<std::string>{"start tile gid=7 a=x&y id=2", "text 'caf\xC3\xA9 <b>' 9",
                                        "text '<raw>' 5", "end tile"}));
}

TEST_F(SAXParserTest, ElementWithoutAttributesGetsOnlyTheTerminator) {
    ASSERT_TRUE(parse("<a><b></b></a>"));
    // startElement reads attributes[0] unchecked, so the parser must pass an array holding just
    // the null, not a null array.
    EXPECT_EQ(_delegator.events, (std::vector<std::string>{"start a", "start b", "end b", "end a"}));
}

TEST_F(SAXParserTest, MalformedXmlReturnsFalseWithoutCallbacks) {
    // Some rows open sound elements before the error, so an empty event list shows that nothing is
    // reported until the whole document is accepted. The length 12 is 5 for <map>, 1 for the zero
    // byte and 6 for </map>.
    const struct {
        const char* name;
        std::string xml;
    } rows[] = {
        {"unclosed element", "<map><layer name=\"a\"/>"},
        {"mismatched end tag", "<map></layer>"},
        {"unquoted attribute", "<map version=1/>"},
        {"text only", "just text"},
        {"embedded zero byte", std::string("<map>\0</map>", 12)},
        {"cut inside a tag", "<map><lay"},
    };
    test::LogCapture capture;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        _delegator.events.clear();
        EXPECT_FALSE(parse(row.xml));
        EXPECT_TRUE(_delegator.events.empty());
        EXPECT_TRUE(capture.sawLineContaining("saxparser: malformed XML"));
    }
    EXPECT_FALSE(_parser.parse(nullptr, 0));
    EXPECT_FALSE(_parser.parse("<a/>", 0));
}

TEST_F(SAXParserTest, ParsesFilesAndRefusesUnreadableOnes) {
    writeFile(_res + "maps/one.tmx", "<map><layer/></map>");
    // A std::string argument selects the overload that reads a file; the one taking a pointer and
    // a size parses bytes.
    EXPECT_TRUE(_parser.parse(std::string("maps/one.tmx")));
    EXPECT_EQ(_delegator.events,
              (std::vector<std::string>{"start map", "start layer", "end layer", "end map"}));

    _delegator.events.clear();
    writeFile(_res + "maps/empty.tmx", "");
    EXPECT_FALSE(_parser.parse(std::string("maps/empty.tmx")));
    EXPECT_FALSE(_parser.parse(std::string("maps/missing.tmx")));
    EXPECT_TRUE(_delegator.events.empty());
}

TEST_F(SAXParserTest, ParsesWithoutADelegator) {
    // A parser of its own, because the fixture's already has a delegator. It is also used without
    // a call to init.
    SAXParser parser;
    EXPECT_TRUE(parser.parse("<a x=\"1\">t</a>", 14));
}

} // namespace
} // namespace tessel
