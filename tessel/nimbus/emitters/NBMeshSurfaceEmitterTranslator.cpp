/*
 * Turns the property nodes of a mesh-surface section into setter calls on the emitter found in the
 * parent node's context. Each value is read into a local first and the setter runs after the read
 * has succeeded, so a false result leaves the emitter as it was.
 */
#include "nimbus/emitters/NBMeshSurfaceEmitterTranslator.h"

#include "math/Vec3.h"
#include "nimbus/emitters/NBMeshSurfaceEmitter.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;
using Kind = NBScriptValueKind;

const auto& kMeshSurfaceKeywords = NBScriptKeywordTable;

} // namespace

NBMeshSurfaceEmitterTranslator::~NBMeshSurfaceEmitterTranslator() = default;

bool NBMeshSurfaceEmitterTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                            NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* emitter = dynamic_cast<NBMeshSurfaceEmitter*>(node->parent->context);
    if (emitter == nullptr) {
        return false;
    }
    // The static cast relies on the PROPERTY type check at the top.
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    const std::string& name = property.name;
    std::string word;
    // Both keywords do the same, so the later of two in a section wins.
    if (name == kMeshSurfaceKeywords[Keyword::MeshName] ||
        name == kMeshSurfaceKeywords[Keyword::MeshSurfaceMeshName]) {
        if (!readString(compiler, property, &word)) {
            return false;
        }
        // The record is built with the mode known so far. If the distribution follows in the
        // script, the record keeps mode 0 until prepare builds it again.
        emitter->setMeshName(word, true);
        return true;
    }
    if (name == kMeshSurfaceKeywords[Keyword::MeshSurfaceDistribution]) {
        if (!readString(compiler, property, &word)) {
            return false;
        }
        if (word == kMeshSurfaceKeywords[Keyword::Homogeneous]) {
            emitter->setDistribution(NBMeshInfo::kHomogeneous);
        } else if (word == kMeshSurfaceKeywords[Keyword::Heterogeneous1]) {
            emitter->setDistribution(NBMeshInfo::kHeterogeneous1);
        } else if (word == kMeshSurfaceKeywords[Keyword::Heterogeneous2]) {
            emitter->setDistribution(NBMeshInfo::kHeterogeneous2);
        } else if (word == kMeshSurfaceKeywords[Keyword::Edge]) {
            emitter->setDistribution(NBMeshInfo::kEdge);
        } else {
            // An unknown word keeps the mode set before.
            return false;
        }
        return true;
    }
    if (name == kMeshSurfaceKeywords[Keyword::MeshSurfaceScale]) {
        Vec3 scale;
        // The order matters: getVector3 walks the values after the property has passed validation
        // as a VECTOR3.
        if (!passValidateProperty(compiler, &property, name, Kind::VECTOR3) ||
            !getVector3(property.values.begin(), property.values.end(), &scale)) {
            return false;
        }
        emitter->setMeshScale(scale);
        return true;
    }
    return false;
}

} // namespace tessel
