/*
 * Applies one top-level script object to the system given through setParticleSystem. Property
 * children go through applySystemProperty, where the name picks a setter and both a kind check and
 * a read must succeed before that setter runs. Object children go to processNode, which continues
 * with the nested block. The object's context is pointed at the system before any child is
 * visited, so that code working on a nested block can reach the system through its parent.
 */
#include "nimbus/script/NBParticleSystem3DTranslator.h"

#include "math/Vec3.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using Keyword = NBScriptKeyword;

const auto& kSystemKeywords = NBScriptKeywordTable;

void applySystemProperty(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                         NBParticleSystem3D* system) {
    const std::string& name = property.name;
    if (name == kSystemKeywords[Keyword::Scale]) {
        Vec3 scale;
        if (NBScriptTranslator::passValidateProperty(compiler, &property, name, NBScriptValueKind::VECTOR3) &&
            NBScriptTranslator::getVector3(property.values.begin(), property.values.end(), &scale)) {
            system->setScaleX(scale.x);
            system->setScaleY(scale.y);
            system->setScaleZ(scale.z);
        }
    } else if (name == kSystemKeywords[Keyword::ScaleVelocity]) {
        // This zero is only a starting value: the setter runs after both the check and the read
        // succeed, so a bad value leaves the system's present setting alone.
        float scaleVelocity = 0;
        if (NBScriptTranslator::passValidateProperty(compiler, &property, name, NBScriptValueKind::REAL) &&
            NBScriptTranslator::getFloat(property.values.front().get(), &scaleVelocity)) {
            system->setScaleVelocity(scaleVelocity);
        }
    } else if (name == kSystemKeywords[Keyword::KeepLocal]) {
        bool keepLocal = false;
        if (NBScriptTranslator::passValidateProperty(compiler, &property, name, NBScriptValueKind::BOOL) &&
            NBScriptTranslator::getBoolean(property.values.front().get(), &keepLocal)) {
            system->setKeepLocal(keepLocal);
        }
    }
    // The other system words (iteration_interval, fixed_timeout, lod_distances ...) have no effect.
}

} // namespace

NBParticleSystem3DTranslator::~NBParticleSystem3DTranslator() = default;

bool NBParticleSystem3DTranslator::isParticleSystemTranslator() const {
    return true;
}

void NBParticleSystem3DTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    // The target must be set before this call; without one the object is dropped together with its
    // children.
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT || _system == nullptr) {
        return;
    }
    auto* object = static_cast<NBObjectAbstractNode*>(node);
    if (object->name.empty()) {
        return;
    }
    object->context = _system;
    _system->setName(object->name);
    // Children are taken in script order, so when a property is repeated, its last readable value
    // is the last one set.
    for (const std::unique_ptr<NBAbstractNode>& child : object->children) {
        if (child->type == NBAbstractNodeType::OBJECT) {
            processNode(compiler, child.get());
        } else if (child->type == NBAbstractNodeType::PROPERTY) {
            applySystemProperty(compiler, static_cast<const NBPropertyAbstractNode&>(*child), _system);
        } else {
            reportUnexpectedNode(compiler, child.get());
        }
    }
}

} // namespace tessel
