/*
 * Builds the render for one renderer block and attaches it to the technique that encloses the
 * block. translate finds the technique through the parent node's context, looks up its material by
 * name and derives a texture path from the script's location. The block's type word then selects
 * which render to create, and a matching apply function feeds it the block's properties where that
 * type has them. Drawing state from the material goes on last, just before the render is attached.
 * The technique's material name therefore has to be set before its renderer block is translated.
 */
#include "nimbus/script/NBRendererTranslator.h"

#include <cstdint>
#include <string_view>

#include "base/Log.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/renderers/NBBeamRender.h"
#include "nimbus/renderers/NBParticle3DBoxRender.h"
#include "nimbus/renderers/NBParticle3DModelRender.h"
#include "nimbus/renderers/NBParticle3DQuadRender.h"
#include "nimbus/renderers/NBRibbonTrailRender.h"
#include "nimbus/renderers/NBSphereRender.h"
#include "nimbus/script/NBMaterial.h"
#include "nimbus/script/NBMaterialCache.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

// The word's place in `words`, or -1.
template <size_t N> int indexOf(const std::string& word, const Keyword (&words)[N]) {
    // The position found is itself the value handed to the render's setter, so the order of the
    // table passed in carries meaning. The first match wins.
    for (size_t i = 0; i < N; ++i) {
        if (is(word, words[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The index goes straight to setType: Point is 0, OrientedCommon 1 and so on up to
// PerpendicularSelf at 5. Inserting or reordering entries changes the number sent for every word
// after that point.
constexpr Keyword kBillboardTypes[] = {
    Keyword::Point,         Keyword::OrientedCommon,      Keyword::OrientedSelf,
    Keyword::OrientedShape, Keyword::PerpendicularCommon, Keyword::PerpendicularSelf};
// Row by row from the top left, as setOrigin receives the index: TopLeft is 0, Center is 4 and
// BottomRight is 8.
constexpr Keyword kBillboardOrigins[] = {Keyword::TopLeft,    Keyword::TopCenter,    Keyword::TopRight,
                                         Keyword::CenterLeft, Keyword::Center,       Keyword::CenterRight,
                                         Keyword::BottomLeft, Keyword::BottomCenter, Keyword::BottomRight};

// One property is handled per call, and a name that matches no branch is passed over. A reader
// that fails, or a word outside the tables, calls no setter, so the render keeps the value it
// already had.
void applyBillboardProperty(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                            NBParticle3DQuadRender* render) {
    const std::string& name = property.name;
    std::string word;
    unsigned int count = 0;
    Vec3 vector;
    if (is(name, Keyword::BillboardType)) {
        if (readString(compiler, property, &word)) {
            const int type = indexOf(word, kBillboardTypes);
            if (type >= 0) {
                render->setType(type);
            }
        }
    } else if (is(name, Keyword::BillboardOrigin)) {
        if (readString(compiler, property, &word)) {
            const int origin = indexOf(word, kBillboardOrigins);
            if (origin >= 0) {
                render->setOrigin(origin);
            }
        }
    } else if (is(name, Keyword::BillboardRotationType)) {
        if (readString(compiler, property, &word)) {
            if (is(word, Keyword::Vertex)) {
                render->setRotateType(NBParticle3DQuadRender::VERTEX);
            } else if (is(word, Keyword::Texcoord)) {
                render->setRotateType(NBParticle3DQuadRender::TEXTURE_COORDS);
            }
        }
    } else if (is(name, Keyword::CommonDirection)) {
        if (readVector3(compiler, property, &vector)) {
            render->setCommonDirection(vector);
        }
    } else if (is(name, Keyword::CommonUpVector)) {
        if (readVector3(compiler, property, &vector)) {
            render->setCommonUp(vector);
        }
    } else if (is(name, Keyword::TextureCoordsRows)) {
        if (readUInt(compiler, property, &count)) {
            render->setTextureCoordsRows(static_cast<uint16_t>(count));
        }
    } else if (is(name, Keyword::TextureCoordsColumns)) {
        if (readUInt(compiler, property, &count)) {
            render->setTextureCoordsColumns(static_cast<uint16_t>(count));
        }
    }
}

void applyBeamProperty(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                       NBBeamRender* render) {
    const std::string& name = property.name;
    bool flag = false;
    unsigned int count = 0;
    float real = 0.0f;
    std::string word;
    // Some beam settings have a general name and a beam-specific one. Both reach the same setter,
    // so if a block holds both, the later one in the script is applied last.
    if (is(name, Keyword::UpdateInterval) || is(name, Keyword::BeamUpdateInterval)) {
        if (readFloat(compiler, property, &real)) {
            render->setUpdateInterval(real);
        }
    } else if (is(name, Keyword::BeamDeviation)) {
        if (readFloat(compiler, property, &real)) {
            render->setDeviation(real);
        }
    } else if (is(name, Keyword::NumberOfSegments) || is(name, Keyword::BeamNumberSegments)) {
        if (readUInt(compiler, property, &count)) {
            render->setNumberOfSegments(count);
        }
    } else if (is(name, Keyword::BeamJumpSegments)) {
        if (readBool(compiler, property, &flag)) {
            render->setJump(flag);
        }
    } else if (is(name, Keyword::BeamTexcoordDirection)) {
        if (readString(compiler, property, &word)) {
            // The direction is sent as a number, 0 for the U word and 1 for the V word; another
            // word sends nothing.
            if (is(word, Keyword::TcdU)) {
                render->setTexCoordDirection(0);
            } else if (is(word, Keyword::TcdV)) {
                render->setTexCoordDirection(1);
            }
        }
    } else if (is(name, Keyword::UseVertexColours) || is(name, Keyword::BeamVertexColours)) {
        if (readBool(compiler, property, &flag)) {
            render->setUseVertexColours(flag);
        }
    } else if (is(name, Keyword::MaxElements) || is(name, Keyword::BeamMaxElements)) {
        if (readUInt(compiler, property, &count)) {
            render->setMaxChainElements(count);
        }
    }
}

void applyRibbonTrailProperty(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                              NBRibbonTrailRender* render) {
    const std::string& name = property.name;
    bool flag = false;
    unsigned int count = 0;
    float real = 0.0f;
    Vec4 colour;
    // The general names here, such as the one for vertex colours, also appear in
    // applyBeamProperty. There is no clash, because the block's type word decides which of the two
    // functions sees the property.
    if (is(name, Keyword::UseVertexColours) || is(name, Keyword::RibbontrailVertexColours)) {
        if (readBool(compiler, property, &flag)) {
            render->setUseVertexColours(flag);
        }
    } else if (is(name, Keyword::MaxElements) || is(name, Keyword::RibbontrailMaxElements)) {
        if (readUInt(compiler, property, &count)) {
            render->setMaxChainElements(count);
        }
    } else if (is(name, Keyword::RibbontrailLength)) {
        if (readFloat(compiler, property, &real)) {
            render->setTrailLength(real);
        }
    } else if (is(name, Keyword::RibbontrailWidth)) {
        if (readFloat(compiler, property, &real)) {
            render->setTrailWidth(real);
        }
    } else if (is(name, Keyword::RandomInitialColour) || is(name, Keyword::RibbontrailRandomInitialColour)) {
        if (readBool(compiler, property, &flag)) {
            render->setRandomInitialColour(flag);
        }
    } else if (is(name, Keyword::InitialColour) || is(name, Keyword::RibbontrailInitialColour)) {
        // Both colour properties need four channels; with three the reader returns false and the
        // render's colour is not touched.
        if (readColour(compiler, property, &colour)) {
            render->setInitialColour(colour);
        }
    } else if (is(name, Keyword::ColourChange) || is(name, Keyword::RibbontrailColourChange)) {
        if (readColour(compiler, property, &colour)) {
            render->setColourChange(colour);
        }
    }
}

// A texture name from a material stays below the textures folder: no absolute path, no "..".
bool isContainedName(std::string_view name) {
    // The empty test must come first, since front() on an empty view is undefined. A leading
    // separator of either style is refused.
    if (name.empty() || name.front() == '/' || name.front() == '\\') {
        return false;
    }
    // Walks the name part by part, with both slash styles as separators. For "fx/../a.png" the
    // first part is "fx" (0 to 2) and the second, from 3 to 5, is "..", so the name is refused.
    // Whole parts are compared, so a file called "..a.png" is accepted.
    size_t start = 0;
    // The bound includes size() for a name ending in a separator: "a/" gives a last start of 2,
    // where substr yields an empty part, and then 3 ends the loop.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

NBRendererTranslator::~NBRendererTranslator() = default;

std::string NBRendererTranslator::texturePathFor(const std::string& scriptPath,
                                                 const std::string& textureFile) {
    // An empty name is an ordinary case, a material without a texture, so it returns before the
    // check below and logs nothing.
    if (textureFile.empty()) {
        return std::string();
    }
    if (!isContainedName(textureFile)) {
        log("nimbus: texture name '%s' of script '%s' leaves its textures folder; drawing untextured",
            textureFile.c_str(), scriptPath.c_str());
        return std::string();
    }
    // Cuts the path at its second-to-last slash. For "fx/scripts/fire.pu" the last slash is at 10
    // and the one before it at 2, which gives "fx/textures/". A path with fewer than two slashes,
    // such as "scripts/fire.pu", keeps plain "textures/".
    std::string folder = "textures/";
    const size_t last = scriptPath.rfind('/');
    // The test for last > 0 keeps last - 1 from wrapping round to npos, which would make the next
    // search find the same leading slash again.
    if (last != std::string::npos && last > 0) {
        const size_t second = scriptPath.rfind('/', last - 1);
        if (second != std::string::npos) {
            folder = scriptPath.substr(0, second + 1) + "textures/";
        }
    }
    return folder + textureFile;
}

std::string NBRendererTranslator::modelFileFor(const std::string& meshName) {
    const size_t dot = meshName.rfind('.');
    if (dot == std::string::npos) {
        return "t3b";
    }
    // Only the last dot counts and it is kept: "rock.v2.mesh" becomes "rock.v2.t3b".
    return meshName.substr(0, dot + 1) + "t3b";
}

void NBRendererTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    // The member outlives a call, so it is cleared first; otherwise a block that makes no render
    // would attach the one from the block before.
    _render = nullptr;
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT) {
        return;
    }
    auto* object = static_cast<NBObjectAbstractNode*>(node);
    // Cleared up front so that the early return below, taken when there is no technique, also
    // leaves the node without a render.
    object->context = nullptr;
    const std::string typeWord = object->name;
    NBParticleSystem3D* technique = nullptr;
    // The parent's translation must already have stored the technique in its context. A context of
    // another type turns into null in the cast, and the block is then ignored.
    if (object->parent != nullptr && object->parent->context != nullptr) {
        technique = dynamic_cast<NBParticleSystem3D*>(object->parent->context);
    }
    if (technique == nullptr) {
        return;
    }
    NBMaterial* material = NBMaterialCache::getInstance()->getMaterial(technique->getMaterialName());
    std::string texturePath;
    // With no material the texture path stays empty, and the render is still created from it.
    if (material != nullptr) {
        texturePath = texturePathFor(object->file.str(), material->textureFile);
    }

    if (typeWord == "Billboard") {
        NBParticle3DQuadRender* quad = NBParticle3DQuadRender::create(texturePath);
        // The render is kept twice: the member serves the shared steps at the end, while the typed
        // local gives access to the billboard setters.
        _render = quad;
        if (quad) {
            for (const std::unique_ptr<NBAbstractNode>& child : object->children) {
                if (child->type == NBAbstractNodeType::PROPERTY) {
                    applyBillboardProperty(compiler, *static_cast<NBPropertyAbstractNode*>(child.get()),
                                           quad);
                }
            }
        }
    } else if (typeWord == "Entity") {
        // The model file is an argument of create, so the properties are scanned before the render
        // exists, unlike in the other branches. If the mesh is named more than once, the last
        // accepted name is used; a refused one does not clear an earlier accepted name.
        std::string modelFile;
        for (const std::unique_ptr<NBAbstractNode>& child : object->children) {
            if (child->type != NBAbstractNodeType::PROPERTY) {
                continue;
            }
            const auto& property = *static_cast<NBPropertyAbstractNode*>(child.get());
            std::string mesh;
            if (is(property.name, Keyword::MeshName) && readString(compiler, property, &mesh)) {
                if (isContainedName(mesh)) {
                    modelFile = modelFileFor(mesh);
                } else {
                    log("nimbus: model '%s' of script '%s' leaves the resource folders; not drawn",
                        mesh.c_str(), object->file.str().c_str());
                }
            }
        }
        // Without an accepted mesh name nothing is created, and the node's context ends up null.
        if (!modelFile.empty()) {
            _render = NBParticle3DModelRender::create(modelFile, texturePath);
        }
    } else if (typeWord == "Box") {
        // Box and Sphere take only the texture path; properties inside their blocks are not read.
        _render = NBParticle3DBoxRender::create(texturePath);
    } else if (typeWord == "Sphere") {
        _render = NBSphereRender::create(texturePath);
    } else if (typeWord == "Beam") {
        NBBeamRender* beam = NBBeamRender::create(texturePath);
        _render = beam;
        if (beam) {
            for (const std::unique_ptr<NBAbstractNode>& child : object->children) {
                if (child->type == NBAbstractNodeType::PROPERTY) {
                    applyBeamProperty(compiler, *static_cast<NBPropertyAbstractNode*>(child.get()), beam);
                }
            }
        }
    } else if (typeWord == "RibbonTrail") {
        NBRibbonTrailRender* ribbon = NBRibbonTrailRender::create(texturePath);
        _render = ribbon;
        if (ribbon) {
            for (const std::unique_ptr<NBAbstractNode>& child : object->children) {
                if (child->type == NBAbstractNodeType::PROPERTY) {
                    applyRibbonTrailProperty(compiler, *static_cast<NBPropertyAbstractNode*>(child.get()),
                                             ribbon);
                }
            }
        }
    }

    // Every branch meets here, and an unknown type word or a failed create arrives with null and
    // skips the attachment. Without a material the render keeps the drawing state it was created
    // with and is attached all the same.
    if (_render != nullptr) {
        if (material != nullptr) {
            _render->setDepthTest(material->depthTest);
            _render->setDepthWrite(material->depthWrite);
            _render->setBlendFunc(material->blendFunc);
            _render->setRenderType(typeWord);
        }
        technique->setRender(_render);
    }
    object->context = _render;
}

} // namespace tessel
