// The editor description a component configures itself from: a JSON object, or a component's node in
// the older binary layout tree with the reader of that tree. The JSON object is used when not null.
#pragma once

#include <rapidjson/document.h>

namespace mosaic {

class BinaryJsonNode;
class BinaryJsonReader;

struct ComponentSerialData {
    const rapidjson::Value* json = nullptr;
    /// The component's own node; its children are read by position, within their count.
    BinaryJsonNode* binaryNode = nullptr;
    BinaryJsonReader* binaryReader = nullptr;
};

} // namespace mosaic
