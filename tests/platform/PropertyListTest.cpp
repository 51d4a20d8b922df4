// Property lists through the file utilities: both file formats read into Value trees, Value trees written
// as XML and read back, and damaged files.
#include "platform/PropertyList.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>

#include "FileTestFixture.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// The root dictionary has eleven keys. Without blob and when nine remain, and the five entries of
// frames shrink to three in the same way. The integer under wide is 4294967296 + 5, so its low 32
// bits are 5.
constexpr char kXmlFixture[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>name</key><string>Pause &amp; Menu</string>
	<key>count</key><integer>42</integer>
	<key>debt</key><integer>-7</integer>
	<key>wide</key><integer>4294967301</integer>
	<key>ratio</key><real>2.5</real>
	<key>on</key><true/>
	<key>off</key><false/>
	<key>blob</key><data>AAEC</data>
	<key>when</key><date>2014-05-01T12:00:00Z</date>
	<key>frames</key>
	<array>
		<string>a.png</string>
		<data>AAEC</data>
		<date>2014-05-01T12:00:00Z</date>
		<integer>3</integer>
		<dict><key>x</key><real>0.5</real></dict>
	</array>
	<key>meta</key><dict><key>version</key><integer>1</integer></dict>
</dict>
</plist>
)";

// Turns XML into the binary format by way of a libplist tree. The output is copied by length
// because binary property lists contain zero bytes. Both the tree and the library's buffer belong
// to this function and are freed here, the buffer only after the copy.
std::string toBinary(const std::string& xml) {
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    EXPECT_NE(root, nullptr);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    std::string binary(bytes, length);
    plist_to_bin_free(bytes);
    return binary;
}

// Looks a key up without throwing: a missing key gives Value::Null, so the test fails on a type or
// value check instead of ending in an exception. The result refers into the map, so the map must
// outlive it.
const Value& at(const ValueMap& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? Value::Null : found->second;
}

using PropertyLists = FileTestFixture;

TEST_F(PropertyLists, ReadsXmlAndBinaryFilesIntoTheSameValues) {
    writeFile(_res + "fixture.plist", kXmlFixture);
    // The binary file is made from the same XML, so one set of expectations serves both formats
    // and a difference between the two readers shows up under the file's name in the trace.
    writeFile(_res + "fixture-binary.plist", toBinary(kXmlFixture));

    for (const char* name : {"fixture.plist", "fixture-binary.plist"}) {
        SCOPED_TRACE(name);
        const ValueMap map = _files->getValueMapFromFile(name);
        EXPECT_EQ(map.size(), 9u) << "the data and date entries are left out";
        EXPECT_EQ(map.count("blob"), 0u);
        EXPECT_EQ(map.count("when"), 0u);

        EXPECT_EQ(at(map, "name").getType(), Value::Type::STRING);
        EXPECT_EQ(at(map, "name").asString(), "Pause & Menu");
        EXPECT_EQ(at(map, "count").getType(), Value::Type::INTEGER);
        EXPECT_EQ(at(map, "count").asInt(), 42);
        EXPECT_EQ(at(map, "debt").asInt(), -7);
        EXPECT_EQ(at(map, "wide").asInt(), 5) << "integers are cut to their low 32 bits";
        EXPECT_EQ(at(map, "ratio").getType(), Value::Type::DOUBLE);
        EXPECT_DOUBLE_EQ(at(map, "ratio").asDouble(), 2.5);
        EXPECT_EQ(at(map, "on").getType(), Value::Type::BOOLEAN);
        EXPECT_TRUE(at(map, "on").asBool());
        EXPECT_FALSE(at(map, "off").asBool());

        ASSERT_EQ(at(map, "frames").getType(), Value::Type::VECTOR);
        const ValueVector& frames = at(map, "frames").asValueVector();
        // Skipped entries leave no gap: with the data and date entries gone, the integer that was
        // fourth in the file is now at index 1 and the dictionary at index 2. The size is asserted
        // first because the lines below index into the vector.
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].asString(), "a.png");
        EXPECT_EQ(frames[1].asInt(), 3);
        ASSERT_EQ(frames[2].getType(), Value::Type::MAP);
        EXPECT_DOUBLE_EQ(at(frames[2].asValueMap(), "x").asDouble(), 0.5);
        ASSERT_EQ(at(map, "meta").getType(), Value::Type::MAP);
        EXPECT_EQ(at(at(map, "meta").asValueMap(), "version").asInt(), 1);
    }
}

