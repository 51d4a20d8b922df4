/*
 * Builds a scene node from a model file and draws its meshes. Loading asks the sprite cache first;
 * on a miss it reads the file, uploads the vertices, turns the node records into meshes, child
 * sprites and attachment nodes, and caches the result for later sprites of the same path. Vertex
 * datas come first, then the skeleton, then the nodes, because each step looks things up in the
 * earlier ones. Drawing refreshes the bones, culls by a cached world box, changes materials when
 * lighting starts or stops, and then draws each mesh.
 */
#include "3d/Sprite3D.h"

#include <memory>
#include <new>

#include "2d/BaseLight.h"
#include "2d/Camera.h"
#include "2d/Scene.h"
#include "3d/AttachNode.h"
#include "3d/Bundle3D.h"
#include "3d/Mesh.h"
#include "3d/MeshIndexData.h"
#include "3d/MeshSkin.h"
#include "3d/MeshVertexData.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace tessel {
namespace {

const TextureData* firstTexture(const MaterialData& material, TextureUsage usage) {
    for (const TextureData& texture : material.textures) {
        if (texture.usage == usage) {
            return &texture;
        }
    }
    return nullptr;
}

// Layouts that store no wrap mode leave 0, which GL refuses; the engine's own default stands in.
GLuint wrapMode(uint32_t stored) {
    return stored != 0 ? GLuint(stored) : GLuint(GL_CLAMP_TO_EDGE);
}

// A part names its material by id; a model whose parts name none (older layouts) draws every part with
// the first material's diffuse texture.
void applyMeshTexture(Mesh* mesh, const ModelData& part, const MaterialDatas& materialDatas) {
    // Also taken when there are no materials at all, so that front() below never meets an empty
    // list. An id that matches no material leaves the mesh's texture as it is.
    if (!part.materialId.empty() || materialDatas.materials.empty()) {
        const MaterialData* material = materialDatas.getMaterialData(part.materialId);
        if (material == nullptr) {
            return;
        }
        const TextureData* diffuse = firstTexture(*material, TextureUsage::Diffuse);
        if (diffuse == nullptr) {
            return;
        }
        mesh->setTexture(diffuse->filename);
        // The wrap modes are set on the texture, not on the mesh, so the file has to be set first,
        // and whatever else draws with the same texture object sees them too.
        if (Texture2D* texture = mesh->getTexture()) {
            texture->setTexParameters(
                {GL_LINEAR, GL_LINEAR, wrapMode(diffuse->wrapU), wrapMode(diffuse->wrapV)});
        }
        // The transparency texture serves only as a sign here: its presence makes the mesh
        // transparent, while its file is not loaded.
        if (firstTexture(*material, TextureUsage::Transparency) != nullptr) {
            mesh->setTransparent(true);
        }
        return;
    }
    if (const TextureData* diffuse = firstTexture(materialDatas.materials.front(), TextureUsage::Diffuse)) {
        mesh->setTexture(diffuse->filename);
    }
}

void applyNodeTransform(Node* target, const Mat4& transform) {
    Vec3 scale(1.0f, 1.0f, 1.0f);
    Quaternion rotation;
    Vec3 translation;
    transform.decompose(&scale, &rotation, &translation);
    target->setPosition3D(translation);
    target->setRotationQuat(rotation);
    target->setScaleX(scale.x);
    target->setScaleY(scale.y);
    target->setScaleZ(scale.z);
}

bool sameMatrix(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 16; ++i) {
        if (a.m[i] != b.m[i]) {
            return false;
        }
    }
    return true;
}

Sprite3DMaterial::MaterialType builtInKind(bool lit, bool textured) {
    using Kind = Sprite3DMaterial::MaterialType;
    if (lit) {
        return textured ? Kind::Diffuse : Kind::DiffuseNoTexture;
    }
    return textured ? Kind::Unlit : Kind::UnlitNoTexture;
}

} // namespace

