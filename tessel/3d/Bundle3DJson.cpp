// The ".t3t" side of Bundle3D: the JSON bundle parsed in place, and its section readers. Every member is
// checked for its type (and arrays for their length) before it is read.
#include <rapidjson/error/en.h>

#include "3d/Bundle3D.h"
#include "3d/Bundle3DJsonState.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "platform/FileUtils.h"

namespace tessel {

namespace {

using JsonValue = rapidjson::Value;

// Upper bound for an attribute's "size": it keeps the byte size worked out from it small, at most
// 64 * 4 = 256 bytes per attribute.
constexpr int kMaxJsonComponentCount = 64;

// Looks a member up by name, null when it is absent. A value that is not an object also gives
// null, because FindMember may only be called on an object. A non-object therefore reads like an
// object without the member, and callers that must tell the two apart test IsObject themselves.
const JsonValue* member(const JsonValue& object, const char* name) {
    if (!object.IsObject()) {
        return nullptr;
    }
    auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// An absent member leaves the default; a member of another type fails.
bool optionalString(const JsonValue& object, const char* name, std::string* out) {
    const JsonValue* value = member(object, name);
    if (value == nullptr) {
        return true;
    }
    if (!value->IsString()) {
        return false;
    }
    // Copied by length rather than up to the first zero byte, since a JSON text may hold an
    // escaped zero character. The copy also leaves the result independent of the parsed document.
    out->assign(value->GetString(), value->GetStringLength());
    return true;
}

// An empty text passes, because only presence and type are tested here; callers that need a
// non-empty name check for that themselves.
bool requiredString(const JsonValue& object, const char* name, std::string* out) {
    return member(object, name) != nullptr && optionalString(object, name, out);
}

// The caller must have checked that the value is an array and that i lies below its size. Integers
// are accepted as well as fractions, since IsNumber covers both.
bool numberAt(const JsonValue& array, rapidjson::SizeType i, float* out) {
    if (!array[i].IsNumber()) {
        return false;
    }
    *out = static_cast<float>(array[i].GetDouble());
    return true;
}

// Reads an array of exactly count numbers. The length is compared first, so out needs room for
// count floats and no more. A non-number in the middle returns false with the earlier elements
// already written, so after a failure out must not be used.
bool fixedNumbers(const JsonValue& value, rapidjson::SizeType count, float* out) {
    if (!value.IsArray() || value.Size() != count) {
        return false;
    }
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        if (!numberAt(value, i, &out[i])) {
            return false;
        }
    }
    return true;
}

// An absent matrix stays as it is (the identity).
bool optionalMatrix(const JsonValue& object, const char* name, Mat4* out) {
    const JsonValue* value = member(object, name);
    // Exactly 16 numbers, copied in file order into the matrix storage without transposing. A
    // matrix that is present but malformed fails instead of falling back to the default, and may
    // be left half overwritten.
    return value == nullptr || fixedNumbers(*value, 16, out->m);
}

// Fills the vertex layout from the mesh's "attributes", in file order. An empty list is refused
// because no vertex could be measured with it. It has to run before the vertices and indices are
// judged, as the stride comes from these entries.
bool readAttributes(const JsonValue& mesh, MeshData* meshData) {
    const JsonValue* attributes = member(mesh, "attributes");
    if (attributes == nullptr || !attributes->IsArray() || attributes->Empty()) {
        return false;
    }
    for (const JsonValue& attribute : attributes->GetArray()) {
        const JsonValue* size = member(attribute, "size");
        std::string type;
        std::string name;
        // "size" must be a whole number from 0 to the limit. A 0 gets through here; if it leaves
        // the whole layout without bytes, the stride check in loadJsonMeshes refuses the mesh.
        if (size == nullptr || !size->IsInt() || size->GetInt() < 0 ||
            size->GetInt() > kMaxJsonComponentCount || !requiredString(attribute, "type", &type) ||
            !requiredString(attribute, "attribute", &name)) {
            return false;
        }
        MeshVertexAttrib vertexAttrib;
        vertexAttrib.componentCount = size->GetInt();
        // Names that are not recognised do not fail the mesh: the type becomes 0 and the semantic
        // -1, and the attribute still takes its place in the layout, so the later ones keep their
        // offsets.
        vertexAttrib.componentType = Bundle3D::parseGLEnum(type);
        vertexAttrib.semantic = Bundle3D::parseVertexAttribName(name);
        // Each component counts as 4 bytes whatever the type says, because the JSON vertices are
        // stored as a list of floats. A "size" of 3 gives 12 bytes, or three floats of every
        // vertex.
        vertexAttrib.byteSize = vertexAttrib.componentCount * 4;
        meshData->attributes.push_back(vertexAttrib);
    }
    meshData->attributeCount = static_cast<int32_t>(meshData->attributes.size());
    return true;
}

// Replaces the content of out with the array's numbers. It is sized up front and filled by index;
// on a non-number it returns false and leaves the remaining elements at zero.
bool readFloats(const JsonValue& array, std::vector<float>* out) {
    if (!array.IsArray()) {
        return false;
    }
    out->resize(array.Size());
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        if (!numberAt(array, i, &(*out)[i])) {
            return false;
        }
    }
    return true;
}

// Index values must fit the 16-bit index lists and name a vertex of the mesh.
bool readIndexList(const JsonValue& array, uint64_t vertexCount, std::vector<uint16_t>* out,
                   std::string* outReason) {
    if (!array.IsArray()) {
        *outReason = "indices are not an array";
        return false;
    }
    out->resize(array.Size());
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        // IsInt is tested before GetInt because the latter may only be called on an integer value.
        // A number written as 3.0 is parsed as a double and is refused too.
        if (!array[i].IsInt() || array[i].GetInt() < 0 || array[i].GetInt() > 65535) {
            *outReason = "an index is not an integer from 0 to 65535";
            return false;
        }
        // Compared as 64-bit unsigned values, which is sound because negatives were refused above.
        // With 30 vertices, index 29 passes and 30 fails; with no vertices only an empty list
        // passes.
        if (static_cast<uint64_t>(array[i].GetInt()) >= vertexCount) {
            *outReason =
                tessel::joinText("index ", array[i].GetInt(), " is past the ", vertexCount, " vertices");
            return false;
        }
        (*out)[i] = static_cast<uint16_t>(array[i].GetInt());
    }
    return true;
}

} // namespace

