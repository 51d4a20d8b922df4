// Writes a JSON document as an image of the older binary layout tree, the way the editor's binary
// export stores it: numbers and booleans as text ("1"/"0"), every object of its own kind. Nodes have at
// most 255 children.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace tessel::test {

/// The image of the value's tree; empty when a node has more than 255 children.
std::vector<unsigned char> binaryTreeFromJson(const rapidjson::Value& root, bool compressed = false);
/// The same from JSON text; empty when the text does not parse.
std::vector<unsigned char> binaryTreeFromJson(const std::string& json, bool compressed = false);

} // namespace tessel::test