Sprite3D* Sprite3D::create() {
    auto* sprite = new (std::nothrow) Sprite3D();
    if (sprite == nullptr) {
        return nullptr;
    }
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite3D* Sprite3D::create(const std::string& modelPath) {
    auto* sprite = new (std::nothrow) Sprite3D();
    if (sprite == nullptr) {
        return nullptr;
    }
    if (!sprite->initWithFile(modelPath)) {
        delete sprite;
        return nullptr;
    }
    // Needed for a model found in the cache: initWithFile returns there before it reaches its own
    // size assignment.
    sprite->_contentSize = sprite->getBoundingBox().size;
    sprite->autorelease();
    return sprite;
}

// Measures the run of members from _skeleton up to and including _lightMask as a byte offset and a
// length. _skeleton must therefore be declared before _lightMask, and both numbers must fit 16
// bits; the reverse order would make the length negative and wrap it.
Sprite3D::Sprite3D() {
    const auto* self = reinterpret_cast<const char*>(this);
    const auto* first = reinterpret_cast<const char*>(&_skeleton);
    const auto* end = reinterpret_cast<const char*>(&_lightMask + 1);
    _drawFieldsOffset = uint16_t(first - self);
    _drawFieldsBytes = uint16_t(end - first);
}

Sprite3D::~Sprite3D() {
    releaseModel();
}

void Sprite3D::releaseModel() {
    // A mesh may outlive this sprite (another holder retained it): it must not call back into it.
    for (Mesh* mesh : _meshes) {
        mesh->setVisibleChangedCallback(nullptr);
    }
    _meshes.clear();
    _meshVertexDatas.clear();
    // The attachment nodes point at bones of the skeleton: they go first.
    removeAllAttachNode();
    TS_SAFE_RELEASE(_skeleton);
    _skeleton = nullptr;
    _aabbDirty = true;
}

bool Sprite3D::initWithFile(const std::string& modelPath) {
    releaseModel();
    if (loadFromCache(modelPath)) {
        return true;
    }

    // The record keeps the node and material records, from which loadFromCache rebuilds later
    // sprites. The mesh records are a local outside it and go on return, since the cache shares
    // the vertex datas made from them instead.
    auto record = std::make_unique<Sprite3DData>();
    MeshDatas meshDatas;
    if (!loadFromFile(modelPath, &record->nodeDatas, &meshDatas, &record->materialDatas)) {
        return false;
    }
    initFrom(record->nodeDatas, meshDatas, record->materialDatas, record.get());

    record->meshVertexDatas = _meshVertexDatas;
    for (Mesh* mesh : _meshes) {
        GLProgramState* state = mesh->getGLProgramState();
        TS_SAFE_RETAIN(state);
        // A null state is stored too, so that entry i remains the state of mesh i when
        // loadFromCache pairs them by index.
        record->glProgramStates.push_back(state);
    }
    Sprite3DCache::getInstance()->addSprite3DData(modelPath, std::move(record));

    // A plain assignment: the sprite's own box sets its size, nothing else is to be notified.
    _contentSize = getBoundingBox().size;
    return true;
}

bool Sprite3D::loadFromFile(const std::string& modelPath, NodeDatas* nodeDatas, MeshDatas* meshDatas,
                            MaterialDatas* materialDatas) {
    FileUtils* files = FileUtils::getInstance();
    const std::string extension = files->getFileExtension(modelPath);
    const bool isBundle = extension == ".t3b" || extension == ".t3t";
    TS_FAIL_IF(extension != ".obj" && !isBundle, false,
               "sprite3d: '%s' is not a model file (.obj, .t3b or .t3t)", modelPath.c_str());
    const std::string fullPath = files->fullPathForFilename(modelPath);
    TS_FAIL_IF(fullPath.empty(), false, "sprite3d: model file '%s' not found", modelPath.c_str());

    if (!isBundle) {
        return Bundle3D::loadObj(meshDatas, materialDatas, nodeDatas, fullPath, nullptr);
    }
    Bundle3D* bundle = Bundle3D::createBundle();
    if (bundle == nullptr) {
        return false;
    }
    // The chain stops at the first step that fails, so the outputs may be partly filled when this
    // is false. The result is held in a variable because the bundle has to be destroyed on either
    // outcome.
    const bool loaded = bundle->load(fullPath) && bundle->loadMeshDatas(meshDatas) &&
                        bundle->loadMaterials(materialDatas) && bundle->loadNodes(nodeDatas);
    Bundle3D::destroyBundle(bundle);
    return loaded;
}

bool Sprite3D::loadFromCache(const std::string& modelPath) {
    Sprite3DData* data = Sprite3DCache::getInstance()->getSpriteData(modelPath);
    if (data == nullptr) {
        return false;
    }
    // Shares the first sprite's vertex datas, so the vertices are not uploaded again; they must be
    // here before createNodes looks up mesh parts among them.
    _meshVertexDatas.pushBack(data->meshVertexDatas);
    _skeleton = Skeleton3D::create(data->nodeDatas.skeletonRoots);
    TS_SAFE_RETAIN(_skeleton);
    createNodes(data->nodeDatas, data->materialDatas, data);

    // The meshes come out in the order the first sprite made them; each takes its own copy of the state.
    for (size_t i = 0; i < _meshes.size() && i < data->glProgramStates.size(); ++i) {
        if (data->glProgramStates[i] == nullptr) {
            continue;
        }
        // Only this sprite's own meshes need this: child sprites made by createNodes already got
        // their materials from genMaterial inside createSprite3DNode.
        if (GLProgramState* state = data->glProgramStates[i]->clone()) {
            _meshes.at(i)->setGLProgramState(state);
        }
    }
    return true;
}

void Sprite3D::initFrom(const NodeDatas& nodeDatas, const MeshDatas& meshDatas,
                        const MaterialDatas& materialDatas, Sprite3DData* record) {
    for (const MeshData* meshData : meshDatas.meshDatas) {
        // A record the GPU side refuses (logged there) is left out; the others keep their order.
        if (meshData == nullptr) {
            continue;
        }
        if (MeshVertexData* vertexData = MeshVertexData::create(*meshData)) {
            _meshVertexDatas.pushBack(vertexData);
        }
    }
    _skeleton = Skeleton3D::create(nodeDatas.skeletonRoots);
    TS_SAFE_RETAIN(_skeleton);
    createNodes(nodeDatas, materialDatas, record);
    genMaterial(false);
}

void Sprite3D::createNodes(const NodeDatas& nodeDatas, const MaterialDatas& materialDatas,
                           Sprite3DData* record) {
    // Decides how an unskinned part is drawn. With one model node its parts become meshes of this
    // sprite; with two model nodes each unskinned part becomes a child sprite, which carries its
    // own node's transform.
    const bool single = nodeDatas.modelNodes.size() == 1;
    for (const NodeData* node : nodeDatas.modelNodes) {
        if (node != nullptr) {
            createNode(*node, this, materialDatas, single, record);
        }
    }
    for (const NodeData* node : nodeDatas.skeletonRoots) {
        if (node != nullptr) {
            createAttachSprite3DNode(*node, materialDatas);
        }
    }
}

void Sprite3D::addMesh(Mesh* mesh) {
    _meshes.pushBack(mesh);
    // Showing or hiding a mesh leaves the node's matrix as it was, so without this callback
    // getAABB would go on returning the old box.
    mesh->setVisibleChangedCallback([this] { markAABBDirty(); });
    _aabbDirty = true;
}

// Turns one node record and its subtree into meshes, child sprites or plain nodes. The node made
// here for the record, if any, is passed on as the parent of its children; `single` says whether
// the record has no siblings and is worked out anew for each level.
void Sprite3D::createNode(const NodeData& node, Node* parent, const MaterialDatas& materialDatas, bool single,
                          Sprite3DData* record) {
    Node* made = nullptr;
    for (const ModelData* part : node.modelParts) {
        if (part == nullptr) {
            continue;
        }
        // A skinned part stays a mesh of this sprite even among several nodes, because its skin is
        // made from this sprite's _skeleton, and createSprite3DNode gives its sprite none.
        if (part->boneNames.empty() && !single) {
            Sprite3D* child = createSprite3DNode(node, *part, materialDatas);
            if (child != nullptr && parent != nullptr) {
                parent->addChild(child);
            }
            made = child;
            continue;
        }
        if (single && parent != nullptr) {
            parent->setName(node.id);
        }
        MeshIndexData* indexData = getMeshIndexData(part->meshPartId);
        if (indexData == nullptr) {
            log("sprite3d: node '%s' draws the mesh part '%s', which no mesh has; the part is skipped",
                node.id.c_str(), part->meshPartId.c_str());
            continue;
        }
        Mesh* mesh = Mesh::create(node.id, indexData, nullptr);
        if (mesh == nullptr) {
            continue;
        }
        if (_skeleton != nullptr && !part->boneNames.empty()) {
            // Skinned vertices without their palette would collapse: a part whose skin cannot be made
            // (logged by the skin or the mesh) is left out.
            MeshSkin* skin =
                record != nullptr
                    ? MeshSkin::create(_skeleton, part->boneNames, record->getInverseBindPoses(*part))
                    : MeshSkin::create(_skeleton, part->boneNames, part->inverseBindPoses);
            if (skin == nullptr || !mesh->setSkin(skin)) {
                continue;
            }
        }
        addMesh(mesh);
        applyMeshTexture(mesh, *part, materialDatas);
        applyNodeTransform(this, node.transform);
    }

    // A record without parts still matters for its transform, which its descendants inherit, so it
    // becomes a plain node.
    if (node.modelParts.empty()) {
        if (Node* plain = Node::create()) {
            plain->setName(node.id);
            applyNodeTransform(plain, node.transform);
            if (parent != nullptr) {
                parent->addChild(plain);
            }
            made = plain;
        }
    }

    const bool singleChild = node.children.size() == 1;
    for (const NodeData* child : node.children) {
        if (child != nullptr) {
            createNode(*child, made, materialDatas, singleChild, record);
        }
    }
}

// Makes a sprite with this one part as its only mesh, for the caller to add to the scene. Until
// then the autorelease pool answers for it, which also covers the early return when the mesh
// cannot be made.
Sprite3D* Sprite3D::createSprite3DNode(const NodeData& node, const ModelData& part,
                                       const MaterialDatas& materialDatas) {
    MeshIndexData* indexData = getMeshIndexData(part.meshPartId);
    TS_FAIL_IF(indexData == nullptr, nullptr,
               "sprite3d: node '%s' draws the mesh part '%s', which no mesh has; the part is skipped",
               node.id.c_str(), part.meshPartId.c_str());
    auto* sprite = new (std::nothrow) Sprite3D();
    if (sprite == nullptr) {
        return nullptr;
    }
    sprite->autorelease();
    sprite->setName(node.id);
    Mesh* mesh = Mesh::create(node.id, indexData, nullptr);
    if (mesh == nullptr) {
        return nullptr;
    }
    applyMeshTexture(mesh, part, materialDatas);
    applyNodeTransform(sprite, node.transform);
    // genMaterial below makes materials only for the vertex datas in this list and then looks up
    // each mesh's own; without this entry the mesh would be passed over and get none.
    sprite->_meshVertexDatas.pushBack(indexData->getMeshVertexData());
    // The child's own box follows its mesh's visibility, as this sprite's does.
    sprite->addMesh(mesh);
    sprite->genMaterial(false);
    return sprite;
}

// Hangs the drawable parts of skeleton records on their bones. The recursion passes no parent,
// because each record finds its bone by its own id; a record without parts asks for no attachment
// node.
void Sprite3D::createAttachSprite3DNode(const NodeData& node, const MaterialDatas& materialDatas) {
    for (const ModelData* part : node.modelParts) {
        if (part == nullptr) {
            continue;
        }
        if (AttachNode* attach = getAttachNode(node.id)) {
            if (Sprite3D* sprite = createSprite3DNode(node, *part, materialDatas)) {
                attach->addChild(sprite);
            }
        }
    }
    for (const NodeData* child : node.children) {
        if (child != nullptr) {
            createAttachSprite3DNode(*child, materialDatas);
        }
    }
}

void Sprite3D::genMaterial(bool usingLight) {
    _shaderUsingLight = usingLight;

    std::unordered_map<const MeshVertexData*, Sprite3DMaterial*> materials;
    for (MeshVertexData* vertexData : _meshVertexDatas) {
        const bool textured = vertexData->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        const bool skinned = vertexData->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_BLEND_INDEX) &&
                             vertexData->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_BLEND_WEIGHT);
        // Lighting needs normals, so a mesh without them keeps an unlit material even when a light
        // reaches the sprite.
        const bool lit = usingLight && vertexData->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_NORMAL);
        // Autoreleased: the pool keeps each alive until the meshes below hold it.
        materials[vertexData] = Sprite3DMaterial::createBuiltInMaterial(builtInKind(lit, textured), skinned);
    }

    for (Mesh* mesh : _meshes) {
        const MeshIndexData* indexData = mesh->getMeshIndexData();
        if (indexData == nullptr) {
            continue;
        }
        const auto found = materials.find(indexData->getMeshVertexData());
        if (found == materials.end() || found->second == nullptr) {
            continue;
        }
        // The first mesh of a vertex data takes the material itself, later ones a clone: meshes never
        // share a mutable state block.
        Sprite3DMaterial* prototype = found->second;
        // A count of 1 means that no mesh holds the prototype yet. With three meshes on one vertex
        // data, the first finds 1 and takes it, setMaterial raises the count, and the other two
        // find more than 1 and clone.
        Material* material = prototype->getReferenceCount() == 1 ? prototype : prototype->clone();
        if (material == nullptr) {
            continue;
        }
        // Each mesh's own culling and other render states survive the change. Taken over by the material
        // this mesh gets, not by the shared one, whose first owner keeps its own block.
        if (mesh->getMaterial() != nullptr) {
            material->setStateBlock(mesh->getMaterial()->getStateBlock());
        }
        mesh->setMaterial(material);
    }
}

