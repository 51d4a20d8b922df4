#include "nimbus/script/NBMaterialKeywordTable.h"

namespace tessel {

namespace {

// In position order: the enumeration and this list must stay aligned row for row.
constexpr std::string_view kMaterialWords[] = {
    "technique",   "pass",        "lighting",    "ambient",      "diffuse",  "specular",         "emissive",
    "scene_blend", "depth_check", "depth_write", "texture_unit", "texture",  "tex_address_mode", "on",
    "off",         "add",         "alpha_blend", "colour_blend", "modulate", "replace",          "src_colour",
    "one",         "zero",        "dest_colour", "repeat",       "clamp",    "mirror",
};

} // namespace

constinit const NBKeywordTable<NBMaterialKeyword, static_cast<size_t>(NBMaterialKeyword::Count)>
    NBMaterialKeywordTable(kMaterialWords);

} // namespace tessel
