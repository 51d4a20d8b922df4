// What the XML writers of the 3D readers share beyond the 2D readers' helpers: vectors, light-flag
// texts, the sky-box switch and the six sky-box faces.
#pragma once

#include <array>

#include <flatbuffers/flatbuffers.h>

#include "editor-support/mosaic/lyt_generated.h"

namespace tinyxml2 {
class XMLElement;
}

namespace mosaic::xml {

/// The six sky-box faces' child elements, in the tables' order (the cube's +X, -X, +Y, -Y, +Z, -Z).
inline constexpr const char* kSkyBoxFaceElements[6] = {"LeftImage", "RightImage",   "UpImage",
                                                       "DownImage", "ForwardImage", "BackImage"};

/// "X", "Y" and "Z" of the element; each missing or malformed one is `fallback`.
lyt::Vec3 vec3Of(const tinyxml2::XMLElement* element, float fallback);

/// "LIGHT0" to "LIGHT12" as 1 shifted left by the number; any other text (or none) gives `current`.
int lightFlagOf(const char* text, int current);

/// "SkyBoxEnabled" is "True" and "SkyBoxValid" is missing or "True".
bool skyBoxEnabledOf(const tinyxml2::XMLElement* element);

/// The six face references of the element's face children, empty paths for missing ones.
std::array<flatbuffers::Offset<lyt::ResourceReference>, 6>
writeSkyBoxFaces(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder);

} // namespace mosaic::xml