AttachNode* Sprite3D::getAttachNode(const std::string& boneName) {
    const auto found = _attachments.find(boneName);
    if (found != _attachments.end()) {
        // Held here too, so a node someone took off the sprite is still valid, and goes back on.
        if (found->second->getParent() != this) {
            found->second->removeFromParentAndCleanup(false);
            addChild(found->second);
        }
        return found->second;
    }
    if (_skeleton == nullptr) {
        return nullptr;
    }
    Bone3D* bone = _skeleton->getBoneByName(boneName);
    if (bone == nullptr) {
        return nullptr;
    }
    AttachNode* attach = AttachNode::create(bone);
    if (attach == nullptr) {
        return nullptr;
    }
    addChild(attach);
    // This is the map's own hold, given back in removeAllAttachNode. With the child list as the
    // only holder, a node taken off the sprite could die and leave a dangling pointer in the map.
    attach->retain();
    _attachments.emplace(boneName, attach);
    return attach;
}

void Sprite3D::removeAllAttachNode() {
    for (const auto& entry : _attachments) {
        // The child list lets go first; the map's hold keeps the pointer valid until the release
        // that follows.
        removeChild(entry.second, true);
        entry.second->release();
    }
    _attachments.clear();
}

const AABB& Sprite3D::getAABB() const {
    const Mat4 nodeToWorld = getNodeToWorldTransform();
    // Two things can outdate the box: a change among the meshes, reported by the flag, and a new
    // world matrix. The matrix is compared exactly with the one the box was built under, so that a
    // move of this node or of an ancestor is noticed.
    if (!_aabbDirty && sameMatrix(nodeToWorld, _cachedNodeToWorld)) {
        return _aabb;
    }
    _aabb.reset();
    if (_meshes.empty()) {
        return _aabb;
    }
    for (Mesh* mesh : _meshes) {
        if (mesh->isVisible()) {
            // Mesh boxes are merged in the sprite's own space and carried to world space once,
            // after the loop. Hidden meshes add nothing.
            _aabb.merge(mesh->getAABB());
        }
    }
    // With every mesh hidden the box stays empty: an empty box has no corners to carry.
    if (!_aabb.isEmpty()) {
        _aabb.transform(nodeToWorld);
    }
    _cachedNodeToWorld = nodeToWorld;
    _aabbDirty = false;
    return _aabb;
}

