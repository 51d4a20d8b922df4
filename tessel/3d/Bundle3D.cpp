/*
 * Loads a 3D model bundle, binary (.t3b) or JSON (.t3t), and converts its sections into mesh,
 * material, skin, animation and node data supplied by the caller. load picks the format by
 * extension and records it in _binary, which the section loaders then test to dispatch. For a
 * binary file the bytes stay in _binaryData, _references lists where its sections start, and
 * _reader is the one read position the loaders share, so each seeks through findReference before
 * reading fields in stored order. The version text read from the header selects between layouts.
 * Counts are compared with the bytes left before they size storage, and failures are logged
 * through fail.
 */
#include "3d/Bundle3D.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "3d/Bundle3DJsonState.h"
#include "3d/StoredRun.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "platform/FileUtils.h"

namespace tessel {

namespace {

// Smallest encodings, used to bound counts read from a file by the bytes left before any allocation.
constexpr uint64_t kMinStringBytes = 4;
// Sixteen floats of four bytes.
constexpr uint64_t kMatrixBytes = 64;
// At least five bytes of id, then eight for the type and the offset: 13 in all.
constexpr uint64_t kMinReferenceBytes = kMinStringBytes + 1 + 8; // ids are never empty
// A lower bound may sit under the real minimum: a mesh that loadBinaryMeshes accepts takes at
// least 4 + 12 + 4 + 4 = 24 bytes, so a bound of 20 refuses no readable mesh.
constexpr uint64_t kMinMeshBytes = 4 + 8 + 4 + 4;
constexpr uint64_t kMinLegacyAttributeBytes = 8;
constexpr uint64_t kMinAttributeBytes = 4 + 2 * kMinStringBytes;
// An id and an index count. The box that newer files store after the indices is left out, because
// the same bound serves the versions without it.
constexpr uint64_t kMinPartBytes = kMinStringBytes + 4;
// An id, 14 floats that are skipped and the texture count: 64 bytes.
constexpr uint64_t kMinMaterialBytes = kMinStringBytes + 14 * 4 + 4;
// A nonempty id and path (10), 16 skipped bytes, then the usage and the two wrap names, which may
// be empty (12): 38 bytes.
constexpr uint64_t kMinTextureBytes = 2 * (kMinStringBytes + 1) + 16 + 3 * kMinStringBytes;
constexpr uint64_t kMinBoneBytes = kMinStringBytes + kMatrixBytes;
constexpr uint64_t kMinLinkBytes = 2 * kMinStringBytes + kMatrixBytes;
// An id, the skeleton flag byte, the matrix, the part count and the child count: 77 bytes.
constexpr uint64_t kMinNodeBytes = kMinStringBytes + 1 + kMatrixBytes + 4 + 4;
constexpr uint64_t kMinClipBytes = kMinStringBytes + 4 + 4;
constexpr uint64_t kMinTrackBytes = kMinStringBytes + 4;
// A vertex attribute of more components than this is no vertex attribute; it also keeps 4 x count in
// an int32.
constexpr uint32_t kMaxBinaryComponentCount = 64;

constexpr uint32_t kMagic = 0x00423354; // 'T', '3', 'B', 0 read little-endian

// Translates a usage number of the 0.1 and 0.2 layouts into the index parseVertexAttribName gives
// for newer files, so that later code sees one numbering. Usage 3, for example, becomes 6, the
// position of VERTEX_ATTRIB_NORMAL in that table.
int32_t legacySemantic(uint32_t usage) {
    switch (usage) {
    case 0:
        return 0;
    case 2:
        return 2;
    case 3:
        return 6;
    case 4:
        return 7;
    case 5:
        return 8;
    default:
        // Numbers without a case of their own pass through unchanged; 1 stays 1, the colour entry
        // of the same table.
        return static_cast<int32_t>(usage);
    }
}

} // namespace

// Null when the allocation fails. The caller owns the bundle and gives it back through
// destroyBundle.
Bundle3D* Bundle3D::createBundle() {
    return new (std::nothrow) Bundle3D();
}

void Bundle3D::destroyBundle(Bundle3D* bundle) {
    delete bundle;
}

Bundle3D::Bundle3D() = default;

Bundle3D::~Bundle3D() {
    clear();
}

// Releases the data of the format _binary names, so it has to run before _binary changes, or the
// previous format's data would stay held. The path and the version are left alone, which lets fail
// still name the file after a clear.
void Bundle3D::clear() {
    if (_binary) {
        FileBuffer().swap(_binaryData); // frees the bytes, not only the size
        // The reader points into the bytes just freed, so it is reset to an empty range along with
        // them.
        _reader.init(nullptr, 0);
        _references.clear();
    } else {
        _json.reset();
    }
}

// Returns false so that a loader can log and leave in one statement. A reason longer than 255
// characters is cut by vsnprintf, which still terminates it.
bool Bundle3D::fail(const char* section, const char* format, ...) const {
    char reason[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    log("bundle3d: '%s' %s: %s", _loadedPath.empty() ? "(none)" : _loadedPath.c_str(), section, reason);
    return false;
}

bool Bundle3D::load(const std::string& path) {
    if (path.empty()) {
        log("bundle3d: load of an empty path");
        return false;
    }
    // Loading the same path again keeps the data already read. A failed load empties the path, so
    // a second try does read the file again.
    if (path == _loadedPath) {
        return true;
    }
    // The directory keeps its trailing slash because texture names are appended to it directly:
    // "models/orc.t3b" gives "models/", and a bare "orc.t3b" gives an empty string.
    const size_t slash = path.rfind('/');
    _directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);

    const std::string extension = FileUtils::getInstance()->getFileExtension(path);
    bool loaded = false;
    // The sections name the file in their log lines; a failed load empties it again.
    _loadedPath = path;
    if (extension == ".t3t") {
        // Runs while _binary still describes the bundle loaded before, which is what clear goes
        // by.
        clear();
        _binary = false;
        loaded = readJsonFile(path);
    } else if (extension == ".t3b") {
        clear();
        _binary = true;
        loaded = readBinaryFile(path);
    } else {
        log("bundle3d: '%s' is neither a .t3b nor a .t3t bundle", path.c_str());
    }
    if (!loaded) {
        _loadedPath.clear();
    }
    return loaded;
}

// Reads the header alone: magic, two version bytes, the reference count, then the references. The
// sections are read later, on request, from the bytes kept in _binaryData. Each failure clears
// first, so no half-read header stays behind.
bool Bundle3D::readBinaryFile(const std::string& path) {
    if (!FileUtils::getInstance()->getDataIntoBuffer(path, &_binaryData) || _binaryData.empty()) {
        clear();
        return fail("header", "the file is missing or empty");
    }
    _reader.init(_binaryData.data(), static_cast<int64_t>(_binaryData.size()));

    uint32_t magic = 0;
    if (!_reader.readValue(&magic) || magic != kMagic) {
        clear();
        return fail("header", "not a binary bundle (bad magic)");
    }
    uint8_t versionBytes[2] = {};
    if (_reader.read(versionBytes, 1, 2) != 2) {
        clear();
        return fail("header", "the version is cut short");
    }
    char version[16];
    // The bytes 0 and 4 become the text "0.4", the form versionIs compares.
    std::snprintf(version, sizeof version, "%d.%d", versionBytes[0], versionBytes[1]);
    _version = version;

    uint32_t referenceCount = 0;
    if (!_reader.readValue(&referenceCount)) {
        clear();
        return fail("header", "the reference count is cut short");
    }
    if (!_reader.canHold(referenceCount, kMinReferenceBytes)) {
        clear();
        return fail("header", "%u references cannot fit in the %lld bytes left", referenceCount,
                    static_cast<long long>(_reader.bytesLeft()));
    }
    // The count has passed the check against the bytes left, so a damaged word cannot ask for
    // billions of entries here.
    _references.resize(referenceCount);
    for (uint32_t i = 0; i < referenceCount; ++i) {
        BundleReference& reference = _references[i];
        // The chain reads the fields in stored order and stops at the first that fails.
        if (!_reader.readString(&reference.id) || reference.id.empty() ||
            !_reader.readValue(&reference.type) || !_reader.readValue(&reference.offset)) {
            clear();
            return fail("header", "reference %u has an empty id or is cut short", i);
        }
    }
    return true;
}

// Moves the reader to the first reference of the type, in file order; an empty id accepts any
// reference of that type. False means either that nothing matches or that the seek failed.
bool Bundle3D::findReference(uint32_t type, const std::string& id) {
    for (const BundleReference& reference : _references) {
        if (reference.type == type && (id.empty() || reference.id == id)) {
            // Origin 0 counts from the start of the file; the loaders use origin 1 to skip ahead
            // from the current position.
            return _reader.seek(reference.offset, 0);
        }
    }
    return false;
}

// Tells readBinaryNode to drop the stored transform of certain nodes. Files of 0.1 and 0.2 are
// listed too, although loadNodes builds their nodes from the skin without going through
// readBinaryNode.
bool Bundle3D::usesIdentityForSkinnedNodes() const {
    return versionIs({"0.1", "0.2", "0.3", "0.4", "0.5", "0.6"});
}

// Wraps resolveTexturePath for the section loaders, adding the bundle's directory and the log
// line.
bool Bundle3D::textureFileName(const char* section, const std::string& storedPath,
                               std::string* outFileName) const {
    std::string reason;
    if (!resolveTexturePath(_directory, storedPath, outFileName, &reason)) {
        // The reason is passed as an argument, not as the format, since it quotes a path from the
        // file that may contain a percent sign.
        return fail(section, "%s", reason.c_str());
    }
    return true;
}

// Turns a path stored in a model into a file name beside the model: "skin.png" with the directory
// "models/" gives "models/skin.png". On failure outFileName is empty and outReason says why.
bool Bundle3D::resolveTexturePath(const std::string& directory, const std::string& storedPath,
                                  std::string* outFileName, std::string* outReason) {
    outFileName->clear();
    // No path is not an error: the result is true with an empty file name, and the caller decides
    // what that means.
    if (storedPath.empty()) {
        return true;
    }
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils->isAbsolutePath(storedPath)) {
        *outReason = tessel::joinText("path '", storedPath, "' is absolute");
        return false;
    }
    // Inside the root the model lies in (the resource folder, a search path or the writable folder; for
    // a relative model path, the search paths); a model elsewhere keeps its files in its own folder and
    // below.
    if (fileUtils->fullPathFromRelativeFile(storedPath, directory + "model").empty()) {
        *outReason =
            tessel::joinText("path '", storedPath, "' climbs out of the root folder the model lies in");
        return false;
    }
    // The folder test looks the writable folder up on disk: it runs only for a path that climbs.
    std::string normalized;
    // Refuses only when all three tests hold. A path that climbs is therefore accepted when the
    // model's absolute directory lies under a search path or the writable folder.
    if (fileUtils->isAbsolutePath(directory) && !FileUtils::normalizeRelativePath(storedPath, &normalized) &&
        !isInsideResourceRoots(directory)) {
        *outReason = tessel::joinText("path '", storedPath, "' climbs out of the model's folder");
        return false;
    }
    *outFileName = directory + storedPath;
    return true;
}

