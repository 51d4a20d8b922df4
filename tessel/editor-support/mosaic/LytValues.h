// The binary layout's small values as the engine's: shared by the readers, each of which would
// otherwise spell the same conversion.
#pragma once

#include <string>

#include "base/Types.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace mosaic {

/// A table's text, empty where the layout leaves it out.
inline std::string textOf(const flatbuffers::String* text) {
    return text ? text->str() : std::string();
}

inline tessel::ColorRGBA rgbaOf(const lyt::ColorBytes& color) {
    return tessel::ColorRGBA(color.r(), color.g(), color.b(), color.a());
}

} // namespace mosaic
