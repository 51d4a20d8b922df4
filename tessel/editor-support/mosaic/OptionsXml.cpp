/*
 * Turns the text of XML attributes into numbers, colours and file references, and writes the
 * references into a FlatBufferBuilder. Lenient readers take the number at the front of a text and
 * give 0 without one; strict readers want the whole text to be a number and otherwise leave the
 * fallback standing. Image children pass through readResource, which copies their text, noteSheet,
 * which records sheets in the shared FlatBuffersSerializer, and writeResource, which builds the
 * table. The last two create strings in the builder, so they must run while no table is open in
 * it.
 */
#include "editor-support/mosaic/OptionsXml.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <tinyxml2.h>

#include "base/Macros.h"
#include "editor-support/mosaic/FlatBuffersSerializer.h"
#include "editor-support/mosaic/ResourceReferenceRule.h"

namespace mosaic::xml {

bool isTrue(const char* text) {
    return text && std::strcmp(text, "True") == 0;
}

int intOf(const char* text) {
    return text ? std::atoi(text) : 0;
}

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// from_chars reads the C locale's numbers and takes no leading '+'; atof takes one.
const char* skipSign(const char* begin, const char* end) {
    // The sign stays when nothing or a '-' follows it, so from_chars rejects "+" and "+-5";
    // dropping it from "+-5" would wrongly yield -5.
    return begin != end && *begin == '+' && begin + 1 != end && *(begin + 1) != '-' ? begin + 1 : begin;
}

// Narrows the text to what lies between the outer spaces, then demands that from_chars consume all
// of it: " +12 " gives 12, while "12px" fails because parsing stops at the 'p'. As an int, "1.5"
// fails at the point in the same way.
template <class T> bool parseWhole(const char* text, T* out) {
    if (!text) {
        return false;
    }
    const char* end = text + std::strlen(text);
    while (text != end && isSpace(*text)) {
        ++text;
    }
    while (end != text && isSpace(*(end - 1))) {
        --end;
    }
    text = skipSign(text, end);
    // Parsed into a local first, so that a number followed by other text never reaches *out.
    T value{};
    const auto result = std::from_chars(text, end, value);
    if (text == end || result.ec != std::errc() || result.ptr != end) {
        return false;
    }
    *out = value;
    return true;
}

} // namespace

float floatOf(const char* text) {
    if (!text) {
        return 0.0f;
    }
    while (isSpace(*text)) {
        ++text;
    }
    const char* end = text + std::strlen(text);
    const char* begin = skipSign(text, end);
    double value = 0.0;
    // As atof: the longest number at the front counts, and text without one reads as 0.
    if (std::from_chars(begin, end, value).ec != std::errc()) {
        return 0.0f;
    }
    return static_cast<float>(value);
}

bool parseInt(const char* text, int* out) {
    return parseWhole(text, out);
}

bool parseFloat(const char* text, float* out) {
    return parseWhole(text, out);
}

int strictIntAttribute(const tinyxml2::XMLElement* element, const char* name, int fallback) {
    // Starting from the fallback is not enough to signal failure, so parseInt's result picks the
    // value; a null element short-circuits to the fallback.
    int value = fallback;
    return element && parseInt(element->Attribute(name), &value) ? value : fallback;
}

float strictFloatAttribute(const tinyxml2::XMLElement* element, const char* name, float fallback) {
    float value = fallback;
    return element && parseFloat(element->Attribute(name), &value) ? value : fallback;
}

// Unlike the strict variant, this needs a non-null element, and an attribute that is present but
// not numeric gives 0 rather than the fallback.
int intAttribute(const tinyxml2::XMLElement* element, const char* name, int fallback) {
    const char* text = element->Attribute(name);
    return text ? intOf(text) : fallback;
}

float floatAttribute(const tinyxml2::XMLElement* element, const char* name, float fallback) {
    const char* text = element->Attribute(name);
    return text ? floatOf(text) : fallback;
}

Resource readResource(const tinyxml2::XMLElement* element, bool withType) {
    Resource resource;
    if (const char* path = element->Attribute("Path")) {
        resource.path = path;
    }
    if (const char* plist = element->Attribute("Plist")) {
        resource.plist = plist;
    }
    // Without withType the reference stays type 0, which noteSheet ignores.
    resource.type = withType ? ResourceReferenceRule::resourceTypeFromXml(element->Attribute("Type")) : 0;
    return resource;
}

// Adds an entry at each call without looking for duplicates. The stored offset has meaning only
// within this builder's buffer.
void noteSheet(flatbuffers::FlatBufferBuilder* builder, const Resource& resource) {
    if (resource.type == 1) {
        FlatBuffersSerializer::getInstance()->textureSheets.push_back(builder->CreateString(resource.plist));
    }
}

flatbuffers::Offset<lyt::ResourceReference> writeResource(flatbuffers::FlatBufferBuilder* builder,
                                                          const Resource& resource) {
    return lyt::CreateResourceReferenceDirect(*builder, resource.path.c_str(), resource.plist.c_str(),
                                              resource.type);
}

void writeImages(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder,
                 std::span<const char* const> elementNames,
                 std::span<flatbuffers::Offset<lyt::ResourceReference>> outWritten) {
    TS_ASSERT(elementNames.size() == outWritten.size(), "writeImages: %zu names for %zu references",
              elementNames.size(), outWritten.size());
    // Read first and written after: the sheets' names go into the builder as the children come, and
    // no table may be open while strings are made.
    std::vector<Resource> images(elementNames.size());
    for (const tinyxml2::XMLElement* child = element ? element->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        for (size_t i = 0; i < elementNames.size(); ++i) {
            // The search goes on after a match, so a name listed twice fills both slots. A
            // repeated child replaces the earlier image, yet the sheet noted for the earlier one
            // stays in the list.
            if (std::strcmp(child->Name(), elementNames[i]) == 0) {
                images[i] = readResource(child, true);
                noteSheet(builder, images[i]);
            }
        }
    }
    // Keeps both spans in bounds should their lengths differ and the assertion not stop the call.
    const size_t count = std::min(images.size(), outWritten.size());
    for (size_t i = 0; i < count; ++i) {
        outWritten[i] = writeResource(builder, images[i]);
    }
}

lyt::ColorBytes colorOf(const tinyxml2::XMLElement* element, lyt::ColorBytes fallback, bool withAlpha) {
    // The mask wraps instead of clamping: "300" becomes 44 and "-1" becomes 255.
    auto byte = [element](const char* name, uint8_t current) {
        const char* text = element->Attribute(name);
        return text ? static_cast<uint8_t>(intOf(text) & 0xff) : current;
    };
    return lyt::ColorBytes(withAlpha ? byte("A", fallback.a()) : fallback.a(), byte("R", fallback.r()),
                           byte("G", fallback.g()), byte("B", fallback.b()));
}

} // namespace mosaic::xml