// A plain text comparison of prefixes: "/data/app/models/" lies inside the root "/data/app/". The
// directory is compared as given, without being normalized.
bool Bundle3D::isInsideResourceRoots(const std::string& directory) {
    FileUtils* fileUtils = FileUtils::getInstance();
    auto startsWith = [&directory](const std::string& root) {
        // An empty root is a prefix of every string and would make any directory count as inside,
        // so it is skipped.
        return !root.empty() && directory.compare(0, root.size(), root) == 0;
    };
    for (const std::string& searchPath : fileUtils->getSearchPaths()) {
        if (startsWith(searchPath)) {
            return true;
        }
    }
    return startsWith(fileUtils->getWritablePath());
}

// ---------------------------------------------------------------------------------------------------
// Sections

bool Bundle3D::loadMeshDatas(MeshDatas* meshDatas) {
    // The output is emptied before reading, so data from an earlier call does not mix with the new
    // meshes.
    meshDatas->reset();
    bool loaded = false;
    if (_binary) {
        // The two oldest versions store a single mesh with no part ids, which needs a reader of
        // its own.
        loaded = versionIs({"0.1", "0.2"}) ? loadBinaryMeshesLegacy(meshDatas) : loadBinaryMeshes(meshDatas);
    } else {
        loaded = loadJsonMeshes(meshDatas);
    }
    // The binary readers put each mesh in the list before filling it, so a failure can leave a
    // partial one there; this second reset drops it.
    if (!loaded) {
        meshDatas->reset();
    }
    return loaded;
}

// Unlike loadMeshDatas, there is no reset after a failure: materials read before the failing one
// stay in the list, so the return value has to be checked.
bool Bundle3D::loadMaterials(MaterialDatas* materialDatas) {
    materialDatas->reset();
    return _binary ? loadBinaryMaterials(materialDatas) : loadJsonMaterials(materialDatas);
}

// The id is ignored; a binary file gives its first skin section.
bool Bundle3D::loadSkinData(const std::string& /*id*/, SkinData* skinData) {
    skinData->reset();
    return _binary ? loadBinarySkin(skinData) : loadJsonSkin(skinData);
}

// For a binary bundle, an empty clip name asks for the first clip found.
bool Bundle3D::loadAnimationData(const std::string& clipName, AnimationClipData* animationData) {
    animationData->reset();
    return _binary ? loadBinaryAnimation(clipName, animationData)
                   : loadJsonAnimation(clipName, animationData);
}

// Does not reset the output: the binary paths append to whatever nodeDatas already holds.
bool Bundle3D::loadNodes(NodeDatas* nodeDatas) {
    if (_binary) {
        return versionIs({"0.1", "0.2"}) ? loadNodesFromSkin(nodeDatas) : loadBinaryNodes(nodeDatas);
    }
    return loadJsonNodes(nodeDatas);
}

