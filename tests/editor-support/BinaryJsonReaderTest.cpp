// The older binary layout tree: bodies stored plain and compressed, the accessors' quirks, and images
// whose header, sizes or offsets do not hold.
#include "editor-support/mosaic/BinaryJsonReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor-support/mosaic/BinaryJsonNode.h"
#include "support/BinaryTreeWriter.h"
#include "support/LogCapture.h"

namespace mosaic {
namespace {

using tessel::test::BinaryTreeWriter;
using tessel::test::putU32;

// {"widget": {"name": "null", "visible": "0", "count": "null", "flag": "false"}, "items": ["a"]}
// written as a root object with two members of kind "Doc" and a child object of kind "Widget".
struct SampleTree {
    // Kept as a member so that a test can ask for several images of the same tree, plain or
    // compressed.
    BinaryTreeWriter writer;
    SampleTree() {
        // The kinds come first, since the records refer to them by the index returned here. The
        // letter before a member name is 'N' plus the type code: 'N' + 3 reads back as 3, an
        // object, and 'N' + 4 as 4, an array.
        const int doc = writer.objectKind("Doc", {{'N' + 3, "widget"}, {'N' + 4, "items"}});
        const int widget = writer.objectKind(
            "Widget", {{'N' + 5, "name"}, {'N' + 1, "visible"}, {'N' + 6, "count"}, {'N' + 2, "flag"}});
        const uint32_t empty = writer.string("");
        // Records: 0 root, 1-2 root members, 3-6 widget members, 7 the array element.
        writer.record({static_cast<int16_t>(doc), -1, 2, empty, 16});
        // The last field is the byte offset of the first child, at 16 bytes a record: 48 is record
        // 3, where the four widget members start, and the 112 below is record 7, the array
        // element.
        writer.record({static_cast<int16_t>(doc), 0, 4, empty, 48});
        writer.record({static_cast<int16_t>(doc), 1, 1, empty, 112});
        // These members have no children. Their second field picks name and letter from the
        // "Widget" kind, so the record itself adds only the value text.
        writer.record({static_cast<int16_t>(widget), 0, 0, writer.string("null"), 0});
        writer.record({static_cast<int16_t>(widget), 1, 0, writer.string("0"), 0});
        writer.record({static_cast<int16_t>(widget), 2, 0, writer.string("null"), 0});
        writer.record({static_cast<int16_t>(widget), 3, 0, writer.string("false"), 0});
        // An element of an array belongs to no kind, hence -1. Its type code 5, a string, stands
        // in the count field, and its name in the field that otherwise holds the children's
        // offset.
        writer.record({-1, 5, 5, writer.string("a"), writer.string("element")});
    }
};

// One tree is written in both forms and has to pass the same checks, so compression may change
// nothing that the accessors return.
TEST(BinaryJsonReader, ReadsPlainAndCompressedBodiesAlike) {
    SampleTree tree;
    for (bool compressed : {false, true}) {
        const std::vector<unsigned char> image = tree.writer.image(compressed);
        BinaryJsonReader reader;
        ASSERT_TRUE(reader.readBuffer(image.data(), image.size())) << compressed;
        BinaryJsonNode* root = reader.getRootNode();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getType(&reader), 3);
        // The root has no member index, so its name is that of its kind; the members below are
        // named by their entries in the kind.
        EXPECT_STREQ(root->getName(&reader), "Doc");
        ASSERT_EQ(root->getChildNum(&reader), 2);
        BinaryJsonNode* members = root->getChildArray(&reader);
        // Siblings lie next to each other in the body, so the pointer to the first child can be
        // indexed like an array, up to getChildNum.
        EXPECT_STREQ(members[0].getName(&reader), "widget");
        EXPECT_EQ(members[0].getType(&reader), 3);
        EXPECT_STREQ(members[1].getName(&reader), "items");
        EXPECT_EQ(members[1].getType(&reader), 4);
        BinaryJsonNode* element = members[1].getChildArray(&reader);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getType(&reader), 5);
        EXPECT_STREQ(element->getName(&reader), "element");
        EXPECT_STREQ(element->getValue(&reader), "a");
    }
}

TEST(BinaryJsonReader, KeepsTheFormatsQuirks) {
    SampleTree tree;
    const std::vector<unsigned char> image = tree.writer.image(false);
    BinaryJsonReader reader;
    ASSERT_TRUE(reader.readBuffer(image.data(), image.size()));
    BinaryJsonNode* widget = reader.getRootNode()->getChildArray(&reader);
    ASSERT_EQ(widget->getChildNum(&reader), 4);
    BinaryJsonNode* m = widget->getChildArray(&reader);
    // A string "null" is emptied; a number with the same text is not.
    EXPECT_STREQ(m[0].getValue(&reader), "");
    // Asked a second time, because the answer must not depend on whether the value was read
    // before.
    EXPECT_STREQ(m[0].getValue(&reader), "");
    EXPECT_STREQ(m[2].getValue(&reader), "null");
    // The value text decides booleans: "0" is false whatever the letter, "false" is true.
    EXPECT_EQ(m[1].getType(&reader), 1);
    EXPECT_EQ(m[3].getType(&reader), 2);
    // A second read keeps the first body.
    const std::vector<unsigned char> other = BinaryTreeWriter().image(false);
    // The second call reports success although it changes nothing; the check on the root's name
    // shows which body is in use.
    EXPECT_TRUE(reader.readBuffer(other.data(), other.size()));
    EXPECT_STREQ(reader.getRootNode()->getName(&reader), "Doc");
}

