/*
 * Keeps a static table of prototype materials, one slot for each built-in program, and answers
 * requests with clones of them. A request that finds the textured diffuse slot empty rebuilds the
 * whole table first, then picks a slot by kind and skinning. The table owns its prototypes, while
 * clones are autoreleased, so a caller that keeps one must retain it.
 */
#include "3d/Sprite3DMaterial.h"

#include <iterator>
#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Technique.h"

namespace tessel {
namespace {

// The prototype slots; each owns one reference.
enum Slot : int {
    kSkinnedUnlit,
    kSkinnedDiffuse,
    kDiffuse,
    kUnlit,
    kUnlitNoTexture,
    kDiffuseNoTexture,
    kSlotCount,
};

struct PrototypeRow {
    Slot slot;
    const char* programKey;
    Sprite3DMaterial::MaterialType kind;
};

// In the order the prototypes are made.
constexpr PrototypeRow kPrototypes[] = {
    {kSkinnedUnlit, GLProgram::kShaderName3DSkinPositionTexture, Sprite3DMaterial::MaterialType::Unlit},
    {kSkinnedDiffuse, GLProgram::kShaderName3DSkinPositionNormalTexture,
     Sprite3DMaterial::MaterialType::Diffuse},
    {kDiffuse, GLProgram::kShaderName3DPositionNormalTexture, Sprite3DMaterial::MaterialType::Diffuse},
    {kUnlit, GLProgram::kShaderName3DPositionTexture, Sprite3DMaterial::MaterialType::Unlit},
    {kUnlitNoTexture, GLProgram::kShaderName3DPosition, Sprite3DMaterial::MaterialType::UnlitNoTexture},
    {kDiffuseNoTexture, GLProgram::kShaderName3DPositionNormal,
     Sprite3DMaterial::MaterialType::DiffuseNoTexture},
};
// Compares counts only: a row that repeats a slot would still pass, and its prototype would
// overwrite the earlier pointer without releasing it.
static_assert(std::size(kPrototypes) == size_t(kSlotCount));

Sprite3DMaterial* s_prototypes[kSlotCount] = {};

} // namespace

void Sprite3DMaterial::createBuiltInMaterial() {
    // Emptying the slots first means a row that fails below leaves null, not a stale prototype,
    // and no old reference is lost when a slot is written.
    releaseBuiltInMaterial();
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const PrototypeRow& row : kPrototypes) {
        GLProgram* program = cache->getGLProgram(row.programKey);
        GLProgramState* state = GLProgramState::create(program);
        Sprite3DMaterial* material = new (std::nothrow) Sprite3DMaterial();
        if (material == nullptr) {
            continue;
        }
        // A prototype without a working program would hand out materials that draw nothing: keep the
        // slot empty so that callers see the failure and keep what they have.
        if (!material->initWithGLProgramState(state)) {
            log("3d material: built-in program '%s' is %s; its material is not available", row.programKey,
                program == nullptr ? "missing" : "unusable");
            material->release();
            continue;
        }
        material->_materialType = row.kind;
        // The reference from new passes to the slot, so there is no autorelease here, unlike in
        // clone.
        s_prototypes[row.slot] = material;
    }
}

void Sprite3DMaterial::releaseBuiltInMaterial() {
    for (Sprite3DMaterial*& prototype : s_prototypes) {
        TS_SAFE_RELEASE_NULL(prototype);
    }
}

Sprite3DMaterial* Sprite3DMaterial::createBuiltInMaterial(MaterialType kind, bool skinned) {
    // Only this slot is tested. Another slot left empty by a failed program is not retried while
    // this one is filled; while this one stays empty, each request remakes the table.
    if (s_prototypes[kDiffuse] == nullptr) {
        createBuiltInMaterial();
    }
    Sprite3DMaterial* prototype = nullptr;
    switch (kind) {
    case MaterialType::Unlit:
        // For example, Unlit takes slot 0 when skinned and slot 3 when not.
        prototype = s_prototypes[skinned ? kSkinnedUnlit : kUnlit];
        break;
    case MaterialType::UnlitNoTexture:
        prototype = s_prototypes[kUnlitNoTexture];
        break;
    case MaterialType::Diffuse:
        prototype = s_prototypes[skinned ? kSkinnedDiffuse : kDiffuse];
        break;
    case MaterialType::DiffuseNoTexture:
        prototype = s_prototypes[kDiffuseNoTexture];
        break;
    }
    // Null covers both an empty slot and a kind that matches no case, such as the value 2.
    return prototype != nullptr ? prototype->clone() : nullptr;
}

Sprite3DMaterial* Sprite3DMaterial::clone() const {
    Sprite3DMaterial* material = new (std::nothrow) Sprite3DMaterial();
    if (material == nullptr) {
        return nullptr;
    }
    RenderState::cloneInto(material);
    cloneTechniquesInto(material);
    // A new object starts as Unlit, so the kind is carried over here.
    material->_materialType = _materialType;
    material->autorelease();
    return material;
}

} // namespace tessel