// Reads a 32-bit count and that many 16-bit indices, leaving the reader just past them.
// vertexCount is the number of whole vertices in the mesh, and an index at or above it fails the
// load.
bool Bundle3D::readIndices(const char* section, uint64_t vertexCount, std::vector<uint16_t>* outIndices) {
    uint32_t indexCount = 0;
    if (!_reader.readValue(&indexCount)) {
        return fail(section, "an index count is cut short");
    }
    if (!_reader.canHold(indexCount, 2)) {
        return fail(section, "%u indices cannot fit in the %lld bytes left", indexCount,
                    static_cast<long long>(_reader.bytesLeft()));
    }
    outIndices->clear();
    // A part without indices is valid and leaves an empty list, whatever the vertex count.
    if (indexCount == 0) {
        return true;
    }
    // Copied and checked in one pass over the file's bytes, nothing filled with zeros first. Every 16-bit
    // index fits a mesh of more than 65,535 vertices; none fits a mesh without a whole vertex.
    IndexCheck check;
    // Without vertices even index 0 is wrong, but the limit below cannot go under 0 and would let
    // it through, so the check starts out as failed.
    check.past = vertexCount == 0 ? 1 : 0;
    // 100 vertices allow indices up to 99. 70,000 vertices would allow 69,999, which is cut to
    // 65,535, the largest value a 16-bit index can hold.
    const auto largestAllowed =
        static_cast<uint16_t>(vertexCount == 0 ? 0 : std::min<uint64_t>(vertexCount - 1, 0xFFFF));
    // The reader hands over a pointer to the check, not the check itself, because assign may copy
    // the iterators and all copies have to report to the same place.
    const StoredIndexRun first(_reader.current(), 2, CheckedIndexRead{&check, largestAllowed});
    outIndices->assign(first, first.after(indexCount));
    // Building the list from current() does not move the reader, so it is stepped past the indices
    // here.
    _reader.seek(int64_t(indexCount) * 2, 1);
    // The offending index is looked for only on failure.
    if (check.past != 0) {
        // The list cannot be empty here, as a count of zero has already returned. With no vertices
        // the very first index matches, so there is one to print.
        const auto offender = std::find_if(outIndices->begin(), outIndices->end(),
                                           [vertexCount](uint16_t index) { return index >= vertexCount; });
        return fail(section, "index %u is past the %llu vertices", *offender,
                    static_cast<unsigned long long>(vertexCount));
    }
    return true;
}

namespace {

// The vertex floats of a mesh, bounded by the bytes left; false when cut short or empty.
bool readVertexFloats(BundleReader* reader, MeshData* mesh, uint32_t* outCount) {
    uint32_t floatCount = 0;
    if (!reader->readValue(&floatCount) || floatCount == 0 || !reader->canHold(floatCount, 4)) {
        *outCount = floatCount;
        // The count goes out on failure as well, because the callers print it in their message.
        return false;
    }
    // Built from the stored floats in one copy (they may sit at any byte offset), not zeroed first.
    const StoredRun<float> first(reader->current());
    mesh->vertexFloats.assign(first, first.after(floatCount));
    // Widened before multiplying: a 32-bit count times four may need more than 32 bits.
    reader->seek(int64_t(floatCount) * 4, 1);
    *outCount = floatCount;
    return true;
}

} // namespace

// Reads the single mesh of a 0.1 or 0.2 file: pairs of usage and component count, the vertex
// floats, then one index list that becomes the mesh's one part. A partial mesh left by a failure
// is dropped by loadMeshDatas.
bool Bundle3D::loadBinaryMeshesLegacy(MeshDatas* meshDatas) {
    const char* section = "mesh section";
    if (!findReference(kMeshesSection, "")) {
        return fail(section, "the file has none");
    }
    auto* mesh = new MeshData;
    // Listed before it is filled, so an early return below does not lose the pointer.
    meshDatas->meshDatas.push_back(mesh);
    uint32_t attributeCount = 0;
    if (!_reader.readValue(&attributeCount) || attributeCount == 0 ||
        !_reader.canHold(attributeCount, kMinLegacyAttributeBytes)) {
        return fail(section, "attribute count %u is zero, cut short or past the bytes left", attributeCount);
    }
    mesh->attributes.resize(attributeCount);
    for (MeshVertexAttrib& attribute : mesh->attributes) {
        uint32_t usage = 0;
        uint32_t componentCount = 0;
        if (!_reader.readValue(&usage) || !_reader.readValue(&componentCount)) {
            return fail(section, "an attribute is cut short");
        }
        // Checked before the conversion to int32 and the multiplication by four below.
        if (componentCount > kMaxBinaryComponentCount) {
            return fail(section, "an attribute of %u components", componentCount);
        }
        attribute.semantic = legacySemantic(usage);
        attribute.componentCount = static_cast<int32_t>(componentCount);
        attribute.componentType = 0x1406; // GL_FLOAT
        attribute.byteSize = attribute.componentCount * 4;
    }
    const int32_t stride = mesh->strideInBytes();
    // The vertex count below divides by the floats of one vertex, so a layout without components
    // must stop here.
    if (stride == 0) {
        return fail(section, "the vertex layout has a stride of 0");
    }
    uint32_t floatCount = 0;
    if (!readVertexFloats(&_reader, mesh, &floatCount)) {
        return fail(section, "vertex float count %u is zero, cut short or past the bytes left", floatCount);
    }
    mesh->vertexFloatCount = static_cast<int32_t>(floatCount);
    // A stride of 32 bytes is 8 floats a vertex: 100 floats make 12 whole vertices, and the 4
    // floats left over count for none, so index 12 is refused.
    const uint64_t vertexCount = floatCount / static_cast<uint32_t>(stride / 4);
    mesh->partIndices.emplace_back();
    if (!readIndices(section, vertexCount, &mesh->partIndices.back())) {
        return false;
    }
    // This layout stores no box, so it is computed from the vertices the indices use.
    mesh->partBoxes.push_back(computePartBox(*mesh, stride, mesh->partIndices.back()));
    return true;
}