TEST_F(PropertyLists, WritesXmlThatReadsBackThroughTheTypeTables) {
    // The empty Value in the middle is dropped on writing, so "x" moves from index 2 here to index
    // 1 in the list read back.
    ValueVector list{Value(1), Value(), Value("x")};
    ValueMap nested{{"list", Value(list)}};
    // Ten entries go in and seven come back, as none, byte and intKeys have no written form. The
    // text value and the odd key hold markup characters, so both keys and strings must be escaped
    // on the way out and restored on the way in.
    ValueMap map{
        {"float", Value(1.5f)},
        {"double", Value(0.1)},
        {"flag", Value(true)},
        {"negative", Value(-12)},
        {"text", Value("a<b & \"c\"")},
        {"k<&>", Value("odd key")},
        {"none", Value()},
        {"byte", Value(static_cast<unsigned char>(65))},
        {"intKeys", Value(ValueMapIntKey{{1, Value(1)}})},
        {"nested", Value(nested)},
    };
    const std::string path = _writable + "saved.plist";
    ASSERT_TRUE(_files->writeToFile(map, path));
    // rfind with position 0 can match only at the very start, so this tests for a prefix without
    // searching the rest of the file.
    EXPECT_EQ(readFile(path).rfind("<?xml", 0), 0u) << "written as XML";

    const ValueMap back = _files->getValueMapFromFile(path);
    EXPECT_EQ(back.size(), 7u) << "NONE, BYTE and integer-keyed maps are not written";
    EXPECT_EQ(at(back, "float").getType(), Value::Type::DOUBLE) << "property lists keep one real type";
    // 1.5 has an exact binary form, so widening the float to a double loses nothing; a value such
    // as 0.1f would not compare equal to 0.1.
    EXPECT_DOUBLE_EQ(at(back, "float").asDouble(), 1.5);
    EXPECT_EQ(at(back, "double").getType(), Value::Type::DOUBLE);
    EXPECT_DOUBLE_EQ(at(back, "double").asDouble(), 0.1);
    EXPECT_EQ(at(back, "flag").getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(at(back, "negative").getType(), Value::Type::INTEGER);
    EXPECT_EQ(at(back, "negative").asInt(), -12);
    EXPECT_EQ(at(back, "text").asString(), "a<b & \"c\"");
    EXPECT_EQ(at(back, "k<&>").asString(), "odd key");
    ASSERT_EQ(at(back, "nested").getType(), Value::Type::MAP);
    const Value& backList = at(at(back, "nested").asValueMap(), "list");
    ASSERT_EQ(backList.getType(), Value::Type::VECTOR);
    ASSERT_EQ(backList.asValueVector().size(), 2u);
    EXPECT_EQ(backList.asValueVector()[1].asString(), "x");

    // The capture starts only now, so the line it finds comes from the failed write and not from
    // the successful calls above.
    LogCapture log;
    EXPECT_FALSE(_files->writeToFile(map, _writable + "no/such/folder.plist"));
    EXPECT_TRUE(log.sawLineContaining("cannot write"));
}

// Each reader accepts only its own kind of root. The same two files go through the matching reader
// and then the other one, which must give an empty result and a log line naming the mismatch.
TEST_F(PropertyLists, ReadsAnArrayRootOnlyAsAVector) {
    const ValueVector vector{Value(1), Value("two"), Value(ValueMap{{"a", Value(true)}})};
    const std::string path = _writable + "list.plist";
    ASSERT_TRUE(_files->writeValueVectorToFile(vector, path));
    writeFile(_res + "dict.plist", kXmlFixture);

    const ValueVector back = _files->getValueVectorFromFile(path);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].asInt(), 1);
    EXPECT_EQ(back[1].asString(), "two");
    EXPECT_EQ(back[2].getType(), Value::Type::MAP);

    LogCapture log;
    EXPECT_TRUE(_files->getValueMapFromFile(path).empty());
    EXPECT_TRUE(log.sawLineContaining("is not a dictionary"));
    EXPECT_TRUE(_files->getValueVectorFromFile("dict.plist").empty());
    EXPECT_TRUE(log.sawLineContaining("is not an array"));
    EXPECT_TRUE(_files->getValueMapFromFile("missing.plist").empty());
    // This can pass only if the two sawLineContaining calls above have used up the lines they
    // searched, since those complaints were logged to the same capture.
    EXPECT_TRUE(log.takeLines().empty()) << "a missing file is not an error worth a line";
}

