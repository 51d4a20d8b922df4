/*
 * Turns one technique section of a parsed particle script into a live NBParticleSystem3D. The
 * translator creates the object, joins it to the system found in the parent node's context, then
 * walks the section's children in script order. Properties go through one chain of keyword
 * comparisons that calls the matching setter, while child objects go back through processNode to
 * whichever translator the manager picks. The node's context links the levels: the parent's must
 * be set before this code runs, and this node's before its children are handed on.
 */
#include "nimbus/script/NBTechniqueTranslator.h"

#include "math/Vec3.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/script/NBMaterial.h"
#include "nimbus/script/NBMaterialCache.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;
using Kind = NBScriptValueKind;

const auto& kTechniqueKeywords = NBScriptKeywordTable;

// Words a technique accepts and ignores.
constexpr Keyword kIgnoredWords[] = {
    Keyword::EmittedAffectorQuota,
    Keyword::EmittedSystemQuota,
    Keyword::LodIndex,
    Keyword::SpatialHashingCellDimension,
    Keyword::SpatialHashingCellOverlap,
    Keyword::SpatialHashtableSize,
    Keyword::SpatialHashingUpdateInterval,
    Keyword::UseAlias,
};

/// True when the property is one of the technique's words (applied when its value reads).
bool applyTechniqueProperty(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                            NBParticleSystem3D* technique) {
    const std::string& name = property.name;
    // Scratch values for the readers. A setter runs only after its reader returned true, so these
    // zeros never replace a technique's defaults.
    bool flag = false;
    unsigned int count = 0;
    float real = 0;
    if (name == kTechniqueKeywords[Keyword::Enabled]) {
        if (readBool(compiler, property, &flag)) {
            technique->setEnabled(flag);
        }
    } else if (name == kTechniqueKeywords[Keyword::Position]) {
        Vec3 position;
        // The count is checked first because getVector3 ignores further values: "1 2 3 4" would
        // read as (1, 2, 3), but VECTOR3 demands exactly three and rejects it.
        if (NBScriptTranslator::passValidateProperty(compiler, &property, name, Kind::VECTOR3) &&
            NBScriptTranslator::getVector3(property.values.begin(), property.values.end(), &position)) {
            technique->setPosition3D(position);
        }
    } else if (name == kTechniqueKeywords[Keyword::KeepLocal]) {
        if (readBool(compiler, property, &flag)) {
            technique->setKeepLocal(flag);
        }
    } else if (name == kTechniqueKeywords[Keyword::VisualParticleQuota]) {
        if (readUInt(compiler, property, &count)) {
            technique->setParticleQuota(count);
        }
    } else if (name == kTechniqueKeywords[Keyword::EmittedEmitterQuota]) {
        if (readUInt(compiler, property, &count)) {
            technique->setEmittedEmitterQuota(count);
        }
    } else if (name == kTechniqueKeywords[Keyword::EmittedTechniqueQuota]) {
        if (readUInt(compiler, property, &count)) {
            technique->setEmittedTechniqueQuota(count);
        }
    } else if (name == kTechniqueKeywords[Keyword::Material]) {
        std::string materialName;
        // The STRING check must come first: it fails on a property without values, which keeps
        // front() off an empty list.
        if (NBScriptTranslator::passValidateProperty(compiler, &property, name, Kind::STRING) &&
            NBScriptTranslator::getString(property.values.front().get(), &materialName)) {
            // The name is set even when the cache has no such material; only the blend function
            // depends on the lookup.
            technique->setMaterialName(materialName);
            // Materials are read before the script, so a material loaded later changes nothing here.
            if (NBMaterial* material = NBMaterialCache::getInstance()->getMaterial(materialName)) {
                technique->setBlendFunc(material->blendFunc);
            }
        }
    } else if (name == kTechniqueKeywords[Keyword::DefaultParticleWidth]) {
        if (readFloat(compiler, property, &real)) {
            technique->setDefaultWidth(real);
        }
    } else if (name == kTechniqueKeywords[Keyword::DefaultParticleHeight]) {
        if (readFloat(compiler, property, &real)) {
            technique->setDefaultHeight(real);
        }
    } else if (name == kTechniqueKeywords[Keyword::DefaultParticleDepth]) {
        if (readFloat(compiler, property, &real)) {
            technique->setDefaultDepth(real);
        }
    } else if (name == kTechniqueKeywords[Keyword::MaxVelocity]) {
        if (readFloat(compiler, property, &real)) {
            technique->setMaxVelocity(real);
        }
    } else {
        for (Keyword ignored : kIgnoredWords) {
            if (name == kTechniqueKeywords[ignored]) {
                return true;
            }
        }
        return false;
    }
    // Also reached when a known word had a value that was rejected, so true means the word was
    // recognised, not that a setter ran.
    return true;
}

} // namespace

NBTechniqueTranslator::~NBTechniqueTranslator() = default;

void NBTechniqueTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT) {
        return;
    }
    auto* object = static_cast<NBObjectAbstractNode*>(node);
    NBParticleSystem3D* technique = NBParticleSystem3D::create();
    _technique = technique;
    // Leaves the node's context unset and its children untranslated.
    if (technique == nullptr) {
        return;
    }
    // Without a system above, the technique joins nothing and the autorelease pool frees it.
    if (object->parent != nullptr && object->parent->context != nullptr) {
        if (auto* system = dynamic_cast<NBParticleSystem3D*>(object->parent->context)) {
            // The technique joins with its defaults, since its name and properties are applied
            // only afterwards.
            system->addChild(technique);
        }
    }
    technique->setName(object->name);
    // Must precede the loop: a child's translator can reach the technique through its parent's
    // context, just as the system was found above.
    object->context = technique;
    for (const std::unique_ptr<NBAbstractNode>& child : object->children) {
        if (child->type == NBAbstractNodeType::OBJECT) {
            // The manager tests the parent's class word as well, so an emitter directly inside a
            // technique is accepted, while a technique nested in a technique gets no translator
            // and is skipped with its contents.
            processNode(compiler, child.get());
        } else if (child->type == NBAbstractNodeType::PROPERTY) {
            if (!applyTechniqueProperty(compiler, static_cast<const NBPropertyAbstractNode&>(*child),
                                        technique)) {
                reportUnrecognisedProperty(compiler, child.get());
            }
        } else {
            reportUnexpectedNode(compiler, child.get());
        }
    }
}

} // namespace tessel