// Reads the layout used from 0.3 on: for each mesh the named attributes, the vertex floats and the
// parts, each part with an id, its indices and, in newer files, a box.
bool Bundle3D::loadBinaryMeshes(MeshDatas* meshDatas) {
    const char* section = "mesh section";
    if (!findReference(kMeshesSection, "")) {
        return fail(section, "the file has none");
    }
    uint32_t meshCount = 0;
    if (!_reader.readValue(&meshCount)) {
        return fail(section, "the mesh count is cut short");
    }
    if (!_reader.canHold(meshCount, kMinMeshBytes)) {
        return fail(section, "%u meshes cannot fit in the %lld bytes left", meshCount,
                    static_cast<long long>(_reader.bytesLeft()));
    }
    // Versions 0.1 and 0.2 have gone to the legacy reader, so the files left without stored boxes
    // are 0.3 to 0.5. A version not listed is read as having them.
    const bool boxesStored = !versionIs({"0.3", "0.4", "0.5"});
    for (uint32_t m = 0; m < meshCount; ++m) {
        auto* mesh = new MeshData;
        meshDatas->meshDatas.push_back(mesh);
        uint32_t attributeCount = 0;
        if (!_reader.readValue(&attributeCount) || attributeCount == 0 ||
            !_reader.canHold(attributeCount, kMinAttributeBytes)) {
            return fail(section, "mesh %u: attribute count %u is zero, cut short or past the bytes left", m,
                        attributeCount);
        }
        mesh->attributeCount = static_cast<int32_t>(attributeCount);
        mesh->attributes.resize(attributeCount);
        for (MeshVertexAttrib& attribute : mesh->attributes) {
            uint32_t componentCount = 0;
            std::string typeName;
            std::string attributeName;
            if (!_reader.readValue(&componentCount) || !_reader.readString(&typeName) ||
                !_reader.readString(&attributeName)) {
                return fail(section, "mesh %u: an attribute is cut short", m);
            }
            if (componentCount > kMaxBinaryComponentCount) {
                return fail(section, "mesh %u: an attribute of %u components", m, componentCount);
            }
            attribute.componentCount = static_cast<int32_t>(componentCount);
            // An unknown type name gives 0 and an unknown attribute name gives -1; neither fails
            // the load here.
            attribute.componentType = parseGLEnum(typeName);
            attribute.semantic = parseVertexAttribName(attributeName);
            // Four bytes a component whatever the type name says, because the vertices are stored
            // and read as floats.
            attribute.byteSize = attribute.componentCount * 4;
        }
        const int32_t stride = mesh->strideInBytes();
        if (stride == 0) {
            return fail(section, "mesh %u: the vertex layout has a stride of 0", m);
        }
        uint32_t floatCount = 0;
        if (!readVertexFloats(&_reader, mesh, &floatCount)) {
            return fail(section, "mesh %u: vertex float count %u is zero, cut short or past the bytes left",
                        m, floatCount);
        }
        // Floats that do not fill a last whole vertex are not counted, so no index may point at
        // them.
        const uint64_t vertexCount = floatCount / static_cast<uint32_t>(stride / 4);
        uint32_t partCount = 1; // an older writer's files may stop before the word
        _reader.readValue(&partCount);
        if (!_reader.canHold(partCount, kMinPartBytes)) {
            return fail(section, "mesh %u: %u parts cannot fit in the %lld bytes left", m, partCount,
                        static_cast<long long>(_reader.bytesLeft()));
        }
        for (uint32_t p = 0; p < partCount; ++p) {
            std::string partId;
            if (!_reader.readString(&partId)) {
                return fail(section, "mesh %u: part %u's id is cut short", m, p);
            }
            mesh->partIds.push_back(partId);
            // The id, the indices and the box are appended in the same turn, so position p means
            // the same part in all three lists.
            mesh->partIndices.emplace_back();
            // readIndices has logged the reason already, so only the result is passed on.
            if (!readIndices(section, vertexCount, &mesh->partIndices.back())) {
                return false;
            }
            if (boxesStored) {
                float box[6];
                // Two corners of three floats each, 24 bytes. They are checked first because the
                // result of the read below is not tested.
                if (_reader.bytesLeft() < 24) {
                    return fail(section, "mesh %u: part '%s''s box is cut short", m, partId.c_str());
                }
                _reader.read(box, 4, 6);
                mesh->partBoxes.emplace_back(Vec3(box[0], box[1], box[2]), Vec3(box[3], box[4], box[5]));
            } else {
                mesh->partBoxes.push_back(computePartBox(*mesh, stride, mesh->partIndices.back()));
            }
            mesh->partCount = static_cast<int32_t>(mesh->partIndices.size());
        }
    }
    return true;
}

// Covers three layouts: 0.1 stores one bare texture path, 0.2 a list of bare paths, and later
// versions full materials with an id and any number of textures.
bool Bundle3D::loadBinaryMaterials(MaterialDatas* materialDatas) {
    const char* section = "material section";
    if (!findReference(kMaterialsSection, "")) {
        return fail(section, "the file has none");
    }
    // Makes a material without an id from a bare path, with that file as its one diffuse texture,
    // so both old layouts give the same shape of data as the new one.
    auto addPathMaterial = [&](const std::string& path) {
        MaterialData material;
        TextureData texture;
        if (!textureFileName(section, path, &texture.filename)) {
            return false;
        }
        texture.usage = TextureUsage::Diffuse;
        material.textures.push_back(texture);
        materialDatas->materials.push_back(material);
        return true;
    };
    if (_version == "0.1") {
        std::string path;
        if (!_reader.readString(&path) || path.empty()) {
            return fail(section, "the texture path is empty or cut short");
        }
        return addPathMaterial(path);
    }
    uint32_t materialCount = 1; // older writers may leave the word out
    _reader.readValue(&materialCount);
    if (_version == "0.2") {
        if (!_reader.canHold(materialCount, kMinStringBytes)) {
            return fail(section, "%u materials cannot fit in the bytes left", materialCount);
        }
        // Unlike the single path of 0.1, an empty path is no failure in this list: the materials
        // found before it are kept.
        for (uint32_t i = 0; i < materialCount; ++i) {
            std::string path;
            if (!_reader.readString(&path)) {
                return fail(section, "material %u's texture path is cut short", i);
            }
            if (path.empty()) {
                return true; // an empty path ends the list
            }
            if (!addPathMaterial(path)) {
                return false;
            }
        }
        return true;
    }
    if (!_reader.canHold(materialCount, kMinMaterialBytes)) {
        return fail(section, "%u materials cannot fit in the %lld bytes left", materialCount,
                    static_cast<long long>(_reader.bytesLeft()));
    }
    for (uint32_t i = 0; i < materialCount; ++i) {
        MaterialData material;
        // The 56 bytes are checked here because the result of the seek that skips them is not
        // tested.
        if (!_reader.readString(&material.id) || _reader.bytesLeft() < 14 * 4) {
            return fail(section, "material %u is cut short", i);
        }
        _reader.seek(14 * 4, 1); // colours and shininess: the built-in materials do not use them
        uint32_t textureCount = 1;
        _reader.readValue(&textureCount);
        if (!_reader.canHold(textureCount, kMinTextureBytes)) {
            return fail(section, "material '%s': %u textures cannot fit in the bytes left",
                        material.id.c_str(), textureCount);
        }
        for (uint32_t t = 0; t < textureCount; ++t) {
            TextureData texture;
            std::string path;
            std::string usage;
            std::string wrapU;
            std::string wrapV;
            if (!_reader.readString(&texture.id) || texture.id.empty() || !_reader.readString(&path) ||
                path.empty()) {
                return fail(section, "material '%s': texture %u has an empty id or path", material.id.c_str(),
                            t);
            }
            // The 16 bytes are skipped inside the chain, before the usage, so the order of these
            // conditions is the order of the fields in the file.
            if (_reader.bytesLeft() < 16 || !_reader.seek(16, 1) || !_reader.readString(&usage) ||
                !_reader.readString(&wrapU) || !_reader.readString(&wrapV)) {
                return fail(section, "material '%s': texture '%s' is cut short", material.id.c_str(),
                            texture.id.c_str());
            }
            // One refused texture path fails the whole section.
            if (!textureFileName(section, path, &texture.filename)) {
                return false;
            }
            texture.usage = parseTextureUsage(usage);
            // A wrap name other than REPEAT or CLAMP that the table does not know becomes 0.
            texture.wrapU = parseGLEnum(wrapU);
            texture.wrapV = parseGLEnum(wrapV);
            material.textures.push_back(texture);
        }
        materialDatas->materials.push_back(material);
    }
    return true;
}

