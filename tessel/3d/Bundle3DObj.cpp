// The OBJ side of Bundle3D: tinyobjloader parses the OBJ text and its MTL files (read through our own
// material reader, inside the resource folders); its index triplets are turned into one interleaved
// vertex array per shape and one part per material.
#include <map>
#include <sstream>

#include <tiny_obj_loader.h>

#include "3d/Bundle3D.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "platform/FileUtils.h"

namespace tessel {

namespace {

constexpr uint32_t kClampToEdge = 0x812F;
constexpr uint32_t kFloat = 0x1406;
// Indices are 16 bits wide.
constexpr size_t kMaxShapeVertices = 65536;

// Folds a library message into one log line. Trailing newlines go first so they leave no stray
// separators, then inner ones become ';': "a\nb\n" gives "a;b".
std::string oneLine(std::string text) {
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    for (char& c : text) {
        if (c == '\n') {
            c = ';';
        }
    }
    return text;
}

// MTL files named by the OBJ, looked up under the base folder through the file utilities; names that
// leave the resource folders are refused with an error, which fails the load.
class ResourceMaterialReader : public tinyobj::MaterialReader {
public:
    explicit ResourceMaterialReader(std::string baseDirectory) : _baseDirectory(std::move(baseDirectory)) {}

    bool operator()(const std::string& materialId, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* materialMap, std::string* warn, std::string* err) override {
        std::string path;
        std::string reason;
        // A refusal has to reach err: loadObj() fails on a non-empty err, while a missing file
        // below only adds a warning.
        if (!Bundle3D::resolveTexturePath(_baseDirectory, materialId, &path, &reason)) {
            *err += tessel::joinText("material file ", reason, "\n");
            return false;
        }
        const std::string text = FileUtils::getInstance()->getStringFromFile(path);
        if (text.empty()) {
            *warn += tessel::joinText("material file '", path, "' not found\n");
            return false;
        }
        std::istringstream stream(text);
        tinyobj::LoadMtl(materialMap, materials, &stream, warn, err);
        return true;
    }

private:
    std::string _baseDirectory;
};

// Logs the reason with the file's path and returns false, so a failing branch can be one return
// statement. It holds a reference, so it must not outlive the path string.
struct ObjFailure {
    const std::string& path;
    bool operator()(const std::string& reason) const {
        log("bundle3d: '%s' obj: %s", path.c_str(), reason.c_str());
        return false;
    }
};

} // namespace

// Parses the text, turns the materials into records, then builds one mesh and one node per shape.
// The outputs are emptied first, but a later failure leaves what was already added, so a caller
// should ignore them when the result is false.
bool Bundle3D::loadObj(MeshDatas* meshDatas, MaterialDatas* materialDatas, NodeDatas* nodeDatas,
                       const std::string& fullPath, const char* materialBasePath) {
    meshDatas->reset();
    materialDatas->reset();
    nodeDatas->reset();
    const ObjFailure fail{fullPath};

    std::string basePath;
    if (materialBasePath != nullptr) {
        // A given base path is used as it stands; otherwise the OBJ's own directory is taken with
        // its trailing separator, so "a/b/c.obj" gives "a/b/".
        basePath = materialBasePath;
    } else if (const size_t slash = fullPath.find_last_of("\\/"); slash != std::string::npos) {
        basePath = fullPath.substr(0, slash + 1);
    }
    const std::string objText = FileUtils::getInstance()->getStringFromFile(fullPath);
    if (objText.empty()) {
        return fail("the file is missing or empty");
    }

    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn;
    std::string err;
    std::istringstream stream(objText);
    ResourceMaterialReader materialReader(basePath);
    // Faces are fanned here, not by the library: its triangulation of larger polygons reads positions
    // by indices it has not checked.
    const bool parsed = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &stream, &materialReader,
                                         /*triangulate=*/false);
    if (!warn.empty()) {
        log("bundle3d: '%s' obj: %s", fullPath.c_str(), oneLine(warn).c_str());
    }
    // An error text fails the load even if the library reports success, since the material
    // reader's refusals arrive that way.
    if (!err.empty() || !parsed) {
        return fail(err.empty() ? std::string("the library could not read it") : oneLine(err));
    }

    const size_t slash = fullPath.rfind('/');
    const std::string textureDirectory =
        slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    for (size_t i = 0; i < materials.size(); ++i) {
        MaterialData material;
        // The index as decimal text. Parts get the same text as materialId below, and
        // MaterialDatas::getMaterialData() matches on it exactly.
        material.id = std::to_string(i);
        TextureData texture;
        std::string reason;
        if (!resolveTexturePath(textureDirectory, materials[i].diffuse_texname, &texture.filename, &reason)) {
            return fail(tessel::joinText("material '", materials[i].name, "': texture ", reason));
        }
        texture.usage = TextureUsage::Diffuse;
        texture.wrapU = kClampToEdge;
        texture.wrapV = kClampToEdge;
        material.textures.push_back(texture);
        materialDatas->materials.push_back(material);
        materials[i].name = material.id;
    }

