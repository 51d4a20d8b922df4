// Reads a model file into the 3D model records: ".t3b" binary bundles (Bundle3D.cpp), ".t3t" JSON
// bundles (Bundle3DJson.cpp) and OBJ files with their MTL materials (Bundle3DObj.cpp). One loaded file
// at a time; its sections may be asked for in any order and more than once.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "3d/AnimationClipData.h"
#include "3d/BundleReader.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "3d/SkinData.h"
#include "base/Data.h"
#include "math/AABB.h"
#include "platform/FileBuffer.h"

namespace tessel {

/// One entry of a binary bundle's reference table.
struct BundleReference {
    std::string id;
    uint32_t type = 0;
    /// From the start of the file.
    uint32_t offset = 0;
};

class Bundle3D {
public:
    /// Section types of the binary bundle.
    static constexpr uint32_t kNodesSection = 2;
    static constexpr uint32_t kAnimationsSection = 3;
    static constexpr uint32_t kMaterialsSection = 16;
    static constexpr uint32_t kMeshesSection = 34;
    static constexpr uint32_t kSkinSection = 36;
    /// Node trees nested deeper than this are refused: the readers and the records' resets recurse.
    static constexpr int kMaxNodeDepth = 256;

    /// A new bundle object, null when it cannot be allocated; free it with destroyBundle.
    static Bundle3D* createBundle();
    /// Deletes the bundle; null is ignored.
    static void destroyBundle(Bundle3D* bundle);

    Bundle3D();
    Bundle3D(const Bundle3D&) = delete;
    Bundle3D& operator=(const Bundle3D&) = delete;
    virtual ~Bundle3D();

    /// Frees the loaded bytes (binary bytes and reference table, or the JSON text and document); the
    /// directory, the loaded path and the version stay.
    virtual void clear();

    /// Loads a ".t3b" or ".t3t" file (extension compared lower-cased). The same path as the loaded one
    /// succeeds at once without reading the file again. False, with a log line, for an empty path,
    /// another extension or a file that cannot be read or parsed; the loaded path is then empty.
    virtual bool load(const std::string& path);

    /// The first skin (the id is not used); resets the record first. False, with a log line, when the
    /// file has no skin or it is broken.
    virtual bool loadSkinData(const std::string& id, SkinData* skinData);
    /// The clip of that name, or the first clip for an empty name; resets the record first.
    virtual bool loadAnimationData(const std::string& clipName, AnimationClipData* animationData);
    /// Every mesh; resets the list first. A failure leaves the list empty.
    virtual bool loadMeshDatas(MeshDatas* meshDatas);
    /// The node trees, appended to the lists given (hand it empty ones).
    virtual bool loadNodes(NodeDatas* nodeDatas);
    /// Every material; resets the list first.
    virtual bool loadMaterials(MaterialDatas* materialDatas);

    /// Reads an OBJ file and the MTL files it names (found under `materialBasePath`, or the OBJ's own
    /// folder when null) into the three record sets, each reset first: one mesh and one node per shape,
    /// one part per material used. False, with a log line, when the library reports an error, a shape
    /// has more vertices than 16-bit indices reach, or a texture path leaves the resource folders.
    static bool loadObj(MeshDatas* meshDatas, MaterialDatas* materialDatas, NodeDatas* nodeDatas,
                        const std::string& fullPath, const char* materialBasePath = nullptr);

    /// GL enum by name ("GL_FLOAT", "REPEAT", "CLAMP" ...), 0 for any other.
    static uint32_t parseGLEnum(const std::string& name);
    /// Vertex attribute location by name ("VERTEX_ATTRIB_POSITION" ...), -1 for any other.
    static int32_t parseVertexAttribName(const std::string& name);
    /// Texture usage by name ("DIFFUSE" ...), Unknown for any other.
    static TextureUsage parseTextureUsage(const std::string& name);
    /// The box of the vertices the list references, from the empty box (vertex i's position is its
    /// first three floats at float i * stride / 4); indices past the vertices are skipped.
    static AABB computePartBox(const MeshData& meshData, int32_t strideInBytes,
                               const std::vector<uint16_t>& indices);

    /// The path a model file names (a texture, an MTL file) behind the folder it is relative to; refused
    /// (with the reason) when absolute or climbing out of the resource folders.
    static bool resolveTexturePath(const std::string& directory, const std::string& storedPath,
                                   std::string* outFileName, std::string* outReason);

    const std::string& getLoadedPath() const { return _loadedPath; }
    const std::string& getVersion() const { return _version; }
    const std::string& getDirectory() const { return _directory; }
    bool isBinary() const { return _binary; }

protected:
    /// Whether the loaded version text is exactly one of these: layouts are chosen by text, never by
    /// number.
    bool versionIs(std::initializer_list<const char*> texts) const;
    struct JsonState;

    bool readBinaryFile(const std::string& path);
    bool readJsonFile(const std::string& path);
    /// Seeks the reader to the first reference of that type (and id, when not empty).
    bool findReference(uint32_t type, const std::string& id);

    bool loadBinaryMeshes(MeshDatas* meshDatas);
    bool loadBinaryMeshesLegacy(MeshDatas* meshDatas);
    bool loadBinaryMaterials(MaterialDatas* materialDatas);
    bool loadBinarySkin(SkinData* skinData);
    bool loadBinaryAnimation(const std::string& clipName, AnimationClipData* animationData);
    bool loadBinaryNodes(NodeDatas* nodeDatas);
    NodeData* readBinaryNode(bool singleNode, int depth, bool* outSkeleton);
    bool readBinaryClip(AnimationClipData* animationData, std::string* outClipName);
    /// Reads one binary mesh part's indices and checks them against the vertex count.
    bool readIndices(const char* section, uint64_t vertexCount, std::vector<uint16_t>* outIndices);

    bool loadJsonMeshes(MeshDatas* meshDatas);
    bool loadJsonMaterials(MaterialDatas* materialDatas);
    bool loadJsonSkin(SkinData* skinData);
    bool loadJsonAnimation(const std::string& clipName, AnimationClipData* animationData);
    bool loadJsonNodes(NodeDatas* nodeDatas);

    /// The nodes of the older layouts, built from the skin.
    bool loadNodesFromSkin(NodeDatas* nodeDatas);

    /// The version's layout rule: nodes that are skinned or alone at the top get the identity transform.
    bool usesIdentityForSkinnedNodes() const;
    /// The texture's file name: the stored path behind the model's folder. False, with a log line, for
    /// an absolute path or one that climbs out of the root folder the model lies in.
    bool textureFileName(const char* section, const std::string& storedPath, std::string* outFileName) const;

    /// Whether an absolute folder lies under a search path or the writable folder.
    static bool isInsideResourceRoots(const std::string& directory);
    /// One log line: the file, the section and what is wrong; returns false.
    bool fail(const char* section, const char* format, ...) const __attribute__((format(printf, 3, 4)));

    std::string _directory;
    std::string _loadedPath;
    std::string _version;
    std::unique_ptr<JsonState> _json;
    /// The whole binary file, read straight into the bundle's own buffer.
    FileBuffer _binaryData;
    BundleReader _reader;
    std::vector<BundleReference> _references;
    bool _binary = false;
};

} // namespace tessel
