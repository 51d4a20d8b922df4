// The scene-graph node that shows a 3D model: it loads a model file (or takes its cached record) into
// vertex data, meshes, a skeleton, child sprites and attachment nodes, picks built-in materials by the
// scene's lighting, and queues its meshes each frame when its world box meets the visiting camera.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "2d/Node.h"
#include "base/RefVector.h"
#include "base/Types.h"
#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "renderer/BlendProtocol.h"

namespace tessel {

class AttachNode;
class GLProgram;
class GLProgramState;
class Mesh;
class MeshDatas;
class MeshIndexData;
class MeshVertexData;
class ModelData;
class NodeData;
class NodeDatas;
class Skeleton3D;
class Sprite3DData;
struct MaterialDatas;

class Sprite3D : public Node, public BlendProtocol {
public:
    /// An empty autoreleased sprite; null when allocation fails.
    static Sprite3D* create();
    /// An autoreleased sprite of the model file (".obj", ".t3b", ".t3t", the extension in any case), its
    /// content size the size of its bounding box; null when the file cannot be loaded (logged by the
    /// reader). A path seen before is built from the cache without reading the file. Main thread, with a
    /// current GL context.
    static Sprite3D* create(const std::string& modelPath);

    /// Releases the meshes, the vertex data and the skeleton and removes the attachment nodes.
    ~Sprite3D() override;

    /// (Re)loads the sprite from a model file, replacing its meshes, vertex data, skeleton and attachment
    /// nodes (child sprites and plain nodes of an earlier load stay children). The model is cached under
    /// the path string exactly as given. False when the extension is unsupported or a reader step fails;
    /// the sprite is then left without meshes, vertex data, skeleton or attachments.
    bool initWithFile(const std::string& modelPath);

    /// The texture of that path on every mesh (the dummy texture when it cannot be loaded).
    void setTexture(const std::string& texturePath);

    /// The node following the bone of that name, made and added as a child on the first request; null
    /// without a skeleton or when the skeleton has no such bone.
    AttachNode* getAttachNode(const std::string& boneName);
    /// Removes every attachment node from the children, with cleanup.
    void removeAllAttachNode();

    /// The world-space box of the visible meshes; recomputed only when the node-to-world matrix changed
    /// or a mesh's visibility changed. Empty without visible meshes.
    const AABB& getAABB() const;
    /// The x-y rectangle of getAABB.
    Rect getBoundingBox() const override;

    /// Face culling on or off in every mesh's material.
    void setCullFaceEnabled(bool enabled);
    /// The culled face (GL_FRONT, GL_BACK) in every mesh's material.
    void setCullFace(GLenum face);

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blend; }

    /// The node's own program state, then the same state on every mesh. The built-in materials come back
    /// when the scene's lighting for this sprite changes.
    void setGLProgramState(GLProgramState* state) override;
    /// A new program state of the program, through setGLProgramState; nothing when one cannot be made.
    void setGLProgram(GLProgram* program);

    /// The first part with that id over the vertex data, in load order; null when none has it.
    MeshIndexData* getMeshIndexData(const std::string& id) const;

    size_t getMeshCount() const { return _meshes.size(); }
    /// The mesh at the index, or null past the end.
    Mesh* getMeshByIndex(size_t index) const;
    /// The first mesh of that name (its model node's id), or null.
    Mesh* getMeshByName(const std::string& name) const;
    /// The first mesh, or null.
    Mesh* getMesh() const { return getMeshByIndex(0); }
    size_t getMeshVertexDataCount() const { return _meshVertexDatas.size(); }
    /// The vertex data at the index (shared with child sprites and later sprites of the path), or null.
    MeshVertexData* getMeshVertexDataByIndex(size_t index) const;

    /// The lights (by flag) this sprite takes part in; all bits by default.
    void setLightMask(uint32_t mask) { _lightMask = mask; }
    uint32_t getLightMask() const { return _lightMask; }
    /// The bones of the model; every loaded sprite has one, without bones for an unskinned model. Null
    /// before a load.
    Skeleton3D* getSkeleton() const { return _skeleton; }

    /// The box is recomputed on the next getAABB. Each mesh calls it when its visibility changes.
    void markAABBDirty() { _aabbDirty = true; }

    /// Visits as a node does, with drawing as 3D added to the flags of this sprite and its children.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    /// Queues the meshes unless the box is outside the visiting camera's frustum; swaps the built-in
    /// materials first when the scene's lighting for this sprite changed.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Sprite3D();

    /// Empties the meshes, vertex data, skeleton and attachment nodes.
    void releaseModel();
    /// The model records of a file by its extension; false (logged) for another extension or a failed read.
    bool loadFromFile(const std::string& modelPath, NodeDatas* nodeDatas, MeshDatas* meshDatas,
                      MaterialDatas* materialDatas);
    /// The sprite built from the cached record of the path; false when the path is not cached.
    bool loadFromCache(const std::string& modelPath);
    /// Vertex data, skeleton, nodes, attachment sprites and materials from the records. With the cache
    /// record the records belong to, the skins share its inverse bind poses; without, each copies its own.
    void initFrom(const NodeDatas& nodeDatas, const MeshDatas& meshDatas, const MaterialDatas& materialDatas,
                  Sprite3DData* record = nullptr);
    /// The meshes, child sprites and plain nodes of the node trees, and the sprites under the bones.
    void createNodes(const NodeDatas& nodeDatas, const MaterialDatas& materialDatas, Sprite3DData* record);
    /// The meshes, child sprites or plain node of one model node, then its children in order.
    void createNode(const NodeData& node, Node* parent, const MaterialDatas& materialDatas, bool single,
                    Sprite3DData* record);
    /// A child sprite drawing the part; null when the part's mesh part is unknown.
    Sprite3D* createSprite3DNode(const NodeData& node, const ModelData& part,
                                 const MaterialDatas& materialDatas);
    /// The sprites of the parts of a skeleton node and its descendants, each under its bone's attachment
    /// node.
    void createAttachSprite3DNode(const NodeData& node, const MaterialDatas& materialDatas);
    /// Built-in materials for every mesh by its vertex data's attributes and the lighting.
    void genMaterial(bool usingLight);
    /// Appends the mesh (retained) and makes its visibility changes mark the box dirty.
    void addMesh(Mesh* mesh);

    // What every draw reads comes first, one run of bytes that the parent's visit asks the cache for
    // ahead of the draw (the node's draw fields).
    Skeleton3D* _skeleton = nullptr;
    RefVector<Mesh*> _meshes;
    mutable AABB _aabb;
    mutable Mat4 _cachedNodeToWorld;
    mutable bool _aabbDirty = true;
    bool _shaderUsingLight = false;
    uint32_t _lightMask = 0xffffffffu;
    RefVector<MeshVertexData*> _meshVertexDatas;
    // Retained: each is also a child of this sprite, but a caller may take it off.
    std::unordered_map<std::string, AttachNode*> _attachments;
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

} // namespace tessel
