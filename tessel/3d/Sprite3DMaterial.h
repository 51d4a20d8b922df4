// The engine's built-in 3D materials: one prototype of each kind over the built-in 3D programs, handed
// out as clones so that every mesh can change its own render state.
#pragma once

#include <cstdint>

#include "renderer/Material.h"

namespace tessel {

class Sprite3DMaterial : public Material {
public:
    /// Kinds of built-in material. Value 2 and values above 4 have no prototype.
    enum class MaterialType : int32_t {
        Unlit = 0,            // textured, no lighting
        UnlitNoTexture = 1,   // plain colour
        Diffuse = 3,          // textured, diffuse lighting (needs normals)
        DiffuseNoTexture = 4, // diffuse lighting, no texture
    };

    /// An autoreleased clone of the prototype for the kind, making the prototypes first when the textured
    /// diffuse one is missing. The untextured kinds have no skinned variant: `skinned` is ignored for
    /// them. Null for a kind without a prototype or when the prototype's program could not be set up.
    /// Needs a current GL context (the program cache). Main thread.
    static Sprite3DMaterial* createBuiltInMaterial(MaterialType kind, bool skinned);

    /// Releases the prototypes held, then makes all six again from the program cache. A prototype whose
    /// program is missing or cannot be set up is logged and its slot left empty. Main thread.
    static void createBuiltInMaterial();

    /// Releases every prototype and empties its slot. Main thread.
    static void releaseBuiltInMaterial();

    /// A new autoreleased material equal to this one: render state (name included), a clone of every
    /// technique, the same current technique by name, and the kind.
    Sprite3DMaterial* clone() const override;

    MaterialType getMaterialType() const { return _materialType; }

protected:
    Sprite3DMaterial() = default;

    MaterialType _materialType = MaterialType::Unlit;
};

} // namespace tessel
