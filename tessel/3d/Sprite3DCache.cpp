/*
 * Keeps one record for each model path in a hash map and lends out raw pointers to it. A lookup
 * creates nothing, adding never replaces a record, and clearing destroys them all, so a borrowed
 * pointer is good only until the next clear.
 */
#include "3d/Sprite3DCache.h"

#include "3d/MeshVertexData.h"
#include "base/Macros.h"
#include "renderer/GLProgramState.h"

namespace tessel {

Sprite3DData::~Sprite3DData() {
    for (GLProgramState* state : glProgramStates) {
        TS_SAFE_RELEASE(state);
    }
}

const MeshSkin::InverseBindPoses& Sprite3DData::getInverseBindPoses(const ModelData& part) {
    // Keyed by the part's address, so the part must stay where it is while this record is in use.
    MeshSkin::InverseBindPoses& block = _inverseBindPoses[&part];
    if (block == nullptr) {
        block = std::make_shared<const std::vector<Mat4>>(part.inverseBindPoses);
    }
    return block;
}

Sprite3DCache* Sprite3DCache::getInstance() {
    // Never destroyed: its GPU objects must not be released after the GL context is gone at exit.
    static auto* s_instance = new Sprite3DCache();
    return s_instance;
}

Sprite3DCache::Sprite3DCache() {
    _spriteDatas.max_load_factor(1.0f);
}

Sprite3DData* Sprite3DCache::getSpriteData(const std::string& modelPath) const {
    const auto found = _spriteDatas.find(modelPath);
    return found != _spriteDatas.end() ? found->second.get() : nullptr;
}

bool Sprite3DCache::addSprite3DData(const std::string& modelPath, std::unique_ptr<Sprite3DData>&& data) {
    // Tested before the emplace, which could consume the pointer even when the path is taken.
    if (data == nullptr || _spriteDatas.count(modelPath) != 0) {
        return false;
    }
    _spriteDatas.emplace(modelPath, std::move(data));
    return true;
}

void Sprite3DCache::removeAllSprite3DData() {
    _spriteDatas.clear();
}

} // namespace tessel
