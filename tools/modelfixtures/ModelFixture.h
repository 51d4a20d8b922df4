// Model content for the 3D readers' tests, fuzz seeds and benchmark, and writers that lay it out as
// ".t3b" and ".t3t" bundles of any version, and as OBJ + MTL + PNG. Written from the file layouts alone,
// sharing no code with the readers, so that a slip in a reader is not mirrored here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tessel::fixtures {

using Matrix = std::array<float, 16>; // column-major

Matrix identity();
Matrix translation(float x, float y, float z);
Matrix scaling(float s);

struct Attribute {
    int componentCount = 0;
    std::string typeName;      // "GL_FLOAT"
    std::string attributeName; // "VERTEX_ATTRIB_POSITION" ...
};

struct Part {
    std::string id;
    std::vector<uint16_t> indices;
    std::array<float, 6> box{}; // min x, y, z, max x, y, z, as stored by the newer layouts
};

struct Mesh {
    std::vector<Attribute> attributes;
    std::vector<float> vertices;
    std::vector<Part> parts;
};

struct Texture {
    std::string id;
    std::string path;
    std::string usage; // "DIFFUSE" ...
    std::string wrapU; // "REPEAT", "CLAMP"
    std::string wrapV;
};

struct Material {
    std::string id;
    std::vector<Texture> textures;
};

struct BoneRef {
    std::string name;
    Matrix inverseBindPose = identity();
};

struct ModelPart {
    std::string meshPartId;
    std::string materialId;
    std::vector<BoneRef> bones;
};

struct Node {
    std::string id;
    bool skeleton = false;
    Matrix transform = identity();
    std::vector<ModelPart> parts;
    std::vector<Node> children;
};

struct SkinLink {
    std::string name;
    std::string parent;
    Matrix transform = identity();
};

struct Skin {
    std::vector<BoneRef> bones;
    std::string rootName;
    Matrix rootTransform = identity();
    std::vector<SkinLink> links; // parents before their children
};

struct Key {
    float time = 0.0f;
    bool hasRotation = false, hasScale = false, hasTranslation = false;
    std::array<float, 4> rotation{0, 0, 0, 1};
    std::array<float, 3> scale{1, 1, 1};
    std::array<float, 3> translation{0, 0, 0};
};

struct Track {
    std::string boneName;
    std::vector<Key> keys;
};

struct Clip {
    std::string name;
    float length = 0.0f;
    std::vector<Track> tracks;
};

struct Model {
    std::vector<Mesh> meshes;
    std::vector<Material> materials;
    std::vector<Node> nodes;
    bool hasSkin = false;
    Skin skin;
    std::vector<Clip> clips;
};

/// A unit cube of 24 vertices (position, normal, texture coordinate) in one part "cube", one material.
Model unskinnedCube();
/// A base with a lid: two nodes ("base" with the child "lid", moved up), two parts of one mesh, two
/// materials.
Model twoNodeModel();
/// A column of three bones (hip, spine, head) under the extra node "root", skinned with blend weights
/// and indices, with the clips "walk" and "run".
Model skinnedThreeBoneModel();
/// A skinned model of about `targetBytes` as ".t3b": many vertices, and a long clip "walk".
Model largeSkinnedModel(size_t targetBytes);

/// A flat strip along +x in the xy plane, half a unit high, of `boneCount` unit segments; segment i leans
/// fully on bone i of the chain "bone0" -> "bone1" -> ..., each bone one unit along x from its parent
/// (inverse bind pose: a move by -i along x). One part "strip", one material "plain" without textures.
/// The clip "bend" (1 s) has `keyCount` evenly spaced keys of every channel on every bone: bone 0 stays
/// at rest, every other bone keeps its offset and turns about +z from 0 to 90 / (boneCount - 1) degrees,
/// so the strip's end turns a right angle. For the ".t3b" versions with a node section.
Model skinnedStripModel(int boneCount, int keyCount);

/// Ways to break a ".t3b" on purpose.
enum class T3bFault {
    None,
    BadMagic,
    EmptyReferenceId,
    IndexPastVertices,
    ZeroBones,
    ZeroStride,
    HugeReferenceCount,
    HugeMeshCount,
    HugeVertexCount,
    HugeIndexCount,
    HugeBoneCount,
    HugeKeyCount,
    HugeStringLength,
};

/// The model as a ".t3b" of version "major.minor" with the layouts of that version. Versions "0.1" and
/// "0.2" hold the first mesh only, its parts merged into one.
std::vector<uint8_t> writeT3b(const Model& model, int major, int minor, T3bFault fault = T3bFault::None);

/// The model as a ".t3t" of version `version` ("1.2" is written as the array form).
std::string writeT3t(const Model& model, const std::string& version);

/// An OBJ of two shapes ("left", "right") with two materials each, naming `mtlName`.
std::string twoShapeObj(const std::string& mtlName);
/// Its materials: "red" with the diffuse texture `textureName`, "blue" without one.
std::string twoMaterialMtl(const std::string& textureName);
/// A 4x4 checker PNG.
std::vector<uint8_t> checkerPng();

/// Writes every fixture (and the broken variants) into `directory` (which must exist); false with a
/// line on stderr when a file cannot be written.
bool writeAllFixtures(const std::string& directory);

} // namespace tessel::fixtures
