/*
 * Turns a list of members into a binary layout image in memory and loads it into the reader that
 * tests query. Kinds are registered first because the records refer to them by index. Records then
 * follow in the order their offsets assume: the root, its children, and the children of the nested
 * members.
 */
#include "support/BinaryOptionsTree.h"

#include <gtest/gtest.h>

#include "base/TextJoin.h"
#include "support/BinaryTreeWriter.h"

namespace tessel::test {

BinaryOptionsTree::BinaryOptionsTree(const std::vector<Member>& members) {
    BinaryTreeWriter writer;
    // The letter 'S': 'N' plus 5, the code for a string.
    constexpr char kStringMember = 'N' + 5;
    std::vector<std::pair<char, std::string>> kinds;
    for (const Member& member : members) {
        if (!member.nested) {
            kinds.emplace_back(kStringMember, member.name);
        }
    }
    const auto widget = static_cast<int16_t>(writer.objectKind("Widget", kinds));
    // Each nested member is an object of its own kind, named after the member, with numbered members.
    std::vector<int16_t> nestedKinds;
    for (const Member& member : members) {
        if (member.nested) {
            std::vector<std::pair<char, std::string>> children;
            for (size_t i = 0; i < member.values.size(); ++i) {
                children.emplace_back(kStringMember, tessel::joinText("value", i));
            }
            nestedKinds.push_back(static_cast<int16_t>(writer.objectKind(member.name, children)));
        }
    }
    const uint32_t empty = writer.string("");
    constexpr uint32_t kRecord = 16;
    writer.record({widget, -1, static_cast<uint8_t>(members.size()), empty, kRecord});
    // The root's children lie together after it; the nested members' children follow them in order.
    uint32_t nextChildren = kRecord * static_cast<uint32_t>(1 + members.size());
    // Counts text members alone, matching the widget kind, which leaves nested members out. It
    // must not advance on a nested member.
    int16_t textIndex = 0;
    size_t nestedIndex = 0;
    for (const Member& member : members) {
        if (member.nested) {
            // With three members the first nested block starts at 16 * 4 = 64; if it holds three
            // values, the next starts at 64 + 48 = 112.
            writer.record({nestedKinds[nestedIndex++], -1, static_cast<uint8_t>(member.values.size()), empty,
                           nextChildren});
            nextChildren += kRecord * static_cast<uint32_t>(member.values.size());
        } else {
            writer.record({widget, textIndex++, 0, writer.string(member.value), 0});
        }
    }
    // This pass must visit the nested members in the same order as the one before, or the children
    // would not lie at the offsets already written.
    nestedIndex = 0;
    for (const Member& member : members) {
        if (!member.nested) {
            continue;
        }
        const int16_t kind = nestedKinds[nestedIndex++];
        for (size_t i = 0; i < member.values.size(); ++i) {
            writer.record({kind, static_cast<int16_t>(i), 0, writer.string(member.values[i]), 0});
        }
    }
    _image = writer.image(false);
    // A failed read marks the running test as failed but does not stop it.
    EXPECT_TRUE(_reader.readBuffer(_image.data(), _image.size()));
}

} // namespace tessel::test