Rect Sprite3D::getBoundingBox() const {
    const AABB& box = getAABB();
    // The depth is dropped: a box from (-1, 0, -2) to (3, 5, 2) gives a rectangle at (-1, 0), 4
    // wide and 5 high.
    return Rect(box.min.x, box.min.y, box.max.x - box.min.x, box.max.y - box.min.y);
}

void Sprite3D::setTexture(const std::string& texturePath) {
    TextureCache* cache = _director->getTextureCache();
    Texture2D* texture = cache != nullptr ? cache->addImage(texturePath) : nullptr;
    for (Mesh* mesh : _meshes) {
        mesh->setTexture(texture);
    }
}

void Sprite3D::setCullFaceEnabled(bool enabled) {
    for (Mesh* mesh : _meshes) {
        if (Material* material = mesh->getMaterial()) {
            // This changes the mesh's own state block, which genMaterial carries over to the next
            // material, so the choice outlasts a change of lighting.
            material->getStateBlock()->setCullFace(enabled);
        }
    }
}

void Sprite3D::setCullFace(GLenum face) {
    for (Mesh* mesh : _meshes) {
        if (Material* material = mesh->getMaterial()) {
            material->getStateBlock()->setCullFaceSide(face);
        }
    }
}

void Sprite3D::setBlendFunc(const BlendFunc& blendFunc) {
    // An unchanged value stops here, so a mesh that was given another blend on its own keeps it.
    if (blendFunc == _blend) {
        return;
    }
    _blend = blendFunc;
    for (Mesh* mesh : _meshes) {
        mesh->setBlendFunc(_blend);
    }
}

