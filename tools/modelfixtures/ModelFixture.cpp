/*
 * Builds small models in memory and writes them as binary ".t3b" and JSON ".t3t" files in several
 * format versions, together with an OBJ, MTL and PNG set. The builders fill a Model whose nodes,
 * parts, materials and bones refer to one another by name, and the writers turn the same Model
 * into each version's layout. For ".t3b", the sections are serialised first and then placed behind
 * a table of their offsets. A fault argument spoils one chosen field, which gives damaged files
 * for testing readers. writeAllFixtures runs the whole set.
 */
#include "ModelFixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "PngEncoder.h"

namespace tessel::fixtures {

Matrix identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Matrices are stored column by column, so the offset sits in elements 12 to 14.
Matrix translation(float x, float y, float z) {
    Matrix m = identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// Element 15 stays 1, so the scale touches the three axes alone.
Matrix scaling(float s) {
    Matrix m = identity();
    m[0] = m[5] = m[10] = s;
    return m;
}

namespace {

// Vertex data is interleaved floats in the order in which a mesh lists these attributes. Position
// must come first, because fillBox reads the first three floats of a vertex.
const Attribute kPosition{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"};
const Attribute kNormal{3, "GL_FLOAT", "VERTEX_ATTRIB_NORMAL"};
const Attribute kTexCoord{2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD"};
const Attribute kBlendWeight{4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_WEIGHT"};
const Attribute kBlendIndex{4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_INDEX"};

// The stride in floats: position, normal and texture coordinate give 3 + 3 + 2 = 8, and the
// skinned layout gives 3 + 2 + 4 + 4 = 13. The mesh builders divide by these numbers directly, so
// a changed attribute list needs them changed too.
int floatsPerVertex(const Mesh& mesh) {
    int floats = 0;
    for (const Attribute& attribute : mesh.attributes) {
        floats += attribute.componentCount;
    }
    return floats;
}

// The box of the vertices a part uses, as the newer layouts store it.
void fillBox(const Mesh& mesh, Part* part) {
    const int stride = floatsPerVertex(mesh);
    // Starts inside out, so the first vertex replaces both ends on each axis. A part without
    // indices keeps this inverted box.
    std::array<float, 6> box{1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (uint16_t index : part->indices) {
        for (int axis = 0; axis < 3; ++axis) {
            const float value = mesh.vertices[size_t(index) * size_t(stride) + size_t(axis)];
            box[size_t(axis)] = std::min(box[size_t(axis)], value);
            box[size_t(axis) + 3] = std::max(box[size_t(axis) + 3], value);
        }
    }
    part->box = box;
}

// Uses 24 vertices, four for each face, because corners shared between faces would need different
// normals. The part has 36 indices.
Mesh cubeMesh(const std::string& partId) {
    Mesh mesh;
    mesh.attributes = {kPosition, kNormal, kTexCoord};
    Part part;
    part.id = partId;
    // Six faces of four corners: the face normal, then two axes spanning it, ordered so that every face
    // is counter-clockwise seen from outside (drawn with back faces culled).
    const int faces[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    // Even faces point along the positive axis, odd ones along the negative. Swapping the two
    // spanning axes turns the winding with the normal: face 0 has y then z, whose cross product is
    // +x, and face 1 has z then y, which gives -x.
    for (int face = 0; face < 6; ++face) {
        const float sign = face % 2 == 0 ? 1.0f : -1.0f;
        // Eight floats a vertex: face 2 starts after 64 floats, at vertex 8.
        const auto base = uint16_t(mesh.vertices.size() / 8);
        for (int corner = 0; corner < 4; ++corner) {
            float position[3];
            float normal[3] = {0, 0, 0};
            position[faces[face][0]] = 0.5f * sign;
            normal[faces[face][0]] = sign;
            // Bit 0 of the corner chooses the side on the first axis and bit 1 on the second, so
            // corner 2 is at (-0.5, 0.5). The same bits give its texture coordinate, (0, 1).
            position[faces[face][1]] = (corner & 1) ? 0.5f : -0.5f;
            position[faces[face][2]] = (corner & 2) ? 0.5f : -0.5f;
            mesh.vertices.insert(mesh.vertices.end(),
                                 {position[0], position[1], position[2], normal[0], normal[1], normal[2],
                                  float(corner & 1), float((corner & 2) >> 1)});
        }
        // Triangles 0-1-2 and 2-1-3 share the edge between corners 1 and 2 and wind the same way.
        part.indices.insert(part.indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2),
                                                 uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)});
    }
    // Has to follow the loop, since it reads the finished vertices and indices.
    fillBox(mesh, &part);
    mesh.parts.push_back(part);
    return mesh;
}

// A material with one texture, whose id is derived from the material's: "crate" gets
// "crate-diffuse". The wrap modes differ between U and V, so a reader that swaps them gives a
// visibly different result.
Material material(const std::string& id, const std::string& texturePath) {
    return {id, {{id + "-diffuse", texturePath, "DIFFUSE", "REPEAT", "CLAMP"}}};
}

// A column of rings, one ring a bone level: vertices of ring r lean on bone r fully.
Mesh skinnedColumn(int rings, int perRing) {
    Mesh mesh;
    mesh.attributes = {kPosition, kTexCoord, kBlendWeight, kBlendIndex};
    Part part;
    part.id = "body";
    for (int ring = 0; ring < rings; ++ring) {
        // Shares the rings out among three bones by integer division. Three rings get bones 0, 1
        // and 2; of 1024 rings, 0 to 341 go to bone 0, 342 to 682 to bone 1 and the rest to bone
        // 2.
        const int bone = std::min(2, ring * 3 / rings);
        for (int i = 0; i < perRing; ++i) {
            const float angle = 6.2831853f * float(i) / float(perRing);
            // Thirteen floats: position, texture coordinate, four weights and four bone indices.
            // The whole weight is in the first slot, so the other three indices have no effect.
            mesh.vertices.insert(mesh.vertices.end(),
                                 {std::cos(angle), float(ring), std::sin(angle), float(i) / float(perRing),
                                  float(ring) / float(rings), 1.0f, 0.0f, 0.0f, 0.0f, float(bone), 0.0f, 0.0f,
                                  0.0f});
        }
    }
    // Joins each ring to the next, which leaves both ends of the column open. A single ring
    // therefore gives no indices.
    for (int ring = 0; ring + 1 < rings; ++ring) {
        for (int i = 0; i < perRing; ++i) {
            const auto a = uint16_t(ring * perRing + i);
            // The modulo closes the ring: with four vertices a ring, i = 3 on ring 0 takes a = 3,
            // b = 0, c = 7 and d = 4. Indices are 16 bits wide, so rings x perRing must not exceed
            // 65536.
            const auto b = uint16_t(ring * perRing + (i + 1) % perRing);
            const auto c = uint16_t(a + perRing);
            const auto d = uint16_t(b + perRing);
            part.indices.insert(part.indices.end(), {a, b, c, c, b, d});
        }
    }
    fillBox(mesh, &part);
    mesh.parts.push_back(part);
    return mesh;
}

Matrix inverseOfTranslation(float y) {
    return translation(0, -y, 0);
}

// Describes one skeleton three times: as bones with inverse bind poses, as flat parent links, and
// as nested nodes. Versions read different ones, so names and transforms have to agree in all
// three. The model must also have a mesh part called "body" and a material called "skin", which
// the body node refers to.
void addSkin(Model* model) {
    model->hasSkin = true;
    Skin& skin = model->skin;
    // The inverse bind poses undo the accumulated heights: head stands at 0 + 1 + 1 = 2, so its
    // matrix moves by -2. The root's scale of 2 is not part of them.
    skin.bones = {{"hip", inverseOfTranslation(0)},
                  {"spine", inverseOfTranslation(1)},
                  {"head", inverseOfTranslation(2)}};
    skin.rootName = "root";
    skin.rootTransform = scaling(2.0f);
    skin.links = {{"hip", "root", identity()},
                  {"spine", "hip", translation(0, 1, 0)},
                  {"head", "spine", translation(0, 1, 0)}};

    // Built from the tip down to the root because children are stored by value; a change to head
    // after spine is made would not reach the tree.
    Node head{"head", false, translation(0, 1, 0), {}, {}};
    Node spine{"spine", false, translation(0, 1, 0), {}, {head}};
    Node hip{"hip", false, identity(), {}, {spine}};
    Node root{"root", true, scaling(2.0f), {}, {hip}};
    Node body{"body", false, identity(), {{"body", "skin", skin.bones}}, {}};
    model->nodes = {root, body};
}

// Creates one track for each of the three bones in addSkin, with keys spread evenly. The names
// must match those bones.
Clip clip(const std::string& name, float length, int keyCount, float amplitude) {
    Clip result{name, length, {}};
    for (const char* bone : {"hip", "spine", "head"}) {
        Track track{bone, {}};
        for (int k = 0; k < keyCount; ++k) {
            Key key;
            // Key times run from 0 to 1 whatever the clip's length: three keys lie at 0, 0.5 and
            // 1. A single key gets time 0, which avoids dividing by zero.
            key.time = keyCount > 1 ? float(k) / float(keyCount - 1) : 0.0f;
            const float angle = amplitude * key.time;
            key.hasRotation = true;
            // A unit quaternion for a turn about y, in x, y, z, w order, so it uses half the
            // angle. At amplitude 1 the last key holds about 0.479 and 0.878.
            key.rotation = {0.0f, std::sin(angle / 2), 0.0f, std::cos(angle / 2)};
            // Only hip is marked as moving and only head as scaling, so the tracks cover different
            // flag combinations. The values are filled in regardless, because the ".t3b" versions
            // up to 0.3 store all three without looking at the flags.
            key.hasTranslation = std::strcmp(bone, "hip") == 0;
            key.translation = {0.0f, amplitude * key.time, 0.0f};
            key.hasScale = std::strcmp(bone, "head") == 0;
            key.scale = {1.0f + key.time, 1.0f, 1.0f};
            track.keys.push_back(key);
        }
        result.tracks.push_back(track);
    }
    return result;
}

} // namespace

// The static case: no skin, no clips and an empty bone list, so the skin and animation sections
// are left out.
Model unskinnedCube() {
    Model model;
    model.meshes.push_back(cubeMesh("cube"));
    model.materials.push_back(material("crate", "crate.png"));
    model.nodes.push_back({"cube", false, translation(1, 2, 3), {{"cube", "crate", {}}}, {}});
    return model;
}

Model twoNodeModel() {
    Model model;
    Mesh mesh = cubeMesh("base");
    // The lid: the same cube's first face again, as a second part.
    Part lid;
    lid.id = "lid";
    // The first six indices are the cube's +x face, so the lid shares the base's vertices and adds
    // none of its own.
    lid.indices.assign(mesh.parts[0].indices.begin(), mesh.parts[0].indices.begin() + 6);
    fillBox(mesh, &lid);
    // The lid's stored box is the authored one, looser than its vertices: readers that compute boxes
    // give a tighter one.
    lid.box = {-1, -1, -1, 1, 1, 1};
    mesh.parts.push_back(lid);
    model.meshes.push_back(mesh);
    model.materials = {material("wood", "wood.png"), material("brass", "textures/brass.png")};
    Node lidNode{"lid", false, translation(0, 1, 0), {{"lid", "brass", {}}}, {}};
    // The lid is a child of the base, so its offset adds to the parent's: it ends up at (0, 1,
    // -5).
    model.nodes.push_back({"base", false, translation(0, 0, -5), {{"base", "wood", {}}}, {lidNode}});
    return model;
}

// Twelve vertices in three rings, one ring for each bone, and 48 indices. The clips differ in
// length, key count and amplitude, so mixing them up shows.
Model skinnedThreeBoneModel() {
    Model model;
    model.meshes.push_back(skinnedColumn(3, 4));
    model.materials.push_back(material("skin", "skin.png"));
    addSkin(&model);
    model.clips = {clip("walk", 1.5f, 3, 1.0f), clip("run", 0.75f, 2, 2.0f)};
    return model;
}

// The size is an estimate, not a promise. A target of 1,000,000 bytes gives 12,500 vertices, hence
// 195 rings of 64, and 1,666 keys in each track. With the smallest vertex count there is a single
// ring and so no triangles.
Model largeSkinnedModel(size_t targetBytes) {
    Model model;
    // 13 floats a vertex and about 6 indices: about 64 bytes a vertex; a fifth of the bytes go to keys.
    const int vertices = std::max(64, int(targetBytes * 4 / 5 / 64));
    const int perRing = 64;
    // The cap of 1024 rings of 64 gives exactly 65536 vertices, the most that 16-bit indices can
    // address. From a target of 5,242,880 bytes on, only the keys still grow.
    model.meshes.push_back(skinnedColumn(std::min(1024, vertices / perRing), perRing));
    model.materials.push_back(material("skin", "skin.png"));
    addSkin(&model);
    // Divides a fifth of the bytes among three tracks at about 40 bytes a key. At least two keys
    // are made, so that the clip has a start and an end.
    const int keys = std::max(2, int(targetBytes / 5 / (3 * 40)));
    model.clips = {clip("walk", 10.0f, keys, 3.0f)};
    return model;
}

// A flat strip along x with one separate quad for each bone, bent by a clip. The skeleton lives in
// the node chain and in the strip part's bone list; addSkin is not involved. Each quad takes four
// vertices, so 16-bit indices allow up to 16384 bones.
Model skinnedStripModel(int boneCount, int keyCount) {
    Model model;
    Mesh mesh;
    mesh.attributes = {kPosition, kTexCoord, kBlendWeight, kBlendIndex};
    Part part;
    part.id = "strip";
    for (int bone = 0; bone < boneCount; ++bone) {
        const auto base = uint16_t(mesh.vertices.size() / 13);
        for (int corner = 0; corner < 4; ++corner) {
            // Quad n spans x = n to n + 1, from its own bone to the next, and hangs fully on bone
            // n.
            const float x = float(bone + (corner & 1));
            const float y = (corner & 2) ? 0.25f : -0.25f;
            mesh.vertices.insert(mesh.vertices.end(),
                                 {x, y, 0.0f, float(corner & 1), float((corner & 2) >> 1), 1.0f, 0.0f, 0.0f,
                                  0.0f, float(bone), 0.0f, 0.0f, 0.0f});
        }
        // Counter-clockwise seen from +z.
        part.indices.insert(part.indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2),
                                                 uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)});
    }
    fillBox(mesh, &part);
    mesh.parts.push_back(part);
    model.meshes.push_back(mesh);
    // This material has no textures, while the ".t3b" versions 0.1 and 0.2 and the ".t3t" versions
    // 1.2 and 0.2 take a material's first texture with at(0), which throws. Write this model in
    // other versions only.
    model.materials.push_back({"plain", {}});

    std::vector<BoneRef> bones;
    Node chain;
    // Runs from the last bone to the first, wrapping the chain so far inside each new link. With
    // three bones the chain is bone2, then bone1 holding it, then bone0 holding both.
    for (int bone = boneCount - 1; bone >= 0; --bone) {
        Node link{
            "bone" + std::to_string(bone), false, bone == 0 ? identity() : translation(1, 0, 0), {}, {}};
        if (bone < boneCount - 1) {
            link.children.push_back(chain);
        }
        chain = link;
        // Inserting at the front while counting down leaves the list in ascending order, so that
        // blend index n in the vertices means bone n. Bone 3 rests at x = 3 and its inverse bind
        // pose moves by -3.
        bones.insert(bones.begin(), BoneRef{link.id, translation(-float(bone), 0, 0)});
    }
    chain.skeleton = true;
    model.nodes = {chain, Node{"strip", false, identity(), {{"strip", "plain", bones}}, {}}};

    // Spreads a quarter turn over the joints. With four bones, bones 1 to 3 each turn by 30
    // degrees relative to their parent, so the last one points 90 degrees away from the first. A
    // single bone has no joint and does not turn.
    const float turn = boneCount > 1 ? 1.5707963f / float(boneCount - 1) : 0.0f;
    Clip bend{"bend", 1.0f, {}};
    for (int bone = 0; bone < boneCount; ++bone) {
        Track track{"bone" + std::to_string(bone), {}};
        for (int k = 0; k < keyCount; ++k) {
            Key key;
            key.time = keyCount > 1 ? float(k) / float(keyCount - 1) : 0.0f;
            const float angle = bone == 0 ? 0.0f : turn * key.time;
            key.hasRotation = key.hasScale = key.hasTranslation = true;
            key.rotation = {0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)};
            // Repeats the node's own offset from its parent, so the links stay one unit apart
            // while the strip bends.
            key.translation = {bone == 0 ? 0.0f : 1.0f, 0.0f, 0.0f};
            track.keys.push_back(key);
        }
        bend.tracks.push_back(track);
    }
    model.clips = {bend};
    return model;
}

// ---------------------------------------------------------------------------------------------------
// ".t3b"

namespace {

// Collects file bytes in little-endian order, built by shifts so that the host's byte order does
// not matter for integers. Sections are filled separately and later joined through data.
class Bytes {
public:
    void u8(uint8_t value) { data.push_back(value); }
    void u32(uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            data.push_back(uint8_t(value >> (8 * i)));
        }
    }
    void u16(uint16_t value) {
        data.push_back(uint8_t(value));
        data.push_back(uint8_t(value >> 8));
    }
    void f32(float value) {
        uint32_t bits;
        // Copies the bit pattern; a cast would convert the number instead, turning 1.0 into 1.
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    // A 32-bit length in bytes, then the text without a terminator.
    void str(const std::string& text) {
        u32(uint32_t(text.size()));
        data.insert(data.end(), text.begin(), text.end());
    }
    void matrix(const Matrix& m) {
        for (float value : m) {
            f32(value);
        }
    }
    std::vector<uint8_t> data;
};

// Tests for membership in a list, not for older or newer. A version that no caller lists is
// therefore written in the newest layout, so a new version with its own layout has to be added to
// the checks.
bool isVersion(int major, int minor, std::initializer_list<const char*> versions) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d", major, minor);
    for (const char* version : versions) {
        if (std::strcmp(text, version) == 0) {
            return true;
        }
    }
    return false;
}

// Versions 0.1 and 0.2 store a number where later ones store the attribute's name. Names not
// matched here get 1.
uint32_t legacyUsage(const std::string& attributeName) {
    if (attributeName == "VERTEX_ATTRIB_POSITION")
        return 0;
    if (attributeName == "VERTEX_ATTRIB_TEX_COORD")
        return 2;
    if (attributeName == "VERTEX_ATTRIB_NORMAL")
        return 3;
    if (attributeName == "VERTEX_ATTRIB_BLEND_WEIGHT")
        return 4;
    if (attributeName == "VERTEX_ATTRIB_BLEND_INDEX")
        return 5;
    return 1;
}

// One block of the file together with its row in the reference table. The offset is missing
// because it is known only once all blocks exist.
struct Section {
    std::string id;
    uint32_t type;
    Bytes bytes;
};

// Both faults leave the rest of the data as it is. A huge count is followed by the real indices;
// the other fault replaces the second index by the vertex count, so a mesh of 12 vertices, valid
// from 0 to 11, gets a 12.
void writeIndices(Bytes* out, const std::vector<uint16_t>& indices, uint32_t vertexCount, T3bFault fault) {
    out->u32(fault == T3bFault::HugeIndexCount ? 0xFFFFFFFFu : uint32_t(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i) {
        out->u16(fault == T3bFault::IndexPastVertices && i == 1 ? uint16_t(vertexCount) : indices[i]);
    }
}

Bytes meshSection(const Model& model, int major, int minor, T3bFault fault) {
    Bytes out;
    // The old layout has no mesh count, numeric attribute codes in front of the component count,
    // and a single index list without part names.
    const bool legacy = isVersion(major, minor, {"0.1", "0.2"});
    if (!legacy) {
        out.u32(fault == T3bFault::HugeMeshCount ? 0xFFFFFFFFu : uint32_t(model.meshes.size()));
    }
    for (const Mesh& mesh : model.meshes) {
        out.u32(uint32_t(mesh.attributes.size()));
        for (const Attribute& attribute : mesh.attributes) {
            // Zero in each attribute makes the stride a reader adds up zero as well, while the
            // vertex data stays in the file.
            const uint32_t count = fault == T3bFault::ZeroStride ? 0u : uint32_t(attribute.componentCount);
            if (legacy) {
                out.u32(legacyUsage(attribute.attributeName));
                out.u32(count);
            } else {
                out.u32(count);
                out.str(attribute.typeName);
                out.str(attribute.attributeName);
            }
        }
        // Counts floats, not vertices: 12 skinned vertices of 13 floats give 156.
        out.u32(fault == T3bFault::HugeVertexCount ? 0xFFFFFFFFu : uint32_t(mesh.vertices.size()));
        for (float value : mesh.vertices) {
            out.f32(value);
        }
        // Computed from the mesh itself, so the faults that spoil stored counts do not change it.
        const auto vertexCount = uint32_t(mesh.vertices.size() / size_t(floatsPerVertex(mesh)));
        if (legacy) {
            std::vector<uint16_t> merged;
            for (const Part& part : mesh.parts) {
                // Joins the parts in order, since this layout cannot tell them apart: the two-part
                // model's 36 and 6 indices become one list of 42.
                merged.insert(merged.end(), part.indices.begin(), part.indices.end());
            }
            writeIndices(&out, merged, vertexCount, fault);
            break; // one mesh only
        }
        out.u32(uint32_t(mesh.parts.size()));
        for (const Part& part : mesh.parts) {
            out.str(part.id);
            writeIndices(&out, part.indices, vertexCount, fault);
            // Boxes follow the indices from version 0.6 on; 0.1 and 0.2 have already left the
            // loop.
            if (!isVersion(major, minor, {"0.3", "0.4", "0.5"})) {
                for (float value : part.box) {
                    out.f32(value);
                }
            }
        }
    }
    return out;
}

// Three layouts: 0.1 is a bare texture path without a count, 0.2 is a count and one path for each
// material, and later versions store full records. The first two need a texture in each material
// they write, as at(0) throws without one.
Bytes materialSection(const Model& model, int major, int minor) {
    Bytes out;
    if (isVersion(major, minor, {"0.1"})) {
        out.str(model.materials.at(0).textures.at(0).path);
        return out;
    }
    out.u32(uint32_t(model.materials.size()));
    for (const Material& material : model.materials) {
        if (isVersion(major, minor, {"0.2"})) {
            out.str(material.textures.at(0).path);
            continue;
        }
        out.str(material.id);
        // Material has no fields for these 14 floats, so each record gets the same constant. They
        // still have to be written, or the texture count would be read from the wrong place.
        for (int i = 0; i < 14; ++i) {
            out.f32(0.5f);
        }
        out.u32(uint32_t(material.textures.size()));
        for (const Texture& texture : material.textures) {
            out.str(texture.id);
            out.str(texture.path);
            for (int i = 0; i < 4; ++i) {
                out.f32(0.0f);
            }
            out.str(texture.usage);
            out.str(texture.wrapU);
            out.str(texture.wrapV);
        }
    }
    return out;
}

Bytes skinSection(const Model& model, T3bFault fault) {
    Bytes out;
    const Skin& skin = model.skin;
    out.str("skin");
    out.matrix(identity());
    const bool noBones = fault == T3bFault::ZeroBones;
    // The two bone faults differ in what follows: zero leaves the records out, so the root after
    // it still lines up, while the huge count is followed by the real records.
    out.u32(noBones ? 0u : fault == T3bFault::HugeBoneCount ? 0xFFFFFFFFu : uint32_t(skin.bones.size()));
    if (!noBones) {
        for (const BoneRef& bone : skin.bones) {
            out.str(bone.name);
            out.matrix(bone.inverseBindPose);
        }
    }
    out.str(skin.rootName);
    out.matrix(skin.rootTransform);
    // The links are a flat list in which each names its parent; the hierarchy is rebuilt by name
    // from rootName.
    out.u32(uint32_t(skin.links.size()));
    for (const SkinLink& link : skin.links) {
        out.str(link.name);
        out.str(link.parent);
        out.matrix(link.transform);
    }
    return out;
}

void writeClip(Bytes* out, const Clip& clip, int major, int minor, T3bFault fault) {
    out->str(clip.name);
    out->f32(clip.length);
    out->u32(uint32_t(clip.tracks.size()));
    // Up to 0.3 a key has a fixed size of 44 bytes: time, four floats of rotation, three of scale
    // and three of translation. Later versions put a flag byte after the time and store only the
    // marked values.
    const bool allValues = isVersion(major, minor, {"0.1", "0.2", "0.3"});
    for (const Track& track : clip.tracks) {
        out->str(track.boneName);
        out->u32(fault == T3bFault::HugeKeyCount ? 0xFFFFFFFFu : uint32_t(track.keys.size()));
        for (const Key& key : track.keys) {
            out->f32(key.time);
            if (!allValues) {
                // Rotation is 1, scale 2 and translation 4, so in the three-bone clips a hip key
                // gets 5, a spine key 1 and a head key 3. The values follow in the same order.
                out->u8(uint8_t((key.hasRotation ? 1 : 0) | (key.hasScale ? 2 : 0) |
                                (key.hasTranslation ? 4 : 0)));
            }
            if (allValues || key.hasRotation) {
                for (float value : key.rotation)
                    out->f32(value);
            }
            if (allValues || key.hasScale) {
                for (float value : key.scale)
                    out->f32(value);
            }
            if (allValues || key.hasTranslation) {
                for (float value : key.translation)
                    out->f32(value);
            }
        }
    }
}

// Writes a node before its children, each level with its own count, so a reader can follow with
// the same recursion. A part without a skin stores a bone count of zero.
void writeNode(Bytes* out, const Node& node) {
    out->str(node.id);
    out->u8(node.skeleton ? 1 : 0);
    out->matrix(node.transform);
    out->u32(uint32_t(node.parts.size()));
    for (const ModelPart& part : node.parts) {
        out->str(part.meshPartId);
        out->str(part.materialId);
        out->u32(uint32_t(part.bones.size()));
        for (const BoneRef& bone : part.bones) {
            out->str(bone.name);
            out->matrix(bone.inverseBindPose);
        }
        // One texture mapping of two values, which readers skip.
        out->u32(1);
        out->u32(2);
        out->u32(7);
        out->u32(9);
    }
    out->u32(uint32_t(node.children.size()));
    for (const Node& child : node.children) {
        writeNode(out, child);
    }
}

} // namespace

// Section bodies are made first because the table in front of them needs their sizes. The order of
// the sections here is the order in the table and in the file.
std::vector<uint8_t> writeT3b(const Model& model, int major, int minor, T3bFault fault) {
    std::vector<Section> sections;
    sections.push_back({"meshes", 34, meshSection(model, major, minor, fault)});
    sections.push_back({"materials", 16, materialSection(model, major, minor)});
    if (!isVersion(major, minor, {"0.1", "0.2"})) {
        Bytes nodes;
        nodes.u32(uint32_t(model.nodes.size()));
        for (const Node& node : model.nodes) {
            writeNode(&nodes, node);
        }
        sections.push_back({"nodes", 2, nodes});
    }
    if (model.hasSkin) {
        sections.push_back({"skin", 36, skinSection(model, fault)});
    }
    // Clips are stored in three ways: 0.1 and 0.2 keep the first clip only, 0.3 and 0.4 put all
    // clips in one section behind a count, and later versions give each clip its own section,
    // named like "walkanimation".
    if (!model.clips.empty()) {
        if (isVersion(major, minor, {"0.1", "0.2"})) {
            Bytes clip;
            writeClip(&clip, model.clips[0], major, minor, fault);
            sections.push_back({"animations", 3, clip});
        } else if (isVersion(major, minor, {"0.3", "0.4"})) {
            Bytes clips;
            clips.u32(uint32_t(model.clips.size()));
            for (const Clip& clip : model.clips) {
                writeClip(&clips, clip, major, minor, fault);
            }
            sections.push_back({"animations", 3, clips});
        } else {
            for (const Clip& clip : model.clips) {
                Bytes one;
                writeClip(&one, clip, major, minor, fault);
                sections.push_back({clip.name + "animation", 3, one});
            }
        }
    }

    // Ten bytes are the magic, the version and the section count. A row takes a 4-byte length, the
    // id, a 4-byte type and a 4-byte offset. With "meshes" and "materials" alone that is 10 + 18 +
    // 21 = 49, where the first body starts.
    size_t headerSize = 10;
    for (const Section& section : sections) {
        headerSize += 4 + section.id.size() + 8;
    }
    Bytes out;
    out.u8('T');
    out.u8('3');
    out.u8('B');
    out.u8(fault == T3bFault::BadMagic ? 1 : 0);
    out.u8(uint8_t(major));
    out.u8(uint8_t(minor));
    out.u32(fault == T3bFault::HugeReferenceCount ? 0xFFFFFFFFu : uint32_t(sections.size()));
    // Offsets count from the start of the file. They hold only if the bodies are appended below in
    // the same order and without gaps.
    size_t offset = headerSize;
    for (size_t i = 0; i < sections.size(); ++i) {
        out.str(fault == T3bFault::EmptyReferenceId && i == 1 ? std::string() : sections[i].id);
        out.u32(sections[i].type);
        out.u32(uint32_t(offset));
        offset += sections[i].bytes.data.size();
    }
    for (const Section& section : sections) {
        out.data.insert(out.data.end(), section.bytes.data.begin(), section.bytes.data.end());
    }
    if (fault == T3bFault::HugeStringLength) {
        // The first reference id claims the whole address range.
        const uint32_t huge = 0xFFFFFFFFu;
        // Byte 10 follows the fixed part of the header, so this overwrites the length of the first
        // id. The mesh section is added every time, so the row exists.
        std::memcpy(out.data.data() + 10, &huge, 4);
    }
    return out.data;
}

// ---------------------------------------------------------------------------------------------------
// ".t3t"

namespace {

std::string number(float value) {
    char text[32];
    // Nine significant digits are enough to read a float back exactly. Infinity and NaN have no
    // JSON form, so values must be finite.
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

// The text is not escaped, so names and paths must not contain quotes, backslashes or control
// characters.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Joins the items with commas; an empty vector gives "[]". Callers name T explicitly because it
// cannot be deduced from a lambda passed as std::function.
template <typename T>
std::string list(const std::vector<T>& items, const std::function<std::string(const T&)>& each) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        out += (i ? "," : "") + each(items[i]);
    }
    return out + "]";
}

// Takes float arrays as well as index vectors. A 16-bit index fits a float exactly and prints
// without a decimal point, so 65535 stays "65535".
template <typename Array> std::string numbers(const Array& values) {
    std::string out = "[";
    bool first = true;
    for (auto value : values) {
        out += (first ? "" : ",") + number(float(value));
        first = false;
    }
    return out + "]";
}

std::string attributesJson(const Mesh& mesh) {
    return list<Attribute>(mesh.attributes, [](const Attribute& a) {
        return "{\"size\":" + std::to_string(a.componentCount) + ",\"type\":" + quoted(a.typeName) +
               ",\"attribute\":" + quoted(a.attributeName) + "}";
    });
}

// The old layout keeps the first mesh only and merges its parts into one index list, as the binary
// writer does for 0.1 and 0.2. There "vertexsize" counts floats, not vertices.
std::string meshesJson(const Model& model, bool singleMeshLayout) {
    if (singleMeshLayout) {
        const Mesh& mesh = model.meshes.at(0);
        std::vector<uint16_t> merged;
        for (const Part& part : mesh.parts) {
            merged.insert(merged.end(), part.indices.begin(), part.indices.end());
        }
        return "\"mesh\":[{\"attributes\":" + attributesJson(mesh) +
               ",\"body\":[{\"vertexsize\":" + std::to_string(mesh.vertices.size()) +
               ",\"vertices\":" + numbers(mesh.vertices) + ",\"indexnum\":" + std::to_string(merged.size()) +
               ",\"indices\":" + numbers(merged) + "}]}]";
    }
    return "\"meshes\":" + list<Mesh>(model.meshes, [](const Mesh& mesh) {
               return "{\"attributes\":" + attributesJson(mesh) + ",\"vertices\":" + numbers(mesh.vertices) +
                      ",\"parts\":" +
                      list<Part>(mesh.parts,
                                 [](const Part& part) {
                                     return "{\"id\":" + quoted(part.id) +
                                            ",\"indices\":" + numbers(part.indices) +
                                            ",\"aabb\":" + numbers(part.box) + "}";
                                 }) +
                      "}";
           });
}

// Version 1.2 stores the first material's texture path alone and 0.2 one path for each material;
// other versions list the materials with their textures. The first two throw on a material without
// textures.
std::string materialsJson(const Model& model, const std::string& version) {
    if (version == "1.2") {
        return "\"material\":[{\"base\":[{\"filename\":" + quoted(model.materials.at(0).textures.at(0).path) +
               "}]}]";
    }
    if (version == "0.2") {
        return "\"material\":" + list<Material>(model.materials, [](const Material& material) {
                   return "{\"textures\":" + quoted(material.textures.at(0).path) + "}";
               });
    }
    return "\"materials\":" + list<Material>(model.materials, [](const Material& material) {
               return "{\"id\":" + quoted(material.id) + ",\"textures\":" +
                      list<Texture>(material.textures,
                                    [](const Texture& t) {
                                        return "{\"filename\":" + quoted(t.path) +
                                               ",\"type\":" + quoted(t.usage) +
                                               ",\"wrapModeU\":" + quoted(t.wrapU) +
                                               ",\"wrapModeV\":" + quoted(t.wrapV) + "}";
                                    }) +
                      "}";
           });
}

// Calls itself through list() for the children. Members that carry nothing are left out:
// "skeleton" appears only when true, and "parts", "bones" and "children" only when not empty.
std::string nodeJson(const Node& node) {
    std::string out = "{\"id\":" + quoted(node.id) + (node.skeleton ? ",\"skeleton\":true" : "") +
                      ",\"transform\":" + numbers(node.transform);
    if (!node.parts.empty()) {
        out += ",\"parts\":" + list<ModelPart>(node.parts, [](const ModelPart& part) {
                   std::string p = "{\"meshpartid\":" + quoted(part.meshPartId) +
                                   ",\"materialid\":" + quoted(part.materialId);
                   if (!part.bones.empty()) {
                       p += ",\"bones\":" + list<BoneRef>(part.bones, [](const BoneRef& bone) {
                                return "{\"node\":" + quoted(bone.name) +
                                       ",\"transform\":" + numbers(bone.inverseBindPose) + "}";
                            });
                   }
                   return p + "}";
               });
    }
    if (!node.children.empty()) {
        out += ",\"children\":" + list<Node>(node.children, nodeJson);
    }
    return out + "}";
}

// The skeleton hierarchy of the skin as the JSON skin's nested nodes.
std::string skinNodeJson(const Skin& skin, const std::string& name, const Matrix& transform) {
    std::string out = "{\"id\":" + quoted(name) + ",\"tansform\":" + numbers(transform);
    // Turns the flat links into a tree by searching for those that name this node as parent, here
    // root, hip, spine, head. The links must not form a cycle, or the recursion would not end.
    std::vector<const SkinLink*> children;
    for (const SkinLink& link : skin.links) {
        if (link.parent == name) {
            children.push_back(&link);
        }
    }
    if (!children.empty()) {
        out += ",\"children\":" + list<const SkinLink*>(children, [&skin](const SkinLink* const& link) {
                   return skinNodeJson(skin, link->name, link->transform);
               });
    }
    return out + "}";
}

// The array has two elements of different kinds: an object with the bones and their bind matrices,
// then the root node with the hierarchy nested inside it.
std::string skinJson(const Skin& skin) {
    return "\"skin\":[{\"bones\":" +
           list<BoneRef>(skin.bones,
                         [](const BoneRef& bone) {
                             return "{\"node\":" + quoted(bone.name) +
                                    ",\"bindshape\":" + numbers(bone.inverseBindPose) + "}";
                         }) +
           "}," + skinNodeJson(skin, skin.rootName, skin.rootTransform) + "]";
}

std::string clipsJson(const Model& model, const std::string& member) {
    return quoted(member) + ":" + list<Clip>(model.clips, [](const Clip& clip) {
               return "{\"id\":" + quoted(clip.name) + ",\"length\":" + number(clip.length) + ",\"bones\":" +
                      list<Track>(clip.tracks,
                                  [](const Track& track) {
                                      return "{\"boneId\":" + quoted(track.boneName) + ",\"keyframes\":" +
                                             list<Key>(track.keys,
                                                       [](const Key& key) {
                                                           std::string k = "{\"keytime\":" + number(key.time);
                                                           // Flags decide on presence in each version here, so
                                                           // a spine key of the three-bone model has a time and
                                                           // a rotation only.
                                                           if (key.hasRotation)
                                                               k += ",\"rotation\":" + numbers(key.rotation);
                                                           if (key.hasScale)
                                                               k += ",\"scale\":" + numbers(key.scale);
                                                           if (key.hasTranslation)
                                                               k += ",\"translation\":" +
                                                                    numbers(key.translation);
                                                           return k + "}";
                                                       }) +
                                             "}";
                                  }) +
                      "}";
           });
}

} // namespace