    const size_t positionCount = attrib.vertices.size() / 3;
    const size_t normalCount = attrib.normals.size() / 3;
    const size_t texCoordCount = attrib.texcoords.size() / 2;
    // Runs on across shapes, so part ids are unique in the whole file and not just within a mesh.
    int partNumber = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        const std::vector<tinyobj::index_t>& triplets = shape.mesh.indices;
        // Corners are not merged, so the triplet count is the vertex count. Exactly 65536 still
        // passes, as the highest index is then 65535.
        if (triplets.size() > kMaxShapeVertices) {
            return fail(tessel::joinText("shape '", shape.name, "' has ", triplets.size(),
                                         " vertices, more than 16-bit indices reach"));
        }
        bool hasNormals = false;
        bool hasTexCoords = false;
        for (const tinyobj::index_t& triplet : triplets) {
            // A position is required, while a negative normal or texture coordinate index means
            // the corner has none. This must run before the loop below forms pointers from these
            // indices.
            if (triplet.vertex_index < 0 || size_t(triplet.vertex_index) >= positionCount ||
                (triplet.normal_index >= 0 && size_t(triplet.normal_index) >= normalCount) ||
                (triplet.texcoord_index >= 0 && size_t(triplet.texcoord_index) >= texCoordCount)) {
                return fail(tessel::joinText("shape '", shape.name, "' has an index past its vertex data"));
            }
            // One corner with a normal gives the whole shape the attribute, because its
            // interleaved vertices share one layout.
            hasNormals = hasNormals || triplet.normal_index >= 0;
            hasTexCoords = hasTexCoords || triplet.texcoord_index >= 0;
        }

        // Held by unique_ptr until the shape is finished, so the failing return in the face loop
        // frees it.
        auto mesh = std::make_unique<MeshData>();
        mesh->attributes.push_back({3, kFloat, 0, 12});
        if (hasNormals) {
            mesh->attributes.push_back({3, kFloat, 6, 12});
        }
        if (hasTexCoords) {
            mesh->attributes.push_back({2, kFloat, 2, 8});
        }
        // The floats below must be written in the order the attributes were pushed. With normals
        // and texture coordinates a vertex is 3 + 3 + 2 = 8 floats, or 32 bytes.
        mesh->vertexFloats.reserve(triplets.size() * size_t(mesh->strideInBytes() / 4));
        for (const tinyobj::index_t& triplet : triplets) {
            const float* position = &attrib.vertices[size_t(triplet.vertex_index) * 3];
            mesh->vertexFloats.insert(mesh->vertexFloats.end(), position, position + 3);
            if (hasNormals) {
                // A vertex without a normal in a shape that has some gets a zero normal.
                const float zero[3] = {0, 0, 0};
                const float* normal =
                    triplet.normal_index >= 0 ? &attrib.normals[size_t(triplet.normal_index) * 3] : zero;
                mesh->vertexFloats.insert(mesh->vertexFloats.end(), normal, normal + 3);
            }
            if (hasTexCoords) {
                const float zero[2] = {0, 0};
                const float* texCoord = triplet.texcoord_index >= 0
                                            ? &attrib.texcoords[size_t(triplet.texcoord_index) * 2]
                                            : zero;
                mesh->vertexFloats.insert(mesh->vertexFloats.end(), texCoord, texCoord + 2);
            }
        }

        // Faces grouped by material, -1 (none) first; polygons are fanned from their first corner.
        std::map<int, std::vector<uint16_t>> indicesByMaterial;
        size_t first = 0;
        for (size_t face = 0; face < shape.mesh.num_face_vertices.size(); ++face) {
            const size_t corners = shape.mesh.num_face_vertices[face];
            int materialIndex = face < shape.mesh.material_ids.size() ? shape.mesh.material_ids[face] : -1;
            if (materialIndex < -1 || materialIndex >= int(materials.size())) {
                materialIndex = -1;
            }
            // Keeps first + corner + 1 below the triplet count, so the casts to uint16_t cannot
            // wrap.
            if (first + corners > triplets.size()) {
                return fail(tessel::joinText("shape '", shape.name, "' has faces past its indices"));
            }
            std::vector<uint16_t>& list = indicesByMaterial[materialIndex];
            // A quad starting at 4 gives (4, 5, 6) and (4, 6, 7). Faces of one or two corners give
            // no triangle, yet first still moves past them.
            for (size_t corner = 1; corner + 1 < corners; ++corner) {
                list.insert(list.end(),
                            {uint16_t(first), uint16_t(first + corner), uint16_t(first + corner + 1)});
            }
            first += corners;
        }

        auto node = std::make_unique<NodeData>();
        node->id = shape.name;
        const int32_t stride = mesh->strideInBytes();
        for (auto& [materialIndex, indices] : indicesByMaterial) {
            if (indices.empty()) {
                continue; // points or lines only
            }
            const std::string partId = std::to_string(partNumber++);
            // The box is computed before the next line moves the indices away. partBoxes,
            // partIndices and partIds stay parallel: the same position in each describes the same
            // part.
            mesh->partBoxes.push_back(computePartBox(*mesh, stride, indices));
            mesh->partIndices.push_back(std::move(indices));
            mesh->partIds.push_back(partId);
            auto part = std::make_unique<ModelData>();
            part->meshPartId = partId;
            part->materialId = materialIndex < 0 ? std::string() : std::to_string(materialIndex);
            node->modelParts.push_back(part.release());
        }
        // A shape without triangles still yields a node and a mesh, both without parts, so the two
        // lists keep matching by position.
        nodeDatas->modelNodes.push_back(node.release());
        meshDatas->meshDatas.push_back(mesh.release());
    }
    return true;
}

} // namespace tessel