// Reads the skin's bones first, then the root and the parent links that form the node tree. Nodes
// share one numbering, bones first and extra nodes after them: with 3 bones, the first name that
// is not a bone gets index 3. rootIndex and childrenOf use these numbers.
bool Bundle3D::loadBinarySkin(SkinData* skinData) {
    const char* section = "skin section";
    if (!findReference(kSkinSection, "")) {
        return fail(section, "the file has none");
    }
    std::string skinId;
    Mat4 skipped;
    // The matrix is read only to move past it.
    if (!_reader.readString(&skinId) || !_reader.readMatrix(&skipped)) {
        return fail(section, "the skin's id or matrix is cut short");
    }
    uint32_t boneCount = 0;
    // A skin without bones is an error, not an empty result.
    if (!_reader.readValue(&boneCount) || boneCount == 0) {
        return fail(section, "the skin has no bones");
    }
    if (!_reader.canHold(boneCount, kMinBoneBytes)) {
        return fail(section, "%u bones cannot fit in the %lld bytes left", boneCount,
                    static_cast<long long>(_reader.bytesLeft()));
    }
    skinData->boneNames.reserve(boneCount);
    skinData->inverseBindPoses.reserve(boneCount);
    for (uint32_t i = 0; i < boneCount; ++i) {
        std::string name;
        Mat4 inverseBindPose;
        if (!_reader.readString(&name) || !_reader.readMatrix(&inverseBindPose)) {
            return fail(section, "bone %u is cut short", i);
        }
        skinData->boneNames.push_back(name);
        skinData->inverseBindPoses.push_back(inverseBindPose);
    }
    // One transform for each bone, identity until the root or a link below names that bone and
    // supplies its own.
    skinData->boneTransforms.assign(boneCount, Mat4::IDENTITY);

    // Records a node met with its transform; an extra node met before (as a parent) has its identity
    // placeholder replaced, so that the extra names and transforms stay parallel.
    auto recordNode = [skinData](const std::string& name, const Mat4& transform) {
        int32_t index = skinData->getBoneIndex(name);
        if (index < 0) {
            // The name and the transform are appended together, and the index is looked up again
            // afterwards because only then does the name have one.
            skinData->addExtraNodeName(name);
            skinData->extraNodeTransforms.push_back(transform);
            index = skinData->getBoneIndex(name);
        } else if (Mat4* stored = skinData->transformAt(index)) {
            *stored = transform;
        }
        return index;
    };

    std::string rootName;
    Mat4 rootTransform;
    if (!_reader.readString(&rootName)) {
        return fail(section, "the root's name is cut short");
    }
    _reader.readMatrix(&rootTransform); // older writers may leave it out: the identity stays
    skinData->rootIndex = recordNode(rootName, rootTransform);

    uint32_t linkCount = 0;
    // When the count is missing it stays 0, and the skin loads with a root and no links.
    _reader.readValue(&linkCount);
    if (!_reader.canHold(linkCount, kMinLinkBytes)) {
        return fail(section, "%u links cannot fit in the %lld bytes left", linkCount,
                    static_cast<long long>(_reader.bytesLeft()));
    }
    // Each link names a node, its parent and the node's transform. Parents may come later in the
    // file than their children.
    for (uint32_t i = 0; i < linkCount; ++i) {
        std::string name;
        std::string parentName;
        Mat4 transform;
        if (!_reader.readString(&name) || !_reader.readString(&parentName) ||
            !_reader.readMatrix(&transform)) {
            return fail(section, "link %u is cut short", i);
        }
        // The node is recorded before its parent is looked up, so a new node takes the lower index
        // when both names are new.
        const int32_t index = recordNode(name, transform);
        int32_t parentIndex = skinData->getBoneIndex(parentName);
        if (parentIndex < 0) {
            // A parent not met yet: identity until the file names it as a node.
            skinData->addExtraNodeName(parentName);
            skinData->extraNodeTransforms.push_back(Mat4::IDENTITY);
            parentIndex = skinData->getBoneIndex(parentName);
        }
        // Recorded as the file states it: a child may be listed twice or in a loop.
        // loadNodesFromSkin sorts that out when it builds the tree.
        skinData->childrenOf[parentIndex].push_back(index);
    }
    return true;
}