TEST_F(PropertyLists, GivesEmptyResultsAndALogLineForDamagedFiles) {
    const std::string xml = kXmlFixture;
    const std::string binary = toBinary(xml);
    std::string badTrailer = binary;
    // The last sixteen bytes of a binary property list hold the index of the root object and the
    // position of the offset table. Filling them with 0xff puts both far outside the file while
    // its length stays right.
    for (size_t i = badTrailer.size() - 16; i < badTrailer.size(); ++i) {
        badTrailer[i] = '\xff';
    }
    std::string deep = "<plist><dict><key>k</key>";
    // With <= the loop opens kMaxDepth + 1 arrays, and the dictionary around them adds one more
    // level, so the limit is passed however the root is counted. The closing loop must use the
    // same bound to keep the XML well formed; otherwise the row would fail as unreadable instead
    // of too deep.
    for (int i = 0; i <= PropertyList::kMaxDepth; ++i) {
        deep += "<array>";
    }
    for (int i = 0; i <= PropertyList::kMaxDepth; ++i) {
        deep += "</array>";
    }
    deep += "</dict></plist>";

    struct Row {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    const Row rows[] = {
        {"xml cut in half", xml.substr(0, xml.size() / 2), "not a readable"},
        {"binary cut in half", binary.substr(0, binary.size() / 2), "not a readable"},
        {"binary without its last byte", binary.substr(0, binary.size() - 1), "not a readable"},
        {"binary with a broken trailer", badTrailer, "not a readable"},
        {"not a property list", "{\"json\": true}", "not a readable"},
        {"empty file", "", "empty or unreadable"},
        {"nested too deeply", deep, "deeper than"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(_res + "bad.plist", row.bytes);
        // Every row rewrites the same file name, so what the utilities remember about it from the
        // row before is dropped first.
        _files->purgeCachedEntries();
        // A new capture for each row keeps an earlier row's message from satisfying this one;
        // several rows expect the same text.
        LogCapture log;
        EXPECT_TRUE(_files->getValueMapFromFile("bad.plist").empty());
        EXPECT_TRUE(log.sawLineContaining(row.logged));
        // The same bytes also go straight in from memory, which leaves the file lookup out of the
        // path.
        EXPECT_TRUE(
            _files->getValueMapFromData(row.bytes.data(), static_cast<int>(row.bytes.size())).empty());
    }
}

TEST_F(PropertyLists, AStringHoldingANulByteEndsThereInsteadOfAborting) {
    const std::string xml("<plist><dict><key>k</key><string>ab\0cd</string></dict></plist>", 60);
    ASSERT_EQ(xml.size(), 60u);
    const ValueMap map = _files->getValueMapFromData(xml.data(), static_cast<int>(xml.size()));
    ASSERT_EQ(map.count("k"), 1u);
    EXPECT_EQ(map.at("k").asString(), "ab");
}

TEST_F(PropertyLists, SurvivesEveryTruncationOfBothFormats) {
    // sizeof counts the literal's terminating zero, which is not part of the document, hence the -
    // 1.
    const ValueMap full = _files->getValueMapFromData(kXmlFixture, sizeof(kXmlFixture) - 1);
    ASSERT_EQ(full.size(), 9u);
    for (const std::string& bytes : {std::string(kXmlFixture), toBinary(kXmlFixture)}) {
        // Runs from zero bytes up to one short of the whole, so the complete document is never
        // among the cuts. Each prefix must give either all nine root entries or none with a log
        // line; anything between would be a half-read tree passed off as a good one.
        for (size_t length = 0; length < bytes.size(); ++length) {
            LogCapture log;
            const ValueMap map = _files->getValueMapFromData(bytes.data(), static_cast<int>(length));
            // The XML reader accepts a file cut after its root dictionary closed: then nothing is lost.
            if (!map.empty()) {
                EXPECT_EQ(map.size(), full.size()) << "partial tree from " << length << " bytes";
            } else {
                EXPECT_FALSE(log.takeLines().empty()) << "no log line for " << length << " bytes";
            }
        }
    }
}

} // namespace
} // namespace tessel::test