void Sprite3D::setGLProgramState(GLProgramState* state) {
    Node::setGLProgramState(state);
    for (Mesh* mesh : _meshes) {
        mesh->setGLProgramState(state);
    }
}

void Sprite3D::setGLProgram(GLProgram* program) {
    if (GLProgramState* state = GLProgramState::create(program)) {
        setGLProgramState(state);
    }
}

MeshIndexData* Sprite3D::getMeshIndexData(const std::string& id) const {
    for (MeshVertexData* vertexData : _meshVertexDatas) {
        // Part ids are looked up across the vertex datas in order, so when two meshes use the same
        // id the earlier one answers.
        if (MeshIndexData* indexData = vertexData->getMeshIndexDataById(id)) {
            return indexData;
        }
    }
    return nullptr;
}

Mesh* Sprite3D::getMeshByIndex(size_t index) const {
    return index < _meshes.size() ? _meshes.at(index) : nullptr;
}

Mesh* Sprite3D::getMeshByName(const std::string& name) const {
    for (Mesh* mesh : _meshes) {
        if (mesh->getName() == name) {
            return mesh;
        }
    }
    return nullptr;
}

MeshVertexData* Sprite3D::getMeshVertexDataByIndex(size_t index) const {
    return index < _meshVertexDatas.size() ? _meshVertexDatas.at(index) : nullptr;
}