// Reads and parses the whole file into a new state, settles the version text, and only then hands
// the state to the bundle. The section readers choose their layout from that version and find
// their members in the kept document.
bool Bundle3D::readJsonFile(const std::string& path) {
    Data bytes = FileUtils::getInstance()->getDataFromFile(path);
    if (bytes.getBytes() == nullptr || bytes.getSize() == 0) {
        return fail("document", "the file is missing or empty");
    }
    // Text and document share one heap object because in-place parsing leaves the document's
    // strings pointing into the text buffer. The two must live equally long, and the buffer must
    // not be changed or reallocated once parsed.
    auto state = std::make_unique<JsonState>();
    state->text.assign(bytes.getBytes(), bytes.getBytes() + bytes.getSize());
    // ParseInsitu needs a zero-terminated buffer, and the file's bytes carry no terminator. It is
    // appended before parsing, as growing the vector later could move the bytes the document
    // points to.
    state->text.push_back('\0');
    // Iterative parsing: a deeply nested hostile document must not exhaust the stack.
    state->document.ParseInsitu<rapidjson::kParseIterativeFlag>(state->text.data());
    if (state->document.HasParseError()) {
        return fail("document", "%s at byte %zu",
                    rapidjson::GetParseError_En(state->document.GetParseError()),
                    state->document.GetErrorOffset());
    }
    if (!state->document.IsObject()) {
        return fail("document", "the root is not an object");
    }
    const JsonValue* version = member(state->document, "version");
    if (version != nullptr && version->IsArray()) {
        // From here on such a file behaves like one whose version text is "1.2": it is read
        // through "mesh", "material" and "animation", and its nodes are built from the skin.
        _version = "1.2"; // the oldest writers store an array there
    } else if (version != nullptr && version->IsString()) {
        _version.assign(version->GetString(), version->GetStringLength());
    } else {
        return fail("document", "\"version\" is neither an array nor a string");
    }
    // Moving the pointer does not move the state itself, so the document's pointers into the text
    // stay valid. After an early return above, _json is still what it was before the call.
    _json = std::move(state);
    return true;
}

