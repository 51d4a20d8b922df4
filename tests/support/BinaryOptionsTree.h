// The options node of one widget in the older binary layout tree, for reader tests: text members in
// order, and resource members (a node of path, sheet and resource type texts, or of any texts).
#pragma once

#include <string>
#include <vector>

#include "editor-support/mosaic/BinaryJsonReader.h"

namespace tessel::test {

class BinaryOptionsTree {
public:
    struct Member {
        std::string name;
        std::string value;               // a text member's value
        std::vector<std::string> values; // a nested member's children, in order
        bool nested = false;
    };
    static Member text(const std::string& name, const std::string& value) { return {name, value, {}, false}; }
    /// A resource node: path, sheet, type (fewer texts give a node with fewer children).
    static Member node(const std::string& name, const std::vector<std::string>& values) {
        return {name, "", values, true};
    }

    explicit BinaryOptionsTree(const std::vector<Member>& members);
    BinaryOptionsTree(const BinaryOptionsTree&) = delete;
    BinaryOptionsTree& operator=(const BinaryOptionsTree&) = delete;

    mosaic::BinaryJsonReader* reader() { return &_reader; }
    mosaic::BinaryJsonNode* root() { return _reader.getRootNode(); }

private:
    std::vector<unsigned char> _image;
    mosaic::BinaryJsonReader _reader;
};

} // namespace tessel::test
