// Builds a ".lyt" file from a LayoutSpec with the engine's generated schema. Every scalar is stored, even
// one equal to the schema default, so the file never depends on a default agreeing with a reader.
#pragma once

#include <cstdint>
#include <vector>

#include "LayoutModel.h"

namespace bundletool {

/// The file's bytes.
std::vector<uint8_t> writeLayout(const LayoutSpec& spec);

} // namespace bundletool