// Two layouts: versions "1.2" and "0.2" hold a single mesh with one unnamed part under "mesh", all
// others a list under "meshes" whose meshes have named parts. In both, the order is layout,
// stride, vertices, vertex count, then indices, since each step needs the one before it.
bool Bundle3D::loadJsonMeshes(MeshDatas* meshDatas) {
    const char* section = "\"meshes\" member";
    if (!_json) {
        return fail(section, "no bundle is loaded");
    }
    const JsonValue& root = _json->document;
    std::string reason;
    if (versionIs({"1.2", "0.2"})) {
        section = "\"mesh\" member";
        const JsonValue* meshes = member(root, "mesh");
        if (meshes == nullptr || !meshes->IsArray() || meshes->Empty()) {
            return fail(section, "missing or not a non-empty array");
        }
        // Put into the list before it is filled, so that an early return below leaves no mesh
        // outside the list. The caller deals with the half-read record when this returns false.
        auto* mesh = new MeshData;
        meshDatas->meshDatas.push_back(mesh);
        if (!readAttributes((*meshes)[0], mesh)) {
            return fail(section, "\"attributes\" are missing or malformed");
        }
        // The stride is divided by further down, so a layout without any bytes has to stop here.
        const int32_t stride = mesh->strideInBytes();
        if (stride == 0) {
            return fail(section, "the vertex layout has a stride of 0");
        }
        const JsonValue* body = member((*meshes)[0], "body");
        if (body == nullptr || !body->IsArray() || body->Empty() || !(*body)[0].IsObject()) {
            return fail(section, "\"body\" is missing or empty");
        }
        const JsonValue& first = (*body)[0];
        const JsonValue* vertexSize = member(first, "vertexsize");
        const JsonValue* vertices = member(first, "vertices");
        const JsonValue* indexNum = member(first, "indexnum");
        const JsonValue* indices = member(first, "indices");
        // The stored count must equal the real array length. The sign is tested before the cast
        // because a negative count would turn into a huge unsigned one: -1 would become
        // 4294967295.
        if (vertexSize == nullptr || !vertexSize->IsInt() || vertices == nullptr || !vertices->IsArray() ||
            vertexSize->GetInt() < 0 ||
            static_cast<rapidjson::SizeType>(vertexSize->GetInt()) != vertices->Size()) {
            return fail(section, "\"vertexsize\" does not match \"vertices\"");
        }
        if (indexNum == nullptr || !indexNum->IsInt() || indices == nullptr || !indices->IsArray() ||
            indexNum->GetInt() < 0 ||
            static_cast<rapidjson::SizeType>(indexNum->GetInt()) != indices->Size()) {
            return fail(section, "\"indexnum\" does not match \"indices\"");
        }
        if (!readFloats(*vertices, &mesh->vertexFloats)) {
            return fail(section, "a vertex value is not a number");
        }
        mesh->vertexFloatCount = vertexSize->GetInt();
        // A stride of 32 bytes is 8 floats, so 240 floats make 30 vertices. The division rounds
        // down: 245 floats also give 30, and the incomplete last vertex cannot be indexed.
        const uint64_t vertexCount = mesh->vertexFloats.size() / size_t(stride / 4);
        mesh->partIndices.emplace_back();
        if (!readIndexList(*indices, vertexCount, &mesh->partIndices.back(), &reason)) {
            return fail(section, "%s", reason.c_str());
        }
        // This layout has no stored box, so it is computed from the vertices the part uses. It
        // must come after the index list, which it reads.
        mesh->partBoxes.push_back(computePartBox(*mesh, stride, mesh->partIndices.back()));
        return true;
    }

    const JsonValue* meshes = member(root, "meshes");
    // A file without "meshes" is not an error: it succeeds and adds nothing, so a file may hold,
    // say, only animations. The older layout above demands its "mesh".
    if (meshes == nullptr) {
        return true;
    }
    if (!meshes->IsArray()) {
        return fail(section, "not an array");
    }
    for (rapidjson::SizeType m = 0; m < meshes->Size(); ++m) {
        const JsonValue& meshValue = (*meshes)[m];
        auto* mesh = new MeshData;
        meshDatas->meshDatas.push_back(mesh);
        if (!readAttributes(meshValue, mesh)) {
            return fail(section, "mesh %u: \"attributes\" are missing or malformed", m);
        }
        const int32_t stride = mesh->strideInBytes();
        if (stride == 0) {
            return fail(section, "mesh %u: the vertex layout has a stride of 0", m);
        }
        const JsonValue* vertices = member(meshValue, "vertices");
        if (vertices == nullptr || !readFloats(*vertices, &mesh->vertexFloats)) {
            return fail(section, "mesh %u: \"vertices\" are missing or not numbers", m);
        }
        mesh->vertexFloatCount = static_cast<int32_t>(mesh->vertexFloats.size());
        const uint64_t vertexCount = mesh->vertexFloats.size() / size_t(stride / 4);
        const JsonValue* parts = member(meshValue, "parts");
        if (parts == nullptr || !parts->IsArray()) {
            return fail(section, "mesh %u: \"parts\" are missing or not an array", m);
        }
        // Ids, index lists and boxes are pushed once per part and must stay parallel: entry i of
        // each list describes the same part.
        for (const JsonValue& part : parts->GetArray()) {
            std::string id;
            const JsonValue* indices = member(part, "indices");
            if (!requiredString(part, "id", &id) || indices == nullptr) {
                return fail(section, "mesh %u: a part has no \"id\" or \"indices\"", m);
            }
            mesh->partIds.push_back(id);
            mesh->partIndices.emplace_back();
            if (!readIndexList(*indices, vertexCount, &mesh->partIndices.back(), &reason)) {
                return fail(section, "mesh %u: part '%s': %s", m, id.c_str(), reason.c_str());
            }
            float box[6];
            const JsonValue* aabb = member(part, "aabb");
            // A stored box is taken as it stands, minimum corner first, without comparing it with
            // the vertices. One that is absent or is not six numbers is no error; the box is then
            // computed from the indices.
            if (aabb != nullptr && fixedNumbers(*aabb, 6, box)) {
                mesh->partBoxes.emplace_back(Vec3(box[0], box[1], box[2]), Vec3(box[3], box[4], box[5]));
            } else {
                mesh->partBoxes.push_back(computePartBox(*mesh, stride, mesh->partIndices.back()));
            }
            mesh->partCount = static_cast<int32_t>(mesh->partIndices.size());
        }
    }
    return true;
}

