// The keywords of the material-script language, by position: its object class words, its property names
// and its value words. The material translators compare with these only, never with the particle keywords.
#pragma once

#include <cstddef>
#include <cstdint>

#include "nimbus/script/NBKeywordTable.h"

namespace tessel {

enum class NBMaterialKeyword : uint8_t {
    Technique = 0,
    Pass,
    Lighting,
    Ambient,
    Diffuse,
    Specular,
    Emissive,
    SceneBlend,
    DepthCheck,
    DepthWrite,
    TextureUnit = 10,
    Texture,
    TexAddressMode,
    On,
    Off,
    Add,
    AlphaBlend,
    ColourBlend,
    Modulate,
    Replace,
    SrcColour = 20,
    One,
    Zero,
    DestColour,
    Repeat,
    Clamp,
    Mirror,
    Count
};

/// Every material keyword at its position; exact and case-sensitive.
extern const NBKeywordTable<NBMaterialKeyword, static_cast<size_t>(NBMaterialKeyword::Count)>
    NBMaterialKeywordTable;

} // namespace tessel
