// libFuzzer target over the small JSON reader: parsing, every accessor over the tree, and disposal.
#include <cstdint>
#include <string>

#include "base/Json.h"

namespace {

// Touches every field and runs the lookups on each array and object, so a bad link or string shows.
void walk(tessel::Json* node, unsigned* checksum) {
    for (; node != nullptr; node = node->next) {
        *checksum += static_cast<unsigned>(node->type) + static_cast<unsigned>(node->size) +
                     static_cast<unsigned>(node->valueInt) + static_cast<unsigned>(node->valueInt64);
        if (node->valueString != nullptr) {
            *checksum += static_cast<unsigned>(std::string(node->valueString).size());
        }
        if (node->type == tessel::JsonArray || node->type == tessel::JsonObject) {
            const char* name = node->child != nullptr ? node->child->name : nullptr;
            *checksum += tessel::jsonGetItem(node, name) != nullptr;
            *checksum += static_cast<unsigned>(tessel::jsonGetInt(node, "rank", 0));
            *checksum += static_cast<unsigned>(std::string(tessel::jsonGetString(node, "nick", "")).size());
            *checksum += tessel::jsonGetItemAt(node, node->size - 1) != nullptr;
            walk(node->child, checksum);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size); // the reader wants a NUL at the end
    tessel::Json* root = tessel::jsonParse(text.c_str());
    volatile unsigned checksum = 0;
    unsigned sum = 0;
    walk(root, &sum);
    checksum = sum;
    (void)checksum;
    tessel::jsonDispose(root);
    return 0;
}