// Three layouts. "1.2" gives at most one material with one texture; "0.2" gathers the textures of
// all its elements into one material; any other version gives one material per element of
// "materials". The older two store no usage, so their textures are marked as diffuse.
bool Bundle3D::loadJsonMaterials(MaterialDatas* materialDatas) {
    if (!_json) {
        return fail("materials", "no bundle is loaded");
    }
    const JsonValue& root = _json->document;
    // Returns the result of textureFileName, which logs its own failure. Callers therefore return
    // false directly, and a fail call there would log the same problem twice.
    auto diffuseTexture = [this](const char* section, const std::string& path, TextureData* out) {
        out->usage = TextureUsage::Diffuse;
        return textureFileName(section, path, &out->filename);
    };
    if (_version == "1.2") {
        const char* section = "\"material\" member";
        const JsonValue* materials = member(root, "material");
        if (materials == nullptr || !materials->IsArray()) {
            return fail(section, "missing or not an array");
        }
        // An empty list or a first element without "base" means a model without material: success,
        // with nothing added.
        if (materials->Empty()) {
            return true;
        }
        const JsonValue* base = member((*materials)[0], "base");
        if (base == nullptr) {
            return true;
        }
        std::string path;
        if (!base->IsArray() || base->Empty() || !optionalString((*base)[0], "filename", &path)) {
            return fail(section, "\"base\" is not an array holding a \"filename\" text");
        }
        MaterialData material;
        material.textures.emplace_back();
        if (!diffuseTexture(section, path, &material.textures.back())) {
            return false;
        }
        materialDatas->materials.push_back(material);
        return true;
    }
    if (_version == "0.2") {
        const char* section = "\"material\" member";
        const JsonValue* materials = member(root, "material");
        if (materials == nullptr || !materials->IsArray()) {
            return fail(section, "missing or not an array");
        }
        // Declared outside the loop on purpose, so that each element adds a texture to the same
        // material. Three elements give one material with three textures, and an empty array still
        // gives one material with none.
        MaterialData material;
        for (const JsonValue& element : materials->GetArray()) {
            std::string path;
            if (!optionalString(element, "textures", &path)) {
                return fail(section, "\"textures\" is not a text");
            }
            material.textures.emplace_back();
            if (!diffuseTexture(section, path, &material.textures.back())) {
                return false;
            }
        }
        materialDatas->materials.push_back(material);
        return true;
    }
    const char* section = "\"materials\" member";
    const JsonValue* materials = member(root, "materials");
    if (materials == nullptr || !materials->IsArray()) {
        return fail(section, "missing or not an array");
    }
    for (const JsonValue& element : materials->GetArray()) {
        MaterialData material;
        if (!optionalString(element, "id", &material.id)) {
            return fail(section, "a material's \"id\" is not a text");
        }
        const JsonValue* textures = member(element, "textures");
        if (textures != nullptr) {
            if (!textures->IsArray()) {
                return fail(section, "material '%s': \"textures\" is not an array", material.id.c_str());
            }
            for (const JsonValue& textureValue : textures->GetArray()) {
                TextureData texture;
                std::string path;
                std::string type;
                std::string wrapU;
                std::string wrapV;
                // All four members may be absent, but one that is present with another type fails
                // the whole section, not just this texture.
                if (!optionalString(textureValue, "filename", &path) ||
                    !optionalString(textureValue, "type", &type) ||
                    !optionalString(textureValue, "wrapModeU", &wrapU) ||
                    !optionalString(textureValue, "wrapModeV", &wrapV)) {
                    return fail(section, "material '%s': a texture member is not a text",
                                material.id.c_str());
                }
                if (!textureFileName(section, path, &texture.filename)) {
                    return false;
                }
                // An absent "type" or wrap member has left its text empty, which is none of the
                // known names: the usage becomes Unknown and the wrap mode 0. A misspelt name ends
                // the same way, without a log line.
                texture.usage = parseTextureUsage(type);
                texture.wrapU = parseGLEnum(wrapU);
                texture.wrapV = parseGLEnum(wrapV);
                material.textures.push_back(texture);
            }
        }
        materialDatas->materials.push_back(material);
    }
    return true;
}