void Sprite3D::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // The node's visit passes the flag on to this sprite's draw and to every child.
    Node::visit(renderer, parentTransform, parentFlags | RenderCommand::kFlagRender3D);
}

void Sprite3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Before culling: the attachment nodes' children are drawn on their own and follow the bones even
    // when this sprite's box is out of view or empty (every mesh hidden).
    if (_skeleton != nullptr) {
        // The palettes are written right after the walk: their lines arrive while it runs.
        for (const Mesh* mesh : _meshes) {
            if (const MeshSkin* skin = mesh->getSkin()) {
                skin->prefetchMatrixPalette();
            }
        }
        _skeleton->updateBoneMatrix();
    }
    Camera* camera = Camera::getVisitingCamera();
    // Without a visiting camera nothing is culled. A culled sprite also skips the light check, so
    // its materials catch up at the next draw that is in view.
    if (camera != nullptr && !camera->isVisibleInFrustum(getAABB())) {
        return;
    }
    const ColorRGB& color = getDisplayedColor();
    // Color and opacity are scaled from 0..255 to 0..1: 255 gives 1 and 51 gives 0.2.
    const Vec4 drawColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f,
                         getDisplayedOpacity() / 255.0f);

    if (Scene* scene = _director->getRunningScene()) {
        bool usingLight = false;
        for (const BaseLight* light : scene->getLights()) {
            // One enabled light that shares a bit with the mask is enough. A light flag of 4 meets
            // a mask of 6 (4 & 6 = 4) but not a mask of 3 (4 & 3 = 0).
            if (light->isEnabled() && (light->getLightFlag() & _lightMask) != 0) {
                usingLight = true;
                break;
            }
        }
        if (usingLight != _shaderUsingLight) {
            // Materials are rebuilt only when lighting starts or stops, not on each frame, and
            // before the loop below, so that the meshes draw with the new ones at once.
            genMaterial(usingLight);
        }
    }
    for (Mesh* mesh : _meshes) {
        mesh->draw(renderer, _globalZOrder, transform, flags, _lightMask, drawColor);
    }
}

} // namespace tessel