std::string writeT3t(const Model& model, const std::string& version) {
    // Two versions share the older mesh layout and the "animation" member, yet differ from each
    // other in their materials.
    const bool oldLayout = version == "1.2" || version == "0.2";
    // Version 1.2 is written as an array of two numbers, the others as a string.
    std::string out = "{\"version\":" + (version == "1.2" ? std::string("[1,2]") : quoted(version));
    out += "," + meshesJson(model, oldLayout);
    out += "," + materialsJson(model, version);
    // Nodes are left out for 1.2, 0.2 and 0.1, so transforms and the links between parts and
    // materials are lost there.
    if (!oldLayout && version != "0.1") {
        out += ",\"nodes\":" + list<Node>(model.nodes, nodeJson);
    }
    if (model.hasSkin) {
        out += "," + skinJson(model.skin);
    }
    if (!model.clips.empty()) {
        out += "," + clipsJson(model, oldLayout ? "animation" : "animations");
    }
    return out + "}\n";
}

// ---------------------------------------------------------------------------------------------------
// OBJ + MTL + PNG

std::string twoShapeObj(const std::string& mtlName) {
    // Two quads side by side, each split into a red and a blue triangle pair; the faces of each shape
    // interleave their materials so that grouping by material is visible.
    return "mtllib " + mtlName +
           "\n"
           "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 3 1 0\nv 2 1 0\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
           "vn 0 0 1\n"
           "o left\n"
           "usemtl blue\nf 1/1/1 2/2/1 3/3/1\n"
           "usemtl red\nf 1/1/1 3/3/1 4/4/1\n"
           "usemtl blue\nf 2/2/1 3/3/1 4/4/1\n"
           "o right\n"
           "usemtl red\nf 5/1/1 6/2/1 7/3/1\n"
           "usemtl blue\nf 5/1/1 7/3/1 8/4/1\n";
}