namespace {

// Floats a key stores for its flags: a rotation (4), a scale (3), a translation (3).
constexpr uint8_t kKeyFloats[8] = {0, 4, 3, 7, 3, 7, 6, 10};

// The three key lists of one bone.
struct KeyLists {
    std::vector<QuatKeyFrame>* rotations;
    std::vector<Vec3KeyFrame>* scales;
    std::vector<Vec3KeyFrame>* translations;
};

// Appends the values a key's flags name, stored from `value` on, with the key's time (its first word).
inline void appendKeyValues(const char* key, const char* value, uint8_t flags, const KeyLists& lists) {
    // Tests the low three bits alone, so readTrackKeys can pass the flag byte unmasked.
    if (flags & 1) {
        // The offset is the distance from the key's start to the value, since the time is read
        // from the start. After the time and the flag byte a rotation sits at 5, and a scale
        // behind it at 21.
        lists.rotations->push_back(storedValue<QuatKeyFrame>(key, size_t(value - key)));
        value += 16;
    }
    if (flags & 2) {
        lists.scales->push_back(storedValue<Vec3KeyFrame>(key, size_t(value - key)));
        value += 12;
    }
    if (flags & 4) {
        lists.translations->push_back(storedValue<Vec3KeyFrame>(key, size_t(value - key)));
    }
}

// Notes whether a key's flags differ from those of the track's first key (the note is never cleared).
struct FlagCheck {
    uint8_t differs = 0;
};

// Reads a key frame from its key's bytes and, as it does, checks the key's flags (the byte after the time):
// the first list a same-size run is copied into checks every key of the run in the same pass.
template <typename Key> struct FlagCheckedRead {
    size_t valueOffset;
    // A pointer, because the list's insert may copy this object with its iterators and the copies
    // must share one result.
    FlagCheck* check;
    uint8_t flags;
    Key operator()(const char* key) const {
        // The exclusive or is zero when the flags agree, and the or gathers differences without a
        // branch: flags 5 against a first key of 7 leave 2.
        check->differs |= static_cast<uint8_t>((static_cast<uint8_t>(key[4]) & 7) ^ flags);
        return storedValue<Key>(key, valueOffset);
    }
};

// Copies keys of `keyBytes` each, all of them inside the bytes, and all of the first one's `flags` (only
// checked when `checkFlags`: the layouts storing every value have no flag byte); stops at the first key whose
// flags differ. Each list is built straight from the stored keys, sized once and nothing filled with defaults
// first; the first list also checks the flags, so that the others copy only the keys before a differing one.
// Returns the keys copied.
template <bool checkFlags>
uint64_t appendSameSizeKeys(const char* bytes, uint64_t keyCount, uint64_t keyBytes, size_t valueOffset,
                            uint8_t flags, const KeyLists& lists) {
    // Starts as the whole run and is lowered by the first list if a key's flags differ, so that
    // the later lists copy just the keys before it.
    uint64_t count = keyCount;
    // Has no bound of its own: it may be called only once a differing key is known to exist in the
    // run, which both callers check first.
    auto firstDifferingKey = [&] {
        uint64_t k = 0;
        while ((static_cast<uint8_t>(bytes[k * keyBytes + 4]) & 7) == flags) {
            ++k;
        }
        return k;
    };
    // Without flag bytes there is nothing to check, so the first list already takes the plain
    // copy.
    bool flagsChecked = !checkFlags;
    auto append = [&](auto* list, size_t offset) {
        using Key = typename std::remove_pointer_t<decltype(list)>::value_type;
        // The plain copy, also used by the second and third list once the first has settled the
        // count.
        if (flagsChecked) {
            const StoredRun<Key> first(bytes, keyBytes, offset);
            list->insert(list->end(), first, first.after(count));
            return;
        }
        flagsChecked = true;
        const size_t before = list->size();
        FlagCheck check;
        const StoredRun<Key, FlagCheckedRead<Key>> first(bytes, keyBytes,
                                                         FlagCheckedRead<Key>{offset, &check, flags});
        // Keys after a differing one may be read at wrong positions here, but still within the run
        // the caller has bounded; the resize below removes them.
        list->insert(list->end(), first, first.after(count));
        if (check.differs != 0) {
            count = firstDifferingKey();
            // Cuts back to the keys copied correctly and keeps those the list held before, as when
            // an earlier track named the same bone.
            list->resize(before + count);
        }
    };
    // An absent value takes no space. With values starting at 5, flags 7 put the scale at 21 and
    // the translation at 33, while flags 6, without a rotation, put them at 5 and 17.
    const size_t scaleOffset = valueOffset + (flags & 1u) * 16;
    const size_t translationOffset = scaleOffset + ((flags >> 1) & 1u) * 12;
    if (flags & 1) {
        append(lists.rotations, valueOffset);
    }
    if (flags & 2) {
        append(lists.scales, scaleOffset);
    }
    if (flags & 4) {
        append(lists.translations, translationOffset);
    }
    // Still unchecked means that no list was built, which happens when the first key's flags are
    // 0.
    if (!flagsChecked) {
        // Keys that store no value: only their flags are read.
        uint8_t differs = 0;
        for (uint64_t k = 0; k < keyCount; ++k) {
            differs |= static_cast<uint8_t>((static_cast<uint8_t>(bytes[k * keyBytes + 4]) & 7) ^ flags);
        }
        count = differs == 0 ? keyCount : firstDifferingKey();
    }
    return count;
}

// Reads a track's keys into the lists; false when they run past the bytes left (the lists may then hold some
// keys). Where every key has one size (always in the layouts that store every value, and in the usual track
// whose keys all carry the first one's flags) the run is bounded once from the key count and each list built
// from it in one pass, the first also checking each key's flags; from the first key whose flags differ on,
// the keys are bounded one at a time.
bool readTrackKeys(const char* bytes, uint64_t left, uint32_t keyCount, bool allValues, const KeyLists& lists,
                   uint64_t* outBytes) {
    // The layout without flag bytes: a time and ten floats, 44 bytes a key.
    if (allValues) {
        constexpr uint64_t kKeyBytes = 4 + 10 * 4;
        if (keyCount > left / kKeyBytes) {
            return false;
        }
        // The values start at 4, right after the time, and flags 7 stand for all three values.
        // With no flags to check every key is copied, so the returned count is not needed.
        appendSameSizeKeys<false>(bytes, keyCount, kKeyBytes, 4, 0x7, lists);
        *outBytes = keyCount * kKeyBytes;
        return true;
    }
    // The first key's flag byte at offset 4 is read next. The caller passes over tracks without
    // keys, so a first key is expected here.
    if (left < 5) {
        return false;
    }
    const uint8_t firstFlags = static_cast<uint8_t>(bytes[4]) & 7;
    // The time, the flag byte and the floats: 45 bytes for flags 7, 21 for a rotation alone, 5 for
    // no values.
    const uint64_t keyBytes = 5 + 4 * uint64_t(kKeyFloats[firstFlags]);
    uint64_t done = 0;
    // If the bytes left are too few for a uniform run, later keys may still be smaller than the
    // first, so nothing is copied here and the loop below reads every key on its own.
    if (keyCount <= left / keyBytes) {
        done = appendSameSizeKeys<true>(bytes, keyCount, keyBytes, 5, firstFlags, lists);
    }
    uint64_t used = done * keyBytes;
    // Goes on after the uniform run. If 10 keys start with flags 7 and key 6, counted from 0, has
    // flags 1, then 6 keys are done, 270 bytes are used, and key 6 takes 21 bytes.
    for (uint64_t k = done; k < keyCount; ++k) {
        // used never exceeds left, since each size is checked before it is added, so this unsigned
        // subtraction cannot wrap.
        if (left - used < 5) {
            return false;
        }
        const auto flags = static_cast<uint8_t>(bytes[used + 4]);
        const uint64_t size = 5 + 4 * uint64_t(kKeyFloats[flags & 7]);
        if (size > left - used) {
            return false;
        }
        appendKeyValues(bytes + used, bytes + used + 5, flags, lists);
        used += size;
    }
    *outBytes = used;
    return true;
}

} // namespace

// Reads one clip: its name, its length, then a track of keys for each bone. On success the reader
// stands right after the clip, where the next one starts in files that keep several in one
// section.
bool Bundle3D::readBinaryClip(AnimationClipData* animationData, std::string* outClipName) {
    const char* section = "animation section";
    std::string& clipName = *outClipName;
    if (!_reader.readString(&clipName) || !_reader.readValue(&animationData->length)) {
        return fail(section, "a clip's name or length is cut short");
    }
    uint32_t trackCount = 0;
    if (!_reader.readValue(&trackCount) || !_reader.canHold(trackCount, kMinTrackBytes)) {
        return fail(section, "clip '%s': track count %u is cut short or past the bytes left",
                    clipName.c_str(), trackCount);
    }
    const bool allValues = versionIs({"0.1", "0.2", "0.3"});
    // The smallest possible key: all ten floats in the old layouts, just a time and a flag byte in
    // the newer one.
    const uint64_t minKeyBytes = allValues ? 4 + 40 : 4 + 1;
    for (uint32_t t = 0; t < trackCount; ++t) {
        std::string boneName;
        uint32_t keyCount = 0;
        if (!_reader.readString(&boneName) || !_reader.readValue(&keyCount)) {
            return fail(section, "clip '%s': track %u is cut short", clipName.c_str(), t);
        }
        // A coarse bound using the smallest key; readTrackKeys checks the real sizes.
        if (!_reader.canHold(keyCount, minKeyBytes)) {
            return fail(section, "clip '%s': %u keys of '%s' cannot fit in the %lld bytes left",
                        clipName.c_str(), keyCount, boneName.c_str(),
                        static_cast<long long>(_reader.bytesLeft()));
        }
        // The lookup creates missing entries, so a bone with an empty track still appears in all
        // three maps. A second track for the same bone appends to the same lists.
        auto& rotations = animationData->rotationKeys[boneName];
        auto& scales = animationData->scaleKeys[boneName];
        auto& translations = animationData->translationKeys[boneName];
        if (keyCount == 0) {
            continue;
        }
        uint64_t keyBytes = 0;
        // readTrackKeys works on the raw bytes and reports how many it used; the reader moves by
        // that amount afterwards.
        if (!readTrackKeys(_reader.current(), uint64_t(_reader.bytesLeft()), keyCount, allValues,
                           {&rotations, &scales, &translations}, &keyBytes)) {
            return fail(section, "clip '%s': a key of '%s' is cut short", clipName.c_str(), boneName.c_str());
        }
        _reader.seek(int64_t(keyBytes), 1);
    }
    return true;
}

