// What was loaded for each model path, so that later sprites of the path are built without reading the
// file: the GPU vertex data, the program states of the first sprite's meshes, the node and material
// records, and the inverse bind poses the skins of every sprite of the path share.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "3d/MaterialData.h"
#include "3d/MeshSkin.h"
#include "3d/NodeData.h"
#include "base/RefVector.h"

namespace tessel {

class GLProgramState;
class MeshVertexData;

/// One cached model. Owns its records; holds a reference on each vertex data and program state.
class Sprite3DData {
public:
    Sprite3DData() = default;
    Sprite3DData(const Sprite3DData&) = delete;
    Sprite3DData& operator=(const Sprite3DData&) = delete;
    /// Releases the vertex data and program states.
    ~Sprite3DData();

    /// The block of the part's inverse bind poses (a part of nodeDatas), made from its record on the first
    /// request and the same block afterwards. Skins hold their own share: a sprite keeps drawing after
    /// the record is gone.
    const MeshSkin::InverseBindPoses& getInverseBindPoses(const ModelData& part);

    RefVector<MeshVertexData*> meshVertexDatas;
    /// One a mesh of the first sprite of the path, in mesh order; null where that mesh had no material.
    std::vector<GLProgramState*> glProgramStates;
    NodeDatas nodeDatas;
    MaterialDatas materialDatas;

private:
    std::unordered_map<const ModelData*, MeshSkin::InverseBindPoses> _inverseBindPoses;
};

class Sprite3DCache {
public:
    /// The process-wide cache, made on first use. Main thread.
    static Sprite3DCache* getInstance();

    /// The record cached under the path string exactly as given, or null.
    Sprite3DData* getSpriteData(const std::string& modelPath) const;
    /// Takes the record (moved from `data`) under the path and returns true; false, storing nothing and
    /// leaving `data` with the caller, when the path is already cached or the record is null.
    bool addSprite3DData(const std::string& modelPath, std::unique_ptr<Sprite3DData>&& data);

    /// Drops every record and its GPU objects: for a GL context that goes away, and for tests. Sprites
    /// built earlier keep the vertex data they hold.
    void removeAllSprite3DData();

    size_t getSpriteDataCount() const { return _spriteDatas.size(); }

private:
    Sprite3DCache();

    std::unordered_map<std::string, std::unique_ptr<Sprite3DData>> _spriteDatas;
};

} // namespace tessel