// The names must match the usemtl lines of twoShapeObj. Red has a texture and blue only a colour,
// so both kinds of material occur.
std::string twoMaterialMtl(const std::string& textureName) {
    return "newmtl red\nKd 1 0 0\nmap_Kd " + textureName + "\n\nnewmtl blue\nKd 0 0 1\n";
}

std::vector<uint8_t> checkerPng() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
        // Pixels with an even x + y are black and the others white, so the top left one is black.
        // All are opaque, 4 x 4 x 4 = 64 bytes in total.
        for (int x = 0; x < 4; ++x) {
            const uint8_t value = ((x + y) % 2) ? 255 : 0;
            rgba.insert(rgba.end(), {value, value, value, 255});
        }
    }
    std::vector<uint8_t> png;
    tessel::tools::encodeRgbaPng(rgba, 4, 4, &png);
    return png;
}

namespace {

bool writeFile(const std::string& path, const void* bytes, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "modelfixtures: cannot write '%s'\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    // Closing comes first in the condition, so the file is closed even after a short write.
    // Buffered data may fail only at this point, which is why the result of fclose counts.
    return std::fclose(file) == 0 && written;
}

} // namespace

// Carries on after a failed file and returns false at the end, so one bad path does not hide the
// rest. The directory has to exist, since fopen does not create it.
bool writeAllFixtures(const std::string& directory) {
    const std::string dir = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    const std::pair<const char*, Model> models[] = {
        {"cube", unskinnedCube()}, {"twonode", twoNodeModel()}, {"skinned", skinnedThreeBoneModel()}};
    // Three models in six binary and three JSON versions make 27 files, with names such as
    // "cube-0.1.t3b".
    const int versions[][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 5}, {0, 6}, {0, 7}};
    bool ok = true;
    for (const auto& [name, model] : models) {
        for (const auto& version : versions) {
            const std::vector<uint8_t> bytes = writeT3b(model, version[0], version[1]);
            ok &= writeFile(dir + name + "-" + std::to_string(version[0]) + "." + std::to_string(version[1]) +
                                ".t3b",
                            bytes.data(), bytes.size());
        }
        for (const char* version : {"1.2", "0.2", "0.3"}) {
            const std::string text = writeT3t(model, version);
            ok &= writeFile(dir + name + "-" + version + ".t3t", text.data(), text.size());
        }
    }
    const std::pair<const char*, T3bFault> faults[] = {
        {"bad-magic", T3bFault::BadMagic},
        {"empty-reference-id", T3bFault::EmptyReferenceId},
        {"index-past-vertices", T3bFault::IndexPastVertices},
        {"zero-bones", T3bFault::ZeroBones},
        {"zero-stride", T3bFault::ZeroStride},
        {"huge-reference-count", T3bFault::HugeReferenceCount},
        {"huge-mesh-count", T3bFault::HugeMeshCount},
        {"huge-vertex-count", T3bFault::HugeVertexCount},
        {"huge-index-count", T3bFault::HugeIndexCount},
        {"huge-bone-count", T3bFault::HugeBoneCount},
        {"huge-key-count", T3bFault::HugeKeyCount},
        {"huge-string-length", T3bFault::HugeStringLength},
    };
    // The damaged files come from the skinned model because some faults sit in bones and clips,
    // which the static models lack. Version 0.7 is used throughout.
    const Model skinned = skinnedThreeBoneModel();
    for (const auto& [name, fault] : faults) {
        const std::vector<uint8_t> bytes = writeT3b(skinned, 0, 7, fault);
        ok &= writeFile(dir + "broken-" + name + ".t3b", bytes.data(), bytes.size());
    }
    const std::vector<uint8_t> good = writeT3b(skinned, 0, 7);
    // Keeps the first two thirds of a good file: the reference table is complete, but it points at
    // data beyond the end.
    ok &= writeFile(dir + "broken-truncated.t3b", good.data(), good.size() * 2 / 3);
    // The three files form a chain by name, from two.obj to two.mtl to checker.png, so these names
    // must equal those written below.
    const std::string obj = twoShapeObj("two.mtl");
    const std::string mtl = twoMaterialMtl("checker.png");
    const std::vector<uint8_t> png = checkerPng();
    ok &= writeFile(dir + "two.obj", obj.data(), obj.size());
    ok &= writeFile(dir + "two.mtl", mtl.data(), mtl.size());
    ok &= writeFile(dir + "checker.png", png.data(), png.size());
    return ok;
}

} // namespace tessel::fixtures