// Each row damages one thing in an otherwise good image, so a refusal can be traced to that one
// check.
TEST(BinaryJsonReader, RefusesImagesWhoseHeaderDoesNotHold) {
    struct Row {
        const char* what;
        bool compressed;
        // Edits the image in place and may also change its length.
        std::function<void(std::vector<unsigned char>&)> corrupt;
    };
    // The last header field written here, at 84, ends at byte 88, so 87 bytes are one too few and
    // byte 90 lies in the compressed stream. 0xFFFFFFF0 plus a 16-byte record wraps to 0 in 32
    // bits, so a bounds check that simply added the two would let it through.
    const Row rows[] = {
        {"shorter than the header", false, [](auto& image) { image.resize(87); }},
        {"body cut short", false, [](auto& image) { image.resize(image.size() - 1); }},
        {"data size above the limit", false, [](auto& image) { putU32(image, 64, 0xFFFFFFF0u); }},
        {"compressed size past the image", true,
         [](auto& image) { putU32(image, 68, uint32_t(image.size())); }},
        {"stream inflating short", true, [](auto& image) { putU32(image, 64, 100000); }},
        {"corrupt stream", true, [](auto& image) { image[90] ^= 0xFF; }},
        {"node area past the body", false, [](auto& image) { putU32(image, 80, 0xFFFFFFF0u); }},
        {"string pool past the body", false, [](auto& image) { putU32(image, 84, 0x7FFFFFFFu); }},
    };
    SampleTree tree;
    for (const Row& row : rows) {
        // Built anew for each row, so the damage of one row does not carry over to the next.
        std::vector<unsigned char> image = tree.writer.image(row.compressed);
        row.corrupt(image);
        // A capture for each row, so that a message logged for an earlier row cannot satisfy this
        // one.
        tessel::test::LogCapture logs;
        BinaryJsonReader reader;
        EXPECT_FALSE(reader.readBuffer(image.data(), image.size())) << row.what;
        // After a refusal the reader has no root, so a caller cannot walk a half-read tree.
        EXPECT_EQ(reader.getRootNode(), nullptr) << row.what;
        EXPECT_TRUE(logs.sawLineContaining("binary layout:")) << row.what;
    }
}

// The header of these images holds, so readBuffer accepts them; the bad value sits in a single
// record and has to be caught by the accessors when they use it.
TEST(BinaryJsonReader, AccessorsStayInsideTheBodyForBadOffsets) {
    struct Row {
        const char* what;
        BinaryTreeWriter::Record record;
    };
    // Each row spoils one field of the image's only record, for example a claim of 200 children
    // where no further record exists.
    const Row rows[] = {
        {"children past the body", {-1, -1, 200, 0, 0}},
        {"object kind past the table", {3000, -1, 0, 0, 0}},
        {"member past its kind's run", {0, 3000, 0, 0, 0}},
        {"value past the pool", {-1, -1, 0, 0xFFFFFF00u, 0}},
        {"name past the pool", {-1, 0, 5, 0, 0xFFFFFF00u}},
    };
    for (const Row& row : rows) {
        BinaryTreeWriter writer;
        // One kind with one member makes index 0 the only good one for either, so 3000 is past the
        // end in both tables.
        writer.objectKind("Kind", {{'N' + 5, "member"}});
        writer.record(row.record);
        const std::vector<unsigned char> image = writer.image(false);
        BinaryJsonReader reader;
        ASSERT_TRUE(reader.readBuffer(image.data(), image.size())) << row.what;
        BinaryJsonNode* node = reader.getRootNode();
        // Each accessor answers without reading outside the body (ASan watches the reads).
        node->getType(&reader);
        // Names and values are never null, even for a bad offset, so callers can use them as C
        // strings without a check.
        EXPECT_NE(node->getName(&reader), nullptr) << row.what;
        EXPECT_NE(node->getValue(&reader), nullptr) << row.what;
        // The count and the array must agree: a caller that loops up to getChildNum may rely on a
        // pointer whenever the count is above zero.
        if (node->getChildNum(&reader) > 0) {
            EXPECT_NE(node->getChildArray(&reader), nullptr) << row.what;
        } else {
            EXPECT_EQ(node->getChildArray(&reader), nullptr) << row.what;
        }
    }
}

} // namespace
} // namespace mosaic
