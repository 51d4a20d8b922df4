// The material records the model readers fill: each material's texture references, in file order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel {

/// What a texture of a material feeds; files name the values ("DIFFUSE" ...), any other name is Unknown.
enum class TextureUsage : int32_t {
    Unknown = 0,
    None = 1,
    Diffuse = 2,
    Emissive = 3,
    Ambient = 4,
    Specular = 5,
    Shininess = 6,
    Normal = 7,
    Bump = 8,
    Transparency = 9,
    Reflection = 10,
};

struct TextureData {
    /// Filled only by the newest binary material layout.
    std::string id;
    /// The model file's directory followed by the stored path; empty when the file stores none.
    std::string filename;
    TextureUsage usage = TextureUsage::Unknown;
    /// GL wrap modes (GL_REPEAT, GL_CLAMP_TO_EDGE), 0 where the layout stores none.
    uint32_t wrapU = 0;
    uint32_t wrapV = 0;
};

struct MaterialData {
    std::vector<TextureData> textures;
    /// Empty in the older layouts; the decimal material index for OBJ files.
    std::string id;
};

/// Materials by value; consumers look one up by exact id.
struct MaterialDatas {
    std::vector<MaterialData> materials;

    void reset() { materials.clear(); }
    /// The first material whose id equals `id`, or null.
    const MaterialData* getMaterialData(const std::string& id) const;
};

} // namespace tessel