// Finds one clip by name, or the first one for an empty name. Up to 0.4 the first animation
// section is searched clip by clip; later files are looked up by a reference id for each clip, so
// "walk" is found under "walkanimation".
bool Bundle3D::loadBinaryAnimation(const std::string& clipName, AnimationClipData* animationData) {
    const char* section = "animation section";
    const bool firstSectionOnly = versionIs({"0.1", "0.2", "0.3", "0.4"});
    const std::string referenceId =
        firstSectionOnly || clipName.empty() ? std::string() : clipName + "animation";
    if (!findReference(kAnimationsSection, referenceId)) {
        return fail(section, "the file has none%s%s", referenceId.empty() ? "" : " named ",
                    referenceId.c_str());
    }
    // Only 0.3 and 0.4 store a count; the other versions hold a single clip where the reference
    // points.
    uint32_t clipCount = 1;
    if (versionIs({"0.3", "0.4"})) {
        if (!_reader.readValue(&clipCount) || !_reader.canHold(clipCount, kMinClipBytes)) {
            return fail(section, "clip count %u is cut short or past the bytes left", clipCount);
        }
    }
    for (uint32_t i = 0; i < clipCount; ++i) {
        std::string readName;
        if (!readBinaryClip(animationData, &readName)) {
            animationData->reset();
            return false;
        }
        if (clipName.empty() || readName == clipName) {
            return true;
        }
        // Clips carry no total size, so one that does not match has to be read in full to reach
        // the next, and its keys are dropped before the same object is filled again.
        animationData->reset();
    }
    return fail(section, "no clip is named '%s'", clipName.c_str());
}

// Reads a node and, by recursion, its children, and returns it to the caller, who owns it; null
// when it fails. outSkeleton is set but never cleared, so one flagged node anywhere in the tree
// marks the whole top-level node as a skeleton.
NodeData* Bundle3D::readBinaryNode(bool singleNode, int depth, bool* outSkeleton) {
    const char* section = "node section";
    // Each level of nesting is a call, so the limit keeps a deeply nested file from using up the
    // stack. Top-level nodes have depth 0.
    if (depth > kMaxNodeDepth) {
        fail(section, "nodes nested deeper than %d", kMaxNodeDepth);
        return nullptr;
    }
    // Held by a unique_ptr until the end, so the early returns below free it.
    auto node = std::make_unique<NodeData>();
    uint8_t skeletonFlag = 0;
    if (!_reader.readString(&node->id) || !_reader.readValue(&skeletonFlag) ||
        !_reader.readMatrix(&node->transform)) {
        fail(section, "a node is cut short");
        return nullptr;
    }
    if (skeletonFlag != 0) {
        *outSkeleton = true;
    }
    uint32_t partCount = 0;
    // A part takes at least two nonempty ids (10 bytes) and two counts (8), so 18 bytes.
    if (!_reader.readValue(&partCount) || !_reader.canHold(partCount, 2 * (kMinStringBytes + 1) + 8)) {
        fail(section, "node '%s': part count %u is cut short or past the bytes left", node->id.c_str(),
             partCount);
        return nullptr;
    }
    bool skinned = false;
    for (uint32_t p = 0; p < partCount; ++p) {
        auto part = std::make_unique<ModelData>();
        uint32_t boneCount = 0;
        if (!_reader.readString(&part->meshPartId) || !_reader.readString(&part->materialId) ||
            part->meshPartId.empty() || part->materialId.empty()) {
            fail(section, "node '%s': part %u has an empty mesh part or material id", node->id.c_str(), p);
            return nullptr;
        }
        if (!_reader.readValue(&boneCount) || !_reader.canHold(boneCount, kMinBoneBytes)) {
            fail(section, "node '%s': bone count %u is cut short or past the bytes left", node->id.c_str(),
                 boneCount);
            return nullptr;
        }
        part->boneNames.reserve(boneCount);
        part->inverseBindPoses.reserve(boneCount);
        for (uint32_t b = 0; b < boneCount; ++b) {
            std::string boneName;
            Mat4 inverseBindPose;
            if (!_reader.readString(&boneName) || !_reader.readMatrix(&inverseBindPose)) {
                fail(section, "node '%s': bone %u is cut short", node->id.c_str(), b);
                return nullptr;
            }
            part->boneNames.push_back(boneName);
            part->inverseBindPoses.push_back(inverseBindPose);
        }
        skinned = skinned || boneCount > 0;
        uint32_t mappingCount = 0;
        if (!_reader.readValue(&mappingCount) || !_reader.canHold(mappingCount, 4)) {
            fail(section, "node '%s': texture mappings are cut short", node->id.c_str());
            return nullptr;
        }
        // The texture mappings are not kept; they are stepped over one by one because each has its
        // own length.
        for (uint32_t u = 0; u < mappingCount; ++u) {
            uint32_t valueCount = 0;
            if (!_reader.readValue(&valueCount) || !_reader.canHold(valueCount, 4)) {
                fail(section, "node '%s': texture mappings are cut short", node->id.c_str());
                return nullptr;
            }
            _reader.seek(int64_t(valueCount) * 4, 1);
        }
        node->modelParts.push_back(part.release());
    }
    // In files up to 0.6 a node with bones, or any node of a file with one top-level node, loses
    // its stored transform. It can be decided only here, after the parts have shown whether there
    // are bones.
    if (usesIdentityForSkinnedNodes() && (skinned || singleNode)) {
        node->transform = Mat4::IDENTITY;
    }
    uint32_t childCount = 0;
    if (!_reader.readValue(&childCount) || !_reader.canHold(childCount, kMinNodeBytes)) {
        fail(section, "node '%s': child count %u is cut short or past the bytes left", node->id.c_str(),
             childCount);
        return nullptr;
    }
    for (uint32_t c = 0; c < childCount; ++c) {
        // A child that fails is left out; the reader goes on where it stopped.
        if (NodeData* child = readBinaryNode(singleNode, depth + 1, outSkeleton)) {
            // The child was released by its own call, and the pointer now belongs to this node's
            // list.
            node->children.push_back(child);
        } else if (_reader.eof()) {
            break; // nothing left to go on with
        }
    }
    return node.release();
}

// Sorts the top-level nodes into skeleton roots and model nodes by whether a skeleton flag was met
// in their tree.
bool Bundle3D::loadBinaryNodes(NodeDatas* nodeDatas) {
    const char* section = "node section";
    if (!findReference(kNodesSection, "")) {
        return fail(section, "the file has none");
    }
    uint32_t nodeCount = 0;
    if (!_reader.readValue(&nodeCount) || !_reader.canHold(nodeCount, kMinNodeBytes)) {
        return fail(section, "node count %u is cut short or past the bytes left", nodeCount);
    }
    for (uint32_t i = 0; i < nodeCount; ++i) {
        bool skeleton = false;
        // The first argument tells the whole tree whether the file has a single top-level node,
        // which matters for the transforms of older files.
        if (NodeData* node = readBinaryNode(nodeCount == 1, 0, &skeleton)) {
            (skeleton ? nodeDatas->skeletonRoots : nodeDatas->modelNodes).push_back(node);
        } else if (_reader.eof()) {
            break; // nothing left to go on with
        }
    }
    // True even when some nodes were left out; a missing section or a bad count is what fails the
    // call.
    return true;
}