namespace {

// The skeleton hierarchy below the skin's bone list; false for a malformed node or one nested too deep.
bool readJsonSkeletonNode(const JsonValue& node, SkinData* skin, int depth) {
    // The root starts at depth 0, so with the limit of 256 a node at depth 256 is still read and
    // its child is refused. Unlike in the node trees, one bad node here fails the whole skin.
    if (depth > Bundle3D::kMaxNodeDepth || !node.IsObject()) {
        return false;
    }
    Mat4 transform;
    std::string name;
    if (!optionalMatrix(node, "tansform", &transform) || !optionalString(node, "id", &name)) {
        return false;
    }
    // A bone of the skin, or a node already announced by its parent, has an index, and only its
    // transform is replaced. A name seen for the first time is added with its transform, name and
    // matrix together, to keep the two lists aligned.
    int32_t index = skin->getBoneIndex(name);
    if (index < 0) {
        skin->addExtraNodeName(name);
        skin->extraNodeTransforms.push_back(transform);
        index = skin->getBoneIndex(name);
    } else if (Mat4* stored = skin->transformAt(index)) {
        *stored = transform;
    }
    // The walk visits parents before children, so the first node to arrive here is the root; later
    // ones find the index set and leave it alone. This counts on the record having been reset
    // beforehand.
    if (skin->rootIndex < 0) {
        skin->rootIndex = index;
    }
    const JsonValue* children = member(node, "children");
    if (children == nullptr) {
        return true;
    }
    if (!children->IsArray()) {
        return false;
    }
    for (const JsonValue& child : children->GetArray()) {
        std::string childName;
        if (!child.IsObject() || !optionalString(child, "id", &childName)) {
            return false;
        }
        // The child gets its index before it is visited, because the parent's child list stores
        // indices. Example: for parent A with an unknown child B, B is added with the identity,
        // its index goes into A's list, and the recursive call then finds B and overwrites the
        // identity with its real transform.
        int32_t childIndex = skin->getSkinBoneIndex(childName);
        if (childIndex < 0) {
            if (skin->getBoneIndex(childName) < 0) {
                // Identity until the walk reaches the child: the names and transforms stay parallel.
                skin->addExtraNodeName(childName);
                skin->extraNodeTransforms.push_back(Mat4::IDENTITY);
            }
            childIndex = skin->getBoneIndex(childName);
        }
        skin->childrenOf[index].push_back(childIndex);
        if (!readJsonSkeletonNode(child, skin, depth + 1)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The "skin" array is read by position: element 0 holds the bones with their bind poses, element
// 1, if present, the skeleton hierarchy. The bones come first so that the hierarchy walk can match
// its nodes to them by name and add only the others as extra nodes.
bool Bundle3D::loadJsonSkin(SkinData* skinData) {
    const char* section = "\"skin\" member";
    if (!_json) {
        return fail(section, "no bundle is loaded");
    }
    const JsonValue* skin = member(_json->document, "skin");
    if (skin == nullptr || !skin->IsArray() || skin->Empty()) {
        return fail(section, "missing or not a non-empty array");
    }
    const JsonValue* bones = member((*skin)[0], "bones");
    if (bones == nullptr || !bones->IsArray()) {
        return fail(section, "\"bones\" is missing or not an array");
    }
    for (const JsonValue& bone : bones->GetArray()) {
        std::string name;
        Mat4 bindShape;
        // The name is required, while an absent "bindshape" leaves the identity as the bone's
        // pose.
        if (!requiredString(bone, "node", &name) || !optionalMatrix(bone, "bindshape", &bindShape)) {
            return fail(section, "a bone has no \"node\" text or a malformed \"bindshape\"");
        }
        // A repeated name keeps its first pose, so that names and poses stay parallel.
        if (skinData->getSkinBoneIndex(name) < 0) {
            skinData->addSkinBoneName(name);
            skinData->inverseBindPoses.push_back(bindShape);
        }
    }
    // One transform per distinct bone, sized before the walk, which writes into existing slots and
    // does not add any for skin bones. A bone that the hierarchy does not mention keeps the
    // identity.
    skinData->boneTransforms.assign(skinData->boneNames.size(), Mat4::IDENTITY);
    if (skin->Size() > 1 && !readJsonSkeletonNode((*skin)[1], skinData, 0)) {
        return fail(section, "the skeleton hierarchy is malformed or nested deeper than %d", kMaxNodeDepth);
    }
    return true;
}

// Picks one clip and copies its keys into three lists per bone: translation, rotation and scale.
// Errors found once copying has begun reset the record before returning, so no partly read clip is
// left behind.
bool Bundle3D::loadJsonAnimation(const std::string& clipName, AnimationClipData* animationData) {
    const char* memberName = versionIs({"1.2", "0.2"}) ? "animation" : "animations";
    // Kept in a named string because section only points into it, and the messages below use it
    // until the function returns.
    const std::string sectionText = tessel::joinText("\"", memberName, "\" member");
    const char* section = sectionText.c_str();
    if (!_json) {
        return fail(section, "no bundle is loaded");
    }
    const JsonValue* clips = member(_json->document, memberName);
    if (clips == nullptr || !clips->IsArray() || clips->Empty()) {
        return fail(section, "missing or holding no clip");
    }
    const JsonValue* chosen = clipName.empty() ? &(*clips)[0] : nullptr;
    if (chosen == nullptr) {
        // The later clip of one id wins.
        for (const JsonValue& clip : clips->GetArray()) {
            std::string id;
            // A clip whose "id" is absent or not a text is passed over here instead of failing the
            // section. The search does not stop at a match, which is what lets a later clip
            // replace an earlier one.
            if (optionalString(clip, "id", &id) && id == clipName) {
                chosen = &clip;
            }
        }
    }
    if (chosen == nullptr) {
        return fail(section, "no clip is named '%s'", clipName.c_str());
    }
    const JsonValue* length = member(*chosen, "length");
    const JsonValue* tracks = member(*chosen, "bones");
    if (length == nullptr || !length->IsNumber() || tracks == nullptr || !tracks->IsArray()) {
        return fail(section, "the clip's \"length\" or \"bones\" is missing or malformed");
    }
    animationData->length = static_cast<float>(length->GetDouble());
    for (const JsonValue& track : tracks->GetArray()) {
        std::string boneName;
        if (!requiredString(track, "boneId", &boneName)) {
            // The record already holds the length and perhaps earlier tracks, hence the reset. The
            // checks above this loop need none, as they return before anything is written.
            animationData->reset();
            return fail(section, "a track has no \"boneId\" text");
        }
        const JsonValue* keys = member(track, "keyframes");
        // A track without "keyframes" is skipped before the lists are looked up, so it creates no
        // entries for its bone. An empty array, in contrast, does create three empty lists.
        if (keys == nullptr) {
            continue;
        }
        if (!keys->IsArray()) {
            animationData->reset();
            return fail(section, "\"keyframes\" of '%s' is not an array", boneName.c_str());
        }
        // Looked up by bone name, so two tracks for the same bone add to the same lists. The
        // references are not used after a reset; each error path below returns at once.
        auto& translations = animationData->translationKeys[boneName];
        auto& rotations = animationData->rotationKeys[boneName];
        auto& scales = animationData->scaleKeys[boneName];
        // Room for the case in which each key sets all three values. A key may set only some of
        // them, so the lists can end up with different lengths.
        translations.reserve(keys->Size());
        rotations.reserve(keys->Size());
        scales.reserve(keys->Size());
        for (const JsonValue& key : keys->GetArray()) {
            const JsonValue* keyTime = member(key, "keytime");
            const JsonValue* translation = member(key, "translation");
            const JsonValue* rotation = member(key, "rotation");
            const JsonValue* scale = member(key, "scale");
            float values[4];
            // The 0 is only a placeholder: a key with any value but no numeric "keytime" is
            // refused just below, so no entry is stored with it. Times are kept as the file gives
            // them, without sorting or range checks.
            const float time =
                keyTime != nullptr && keyTime->IsNumber() ? static_cast<float>(keyTime->GetDouble()) : 0.0f;
            const bool hasValue = translation != nullptr || rotation != nullptr || scale != nullptr;
            // The object test is needed because member() finds nothing in a non-object, which
            // would otherwise pass as a key without values. An object with none of the three
            // values is allowed, with or without a time, and adds nothing.
            if (!key.IsObject() || (hasValue && (keyTime == nullptr || !keyTime->IsNumber()))) {
                animationData->reset();
                return fail(section, "a key of '%s' has no \"keytime\" number", boneName.c_str());
            }
            if (translation != nullptr) {
                if (!fixedNumbers(*translation, 3, values)) {
                    animationData->reset();
                    return fail(section, "a \"translation\" of '%s' is not 3 numbers", boneName.c_str());
                }
                translations.push_back({time, Vec3(values[0], values[1], values[2])});
            }
            if (rotation != nullptr) {
                if (!fixedNumbers(*rotation, 4, values)) {
                    animationData->reset();
                    return fail(section, "a \"rotation\" of '%s' is not 4 numbers", boneName.c_str());
                }
                // The four numbers go to the quaternion in file order and are not normalised.
                rotations.push_back({time, Quaternion(values[0], values[1], values[2], values[3])});
            }
            if (scale != nullptr) {
                if (!fixedNumbers(*scale, 3, values)) {
                    animationData->reset();
                    return fail(section, "a \"scale\" of '%s' is not 3 numbers", boneName.c_str());
                }
                scales.push_back({time, Vec3(values[0], values[1], values[2])});
            }
        }
    }
    return true;
}

namespace {

// Builds one node tree by recursion. It carries what is the same for the whole walk, the bundle
// for log lines and the version's transform rule, while the depth and the reason text travel as
// arguments.
struct JsonNodeReader {
    const Bundle3D* bundle;
    bool identityForSkinned;

    // Null for a node that breaks the layout; its log line names what.
    NodeData* read(const JsonValue& value, bool singleNode, int depth, std::string* outReason) const {
        if (depth > Bundle3D::kMaxNodeDepth) {
            *outReason = "nodes nested too deep";
            return nullptr;
        }
        // Held by a unique_ptr until the end, so the early returns below free the node object;
        // only a fully checked node is released to the caller.
        auto node = std::make_unique<NodeData>();
        if (!value.IsObject() || !optionalString(value, "id", &node->id) ||
            !optionalMatrix(value, "transform", &node->transform)) {
            *outReason = "a node is not an object or has a malformed \"id\" or \"transform\"";
            return nullptr;
        }
        bool skinned = false;
        if (const JsonValue* parts = member(value, "parts")) {
            if (!parts->IsArray()) {
                *outReason = tessel::joinText("node '", node->id, "': \"parts\" is not an array");
                return nullptr;
            }
            for (const JsonValue& partValue : parts->GetArray()) {
                auto part = std::make_unique<ModelData>();
                // Both names must be present and non-empty; requiredString alone would let an
                // empty text through. One bad part rejects the whole node, not just the part.
                if (!requiredString(partValue, "meshpartid", &part->meshPartId) ||
                    !requiredString(partValue, "materialid", &part->materialId) || part->meshPartId.empty() ||
                    part->materialId.empty()) {
                    *outReason = tessel::joinText("node '", node->id,
                                                  "': a part has an empty \"meshpartid\" or \"materialid\"");
                    return nullptr;
                }
                if (const JsonValue* bones = member(partValue, "bones")) {
                    if (!bones->IsArray()) {
                        *outReason = tessel::joinText("node '", node->id, "': \"bones\" is not an array");
                        return nullptr;
                    }
                    for (const JsonValue& bone : bones->GetArray()) {
                        std::string name;
                        Mat4 inverseBindPose;
                        if (!requiredString(bone, "node", &name) ||
                            !optionalMatrix(bone, "transform", &inverseBindPose)) {
                            *outReason =
                                tessel::joinText("node '", node->id, "': a bone has no \"node\" text");
                            return nullptr;
                        }
                        // Pushed in pairs, so entry i of both lists belongs to one bone. An absent
                        // "transform" leaves the identity as its pose. Unlike in loadJsonSkin,
                        // repeated names are kept.
                        part->boneNames.push_back(name);
                        part->inverseBindPoses.push_back(inverseBindPose);
                    }
                    // An empty "bones" array does not make the node skinned; one part with at
                    // least one bone is enough, whatever the other parts hold.
                    skinned = skinned || !part->boneNames.empty();
                }
                node->modelParts.push_back(part.release());
            }
        }
        // Has to follow the parts, which decide whether the node is skinned. The stored transform
        // was parsed all the same, so a malformed one rejects the node even where it would be
        // replaced here.
        if (identityForSkinned && (skinned || singleNode)) {
            node->transform = Mat4::IDENTITY;
        }
        if (const JsonValue* children = member(value, "children")) {
            if (!children->IsArray()) {
                *outReason = tessel::joinText("node '", node->id, "': \"children\" is not an array");
                return nullptr;
            }
            for (const JsonValue& childValue : children->GetArray()) {
                std::string childReason;
                // A child that cannot be read is logged and dropped with everything below it,
                // while this node and its other children stay. The flag for a lone top node is
                // passed down unchanged.
                if (NodeData* child = read(childValue, singleNode, depth + 1, &childReason)) {
                    node->children.push_back(child);
                } else {
                    log("bundle3d: '%s' \"nodes\" member: %s: left out", bundle->getLoadedPath().c_str(),
                        childReason.c_str());
                }
            }
        }
        return node.release();
    }
};

} // namespace

// Versions "1.2", "0.2" and "0.1" take their nodes from the skin; all others read the trees under
// "nodes". Note that "0.1" is on this list but not on the one in loadJsonMeshes, so its meshes
// come from "meshes".
bool Bundle3D::loadJsonNodes(NodeDatas* nodeDatas) {
    if (versionIs({"1.2", "0.2", "0.1"})) {
        return loadNodesFromSkin(nodeDatas);
    }
    const char* section = "\"nodes\" member";
    if (!_json) {
        return fail(section, "no bundle is loaded");
    }
    const JsonValue* nodes = member(_json->document, "nodes");
    if (nodes == nullptr || !nodes->IsArray()) {
        return fail(section, "missing or not an array");
    }
    const JsonNodeReader reader{this, usesIdentityForSkinnedNodes()};
    for (const JsonValue& value : nodes->GetArray()) {
        std::string reason;
        // The count is that of the top-level array, before any broken node is left out: with two
        // entries of which one fails, the remaining one is not treated as alone.
        NodeData* node = reader.read(value, nodes->Size() == 1, 0, &reason);
        if (node == nullptr) {
            // The result of fail is ignored on purpose: it is called for its log line only. A
            // broken tree costs just itself, and the section succeeds even if no tree could be
            // read.
            fail(section, "%s: left out", reason.c_str());
            continue;
        }
        const JsonValue* skeleton = member(value, "skeleton");
        // Only a literal true counts; an absent member, a number or a text makes it a model node.
        // The member is looked at on top-level nodes only, so a whole tree goes into one list or
        // the other.
        const bool isSkeleton = skeleton != nullptr && skeleton->IsBool() && skeleton->GetBool();
        (isSkeleton ? nodeDatas->skeletonRoots : nodeDatas->modelNodes).push_back(node);
    }
    return true;
}

} // namespace tessel
