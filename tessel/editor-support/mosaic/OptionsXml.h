// What the readers' XML writers share: the editor's text conventions (a boolean is exactly "True",
// numbers read as atoi and atof read them in the C locale, whatever the process's locale) and the file
// references every widget table stores.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <flatbuffers/flatbuffers.h>

#include "editor-support/mosaic/lyt_generated.h"

namespace tinyxml2 {
class XMLElement;
}

namespace mosaic::xml {

/// True only for the exact text "True"; a missing text is false.
bool isTrue(const char* text);
/// atoi's reading; 0 for a missing text.
int intOf(const char* text);
/// atof's reading in the C locale (a "." is the decimal point whatever the process's locale); 0 for a
/// missing text.
float floatOf(const char* text);
/// The whole text (spaces around it allowed) as a decimal integer or a float in the C locale; false,
/// with *out untouched, when it is missing, empty, has anything else in it or is out of range.
bool parseInt(const char* text, int* out);
bool parseFloat(const char* text, float* out);
/// The attribute through parseInt / parseFloat, or fallback when it is missing or malformed.
int strictIntAttribute(const tinyxml2::XMLElement* element, const char* name, int fallback);
float strictFloatAttribute(const tinyxml2::XMLElement* element, const char* name, float fallback);
/// The attribute read as intOf / floatOf, or fallback when the element lacks it.
int intAttribute(const tinyxml2::XMLElement* element, const char* name, int fallback);
float floatAttribute(const tinyxml2::XMLElement* element, const char* name, float fallback);

/// A file reference as the editor writes it in a child element.
struct Resource {
    std::string path;
    std::string plist;
    int type = 0;
};

/// "Path" and "Plist" of the element; "Type" through the resource-type rule when withType, else type 0.
Resource readResource(const tinyxml2::XMLElement* element, bool withType);
/// A sprite-frame reference (type 1) adds its sheet to the serializer's list of the file's sheets.
void noteSheet(flatbuffers::FlatBufferBuilder* builder, const Resource& resource);
flatbuffers::Offset<lyt::ResourceReference> writeResource(flatbuffers::FlatBufferBuilder* builder,
                                                          const Resource& resource);

/// The image references of a widget with several images: each child named in elementNames is read with
/// its type (a sprite-frame reference notes its sheet as the child comes), and outWritten[i] gets the
/// reference of elementNames[i], empty when no child has the name; of repeated children the last wins.
/// A null element writes every reference empty. The two spans have the same length.
void writeImages(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder,
                 std::span<const char* const> elementNames,
                 std::span<flatbuffers::Offset<lyt::ResourceReference>> outWritten);

/// writeImages over a reader's table of images, each entry naming its child element in `xmlElement`;
/// the references in the table's order.
template <class Image, size_t N>
std::array<flatbuffers::Offset<lyt::ResourceReference>, N>
writeImages(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder,
            const Image (&images)[N]) {
    std::array<const char*, N> names;
    for (size_t i = 0; i < N; ++i) {
        names[i] = images[i].xmlElement;
    }
    std::array<flatbuffers::Offset<lyt::ResourceReference>, N> written;
    writeImages(element, builder, names, written);
    return written;
}

/// The colour of a child element with "A", "R", "G", "B" (each atoi's reading cut to its low 8 bits); a
/// missing component keeps the one of fallback, and "A" is read only when withAlpha.
lyt::ColorBytes colorOf(const tinyxml2::XMLElement* element, lyt::ColorBytes fallback, bool withAlpha);

} // namespace mosaic::xml
