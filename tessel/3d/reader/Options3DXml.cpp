/*
 * Turns the 3D-specific texts and child elements of the editor XML into the vectors, bit flags,
 * switches and face references that the 3D readers store in their tables.
 */
#include "3d/reader/Options3DXml.h"

#include <cstring>

#include <tinyxml2.h>

#include "editor-support/mosaic/OptionsXml.h"

namespace mosaic::xml {

lyt::Vec3 vec3Of(const tinyxml2::XMLElement* element, float fallback) {
    return lyt::Vec3(strictFloatAttribute(element, "X", fallback),
                     strictFloatAttribute(element, "Y", fallback),
                     strictFloatAttribute(element, "Z", fallback));
}

int lightFlagOf(const char* text, int current) {
    constexpr size_t kPrefix = 5; // "LIGHT"
    int bit = 0;
    // The checks run in order: a matching prefix makes index 5 readable, at worst as the
    // terminator, and the digit test turns away signs such as "LIGHT-1". "LIGHT12" gives 4096,
    // while "LIGHT13" gives `current`.
    if (!text || std::strncmp(text, "LIGHT", kPrefix) != 0 || text[kPrefix] < '0' || text[kPrefix] > '9' ||
        !parseInt(text + kPrefix, &bit) || bit > 12 || std::strlen(text) > kPrefix + 2) {
        return current;
    }
    return 1 << bit;
}

bool skyBoxEnabledOf(const tinyxml2::XMLElement* element) {
    // The element is used unchecked, so callers rule out null first.
    const char* valid = element->Attribute("SkyBoxValid");
    return isTrue(element->Attribute("SkyBoxEnabled")) && (!valid || isTrue(valid));
}

std::array<flatbuffers::Offset<lyt::ResourceReference>, 6>
writeSkyBoxFaces(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) {
    std::array<flatbuffers::Offset<lyt::ResourceReference>, 6> faces;
    writeImages(element, builder, kSkyBoxFaceElements, faces);
    return faces;
}

} // namespace mosaic::xml