// Gives 0.1 and 0.2 files the same result as newer ones: one model node with one part, and a
// skeleton tree built from the skin's links. Without a readable skin the model node is still
// added, with no bones, and the call succeeds.
bool Bundle3D::loadNodesFromSkin(NodeDatas* nodeDatas) {
    SkinData skin;
    auto modelNode = std::make_unique<NodeData>();
    auto modelPart = std::make_unique<ModelData>();
    if (loadSkinData("", &skin)) {
        const size_t boneCount = skin.boneNames.size();
        const size_t nodeCount = boneCount + skin.extraNodeNames.size();
        // Holds every node until a parent or the root list takes it; a node that nobody takes is
        // freed with this vector.
        std::vector<std::unique_ptr<NodeData>> nodes(nodeCount);
        for (size_t i = 0; i < nodeCount; ++i) {
            nodes[i] = std::make_unique<NodeData>();
            nodes[i]->id = *skin.nameAt(static_cast<int32_t>(i));
            if (const Mat4* transform = skin.transformAt(static_cast<int32_t>(i))) {
                nodes[i]->transform = *transform;
            }
        }
        // Each node gets at most one parent, and never one of its own descendants: a hostile child list
        // would otherwise make a node owned twice or a loop of owners.
        std::vector<int32_t> parentOf(nodeCount, -1);
        // Climbs from the node towards its root looking for the candidate. The step limit ends the
        // walk even if the parents formed a loop.
        auto isAncestorOrSelf = [&parentOf](int32_t candidate, int32_t node) {
            for (int32_t walk = node, steps = 0; walk >= 0 && steps <= int32_t(parentOf.size()); ++steps) {
                if (walk == candidate) {
                    return true;
                }
                walk = parentOf[size_t(walk)];
            }
            return false;
        };
        // The first pass only chooses parents, and the first valid claim wins. If node 1 is listed
        // under 2 and 2 under 1, whichever comes second is refused because it would close a loop.
        for (const auto& [parent, children] : skin.childrenOf) {
            if (parent < 0 || size_t(parent) >= nodeCount) {
                continue;
            }
            for (int32_t child : children) {
                // The root is refused as a child, so it stays on top and can be handed out on its
                // own.
                if (child < 0 || size_t(child) >= nodeCount || child == skin.rootIndex ||
                    parentOf[size_t(child)] >= 0 || isAncestorOrSelf(child, parent)) {
                    continue;
                }
                parentOf[size_t(child)] = parent;
            }
        }
        // Plain pointers taken before anything is released: once a node has gone to its parent its
        // unique_ptr is null, yet its own children still have to be attached to it.
        std::vector<NodeData*> raw(nodeCount);
        for (size_t i = 0; i < nodeCount; ++i) {
            raw[i] = nodes[i].get();
        }
        for (const auto& [parent, children] : skin.childrenOf) {
            for (int32_t child : children) {
                // The last test covers a child listed twice under the same parent: the first
                // release leaves a null pointer, so the second entry is skipped.
                if (child >= 0 && size_t(child) < nodeCount && parentOf[size_t(child)] == parent &&
                    nodes[size_t(child)]) {
                    raw[size_t(parent)]->children.push_back(nodes[size_t(child)].release());
                }
            }
        }
        if (skin.rootIndex >= 0 && size_t(skin.rootIndex) < nodeCount) {
            // Its children are attached by now, so this one pointer passes on the whole tree.
            nodeDatas->skeletonRoots.push_back(nodes[size_t(skin.rootIndex)].release());
        }
        modelPart->boneNames = skin.boneNames;
        modelPart->inverseBindPoses = skin.inverseBindPoses;
    }
    modelNode->modelParts.push_back(modelPart.release());
    nodeDatas->modelNodes.push_back(modelNode.release());
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Names

uint32_t Bundle3D::parseGLEnum(const std::string& name) {
    static const std::pair<const char*, uint32_t> kEnums[] = {
        {"GL_BYTE", 0x1400},           {"GL_UNSIGNED_BYTE", 0x1401}, {"GL_SHORT", 0x1402},
        {"GL_UNSIGNED_SHORT", 0x1403}, {"GL_INT", 0x1404},           {"GL_UNSIGNED_INT", 0x1405},
        {"GL_FLOAT", 0x1406},          {"REPEAT", 0x2901},           {"CLAMP", 0x812F},
    };
    // An exact match, case included.
    for (const auto& [text, value] : kEnums) {
        if (name == text) {
            return value;
        }
    }
    // No entry has the value 0, so 0 tells the caller that the name is unknown.
    return 0;
}

// The position in the table is the result, so "VERTEX_ATTRIB_NORMAL" gives 6. legacySemantic
// returns the same numbers, so reordering the names would break both.
int32_t Bundle3D::parseVertexAttribName(const std::string& name) {
    static const char* const kNames[] = {
        "VERTEX_ATTRIB_POSITION",   "VERTEX_ATTRIB_COLOR",        "VERTEX_ATTRIB_TEX_COORD",
        "VERTEX_ATTRIB_TEX_COORD1", "VERTEX_ATTRIB_TEX_COORD2",   "VERTEX_ATTRIB_TEX_COORD3",
        "VERTEX_ATTRIB_NORMAL",     "VERTEX_ATTRIB_BLEND_WEIGHT", "VERTEX_ATTRIB_BLEND_INDEX",
    };
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (name == kNames[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

TextureUsage Bundle3D::parseTextureUsage(const std::string& name) {
    static const char* const kNames[] = {"NONE",      "DIFFUSE", "EMISSIVE", "AMBIENT",      "SPECULAR",
                                         "SHININESS", "NORMAL",  "BUMP",     "TRANSPARENCY", "REFLECTION"};
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (name == kNames[i]) {
            // Counted from 1: "NONE" gives 1 and "DIFFUSE" 2. The names must therefore stay in the
            // order of the enum's values.
            return static_cast<TextureUsage>(i + 1);
        }
    }
    return TextureUsage::Unknown;
}

// Compares text, not order. As the callers list the old versions, a version in none of the lists
// is read with the newest layout.
bool Bundle3D::versionIs(std::initializer_list<const char*> texts) const {
    for (const char* text : texts) {
        if (_version == text) {
            return true;
        }
    }
    return false;
}

// The box around the vertices a part's indices use, taking the first three floats of each vertex
// as its position. Vertices no index names do not count.
AABB Bundle3D::computePartBox(const MeshData& meshData, int32_t strideInBytes,
                              const std::vector<uint16_t>& indices) {
    AABB box;
    // Fewer than three floats a vertex hold no position, so the box stays as constructed.
    if (strideInBytes < 12) {
        return box;
    }
    // A stride of 32 bytes is 8 floats, so index 2 reads its position from floats 16 to 18.
    const size_t floatsPerVertex = size_t(strideInBytes) / 4;
    for (uint16_t index : indices) {
        const size_t first = size_t(index) * floatsPerVertex;
        // An index whose position would run past the floats is passed over, which keeps the reads
        // below in range for any index list.
        if (first + 3 > meshData.vertexFloats.size()) {
            continue;
        }
        const Vec3 position(meshData.vertexFloats[first], meshData.vertexFloats[first + 1],
                            meshData.vertexFloats[first + 2]);
        box.updateMinMax(&position, 1);
    }
    return box;
}

} // namespace tessel
