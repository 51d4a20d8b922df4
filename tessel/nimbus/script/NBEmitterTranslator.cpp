/*
 * Builds an emitter from one parsed script block, joins it to the enclosing technique and fills it
 * from the block's children. Shared properties go through applyCommonEmitterProperty, and words it
 * does not know go to the type's translator. Values such as velocity can be written in two forms,
 * a plain real or a child object, and kDynamicSlots leads both to the same setter: the real is
 * wrapped in a fixed attribute, the object is built by NBDynamicAttributeTranslator. The emitter
 * must be in the node's context before the children are walked.
 */
#include "nimbus/script/NBEmitterTranslator.h"

#include <cstdint>
#include <new>

#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBEmitter.h"
#include "nimbus/core/NBEmitterManager.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/script/NBDynamicAttributeTranslator.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;
using Kind = NBScriptValueKind;
using Setter = void (NBEmitter::*)(NBDynamicAttribute*);

const auto& kEmitterKeywords = NBScriptKeywordTable;

// Kinds a script may name that no technique emits: an emitter of either kind emits nothing.
constexpr auto kAffectorParticle = static_cast<NBParticle3D::ParticleType>(3);
constexpr auto kSystemParticle = static_cast<NBParticle3D::ParticleType>(4);

// The dynamic values an emitter takes as a child object or as a plain real.
struct DynamicSlot {
    Keyword keyword;
    Setter setter;
};
// Serves both written forms: translate looks up a child object's class word here, and
// applyCommonEmitterProperty looks up a property's name. One new entry therefore makes a dynamic
// value available as an object and as a plain real.
constexpr DynamicSlot kDynamicSlots[] = {
    {Keyword::EmissionRate, &NBEmitter::setDynEmissionRate},
    {Keyword::TimeToLive, &NBEmitter::setDynTotalTimeToLive},
    {Keyword::Mass, &NBEmitter::setDynParticleMass},
    {Keyword::Velocity, &NBEmitter::setDynVelocity},
    {Keyword::Duration, &NBEmitter::setDynDuration},
    {Keyword::RepeatDelay, &NBEmitter::setDynRepeatDelay},
    {Keyword::Angle, &NBEmitter::setDynAngle},
    {Keyword::AllParticleDimensions, &NBEmitter::setDynParticleAllDimensions},
    {Keyword::ParticleWidth, &NBEmitter::setDynParticleWidth},
    {Keyword::ParticleHeight, &NBEmitter::setDynParticleHeight},
    {Keyword::ParticleDepth, &NBEmitter::setDynParticleDepth},
};

// Scans the table in order and returns a pointer into it, which stays valid for the whole run.
// Null means the word names no dynamic value.
const DynamicSlot* dynamicSlotOf(const std::string& word) {
    for (const DynamicSlot& slot : kDynamicSlots) {
        if (word == kEmitterKeywords[slot.keyword]) {
            return &slot;
        }
    }
    return nullptr;
}

// Reads through a wider unsigned int and then narrows it: 70000 becomes 4464, which is 70000 minus
// 65536. On false, outValue is left untouched. The validation has to stay ahead of values.front(),
// which needs a non-empty list.
bool readUInt16(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, uint16_t* outValue) {
    unsigned int value = 0;
    if (!NBScriptTranslator::passValidateProperty(compiler, &property, property.name, Kind::UINT) ||
        !NBScriptTranslator::getUInt(property.values.front().get(), &value)) {
        return false;
    }
    // Texture cells are 16-bit: the low bits are kept, as a script author of 70000 cells would find.
    *outValue = static_cast<uint16_t>(value);
    return true;
}

// Passes the whole value list on, since a quaternion is spread over several values, and relies on
// the validation before it to check their form.
bool readQuaternion(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                    Quaternion* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name, Kind::QUATERNION) &&
           NBScriptTranslator::getQuaternion(property.values.begin(), property.values.end(), outValue);
}

// Wraps a plain real so that it can go through the same setter as a value written as an object.
// Returns null when the allocation fails, which the caller checks; otherwise the caller passes the
// new attribute on to the emitter.
NBDynamicAttribute* fixedOf(float value) {
    auto* fixed = new (std::nothrow) NBDynamicAttributeFixed();
    if (fixed) {
        fixed->setValue(value);
    }
    return fixed;
}

// Accepts a particle kind, optionally followed by the name of what is emitted. With no values,
// with three or more, or with a first value that is not a string, nothing changes.
void applyEmits(const NBPropertyAbstractNode& property, NBEmitter* emitter) {
    if (property.values.empty() || property.values.size() > 2) {
        return;
    }
    std::string kind;
    if (!NBScriptTranslator::getString(property.values[0].get(), &kind)) {
        return;
    }
    if (is(kind, Keyword::VisualParticle)) {
        emitter->setEmitsType(NBParticle3D::ParticleType::Visual);
    } else if (is(kind, Keyword::TechniqueParticle)) {
        emitter->setEmitsType(NBParticle3D::ParticleType::Technique);
    } else if (is(kind, Keyword::EmitterParticle)) {
        emitter->setEmitsType(NBParticle3D::ParticleType::Emitter);
    } else if (is(kind, Keyword::AffectorParticle)) {
        emitter->setEmitsType(kAffectorParticle);
    } else if (is(kind, Keyword::SystemParticle)) {
        emitter->setEmitsType(kSystemParticle);
    }
    std::string name;
    // Independent of the kind test above: a kind word that matches nothing leaves the emitted type
    // alone, yet a second value still sets the name.
    if (property.values.size() == 2 && NBScriptTranslator::getString(property.values[1].get(), &name)) {
        emitter->setEmitsName(name);
    }
}

/// False when the property is none of the common words.
bool applyCommonEmitterProperty(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                                NBEmitter* emitter) {
    // The locals below are scratch space for the chain, of which one branch runs per call. Each
    // setter is reached only when its read succeeded, so these starting values never get to the
    // emitter.
    const std::string& name = property.name;
    bool flag = false;
    float real = 0;
    uint16_t cell = 0;
    Vec3 vector;
    Quaternion quaternion;
    Vec4 colour;
    if (is(name, Keyword::Enabled)) {
        if (readBool(compiler, property, &flag)) {
            emitter->setEnabled(flag);
        }
    } else if (is(name, Keyword::Position)) {
        if (readVector3(compiler, property, &vector)) {
            emitter->setPosition(vector);
        }
    } else if (is(name, Keyword::Direction)) {
        if (readVector3(compiler, property, &vector)) {
            emitter->setParticleDirection(vector);
        }
    } else if (is(name, Keyword::Orientation)) {
        if (readQuaternion(compiler, property, &quaternion)) {
            emitter->setParticleOrientation(quaternion);
        }
    } else if (is(name, Keyword::StartOrientationRange) || is(name, Keyword::RangeStartOrientation)) {
        if (readQuaternion(compiler, property, &quaternion)) {
            emitter->setParticleOrientationRangeStart(quaternion);
        }
    } else if (is(name, Keyword::EndOrientationRange) || is(name, Keyword::RangeEndOrientation)) {
        if (readQuaternion(compiler, property, &quaternion)) {
            emitter->setParticleOrientationRangeEnd(quaternion);
        }
    } else if (is(name, Keyword::StartTextureCoordsRange) || is(name, Keyword::StartTextureCoords)) {
        if (readUInt16(compiler, property, &cell)) {
            emitter->setParticleTextureCoordsRangeStart(cell);
        }
    } else if (is(name, Keyword::EndTextureCoordsRange) || is(name, Keyword::EndTextureCoords)) {
        if (readUInt16(compiler, property, &cell)) {
            emitter->setParticleTextureCoordsRangeEnd(cell);
        }
    } else if (is(name, Keyword::TextureCoords)) {
        if (readUInt16(compiler, property, &cell)) {
            emitter->setParticleTextureCoords(cell);
        }
    } else if (is(name, Keyword::StartColourRange)) {
        if (readColour(compiler, property, &colour)) {
            emitter->setParticleColorRangeStart(colour);
        }
    } else if (is(name, Keyword::EndColourRange)) {
        if (readColour(compiler, property, &colour)) {
            emitter->setParticleColorRangeEnd(colour);
        }
    } else if (is(name, Keyword::Colour)) {
        if (readColour(compiler, property, &colour)) {
            emitter->setParticleColor(colour);
        }
    } else if (is(name, Keyword::Emits)) {
        applyEmits(property, emitter);
    } else if (is(name, Keyword::AutoDirection)) {
        if (readBool(compiler, property, &flag)) {
            emitter->setAutoDirection(flag);
        }
    } else if (is(name, Keyword::KeepLocal)) {
        if (readBool(compiler, property, &flag)) {
            emitter->setKeepLocal(flag);
        }
    } else if (is(name, Keyword::ForceEmission)) {
        if (readBool(compiler, property, &flag)) {
            emitter->setForceEmission(flag);
        }
    } else if (const DynamicSlot* slot = dynamicSlotOf(name)) {
        // Handles the plain form: 'velocity' followed by 5 becomes a fixed attribute holding 5,
        // passed to setDynVelocity through the slot's member pointer. If the real does not read,
        // or the attribute cannot be allocated, the setter is not called and the emitter keeps its
        // value.
        if (readFloat(compiler, property, &real)) {
            if (NBDynamicAttribute* fixed = fixedOf(real)) {
                (emitter->*slot->setter)(fixed);
            }
        }
    } else {
        // Only an unknown name gets here; a known name with an unreadable value returns true, so
        // translate neither offers it to the type's translator nor reports it as unrecognised.
        return false;
    }
    return true;
}

} // namespace

NBEmitterTranslator::~NBEmitterTranslator() = default;

void NBEmitterTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    NBEmitterManager* manager = NBEmitterManager::Instance();
    NBScriptTranslator* typeTranslator = nullptr;
    // Supplies the type's translator along with the object. The loop below uses typeTranslator
    // without a null check, so a non-null object has to come with a translator.
    NBObjectAbstractNode* object = componentBlock(node, *manager, typeTranslator);
    if (object == nullptr) {
        return;
    }
    const std::string& typeWord = object->name;
    NBEmitter* emitter = manager->createEmitter(typeWord);
    _emitter = emitter;
    if (emitter == nullptr) {
        return;
    }
    emitter->setEmitterType(typeWord);
    // Without a technique above, the emitter joins nothing and the autorelease pool frees it.
    if (object->parent != nullptr && object->parent->context != nullptr) {
        if (auto* technique = dynamic_cast<NBParticleSystem3D*>(object->parent->context)) {
            technique->addEmitter(emitter);
        }
    }
    if (const std::string name = componentName(*object); !name.empty()) {
        emitter->setName(name);
    }
    // Has to precede the loop, because nested blocks look for their owner in the parent node's
    // context.
    object->context = emitter;
    for (const std::unique_ptr<NBAbstractNode>& child : object->children) {
        if (child->type == NBAbstractNodeType::OBJECT) {
            auto* section = static_cast<NBObjectAbstractNode*>(child.get());
            // The class word selects the slot and the object's name selects the kind: in 'velocity
            // dyn_random', velocity finds setDynVelocity here and dyn_random makes
            // NBDynamicAttributeTranslator build a random attribute. This test runs before the
            // type's translator is asked, so a type cannot redefine these words as objects.
            if (const DynamicSlot* slot = dynamicSlotOf(section->cls)) {
                NBDynamicAttributeTranslator attributeTranslator;
                attributeTranslator.translate(compiler, section);
                // The emitter owns the value from here; the node must not keep pointing at it.
                auto* attribute = static_cast<NBDynamicAttribute*>(section->context);
                section->context = nullptr;
                (emitter->*slot->setter)(attribute);
            } else if (is(section->cls, Keyword::CameraDependency)) {
                // The section is recognised but its body is not read, and skipping it here keeps
                // it from the type's translator and from processNode.
                continue;
            } else if (!typeTranslator->translateChildObject(compiler, section)) {
                processNode(compiler, section);
            }
        } else if (child->type == NBAbstractNodeType::PROPERTY) {
            const auto& property = static_cast<const NBPropertyAbstractNode&>(*child);
            // The order of the two calls gives shared words precedence over the type's own. The
            // second call runs only when the first returns false, and a report is made only when
            // both do.
            if (!applyCommonEmitterProperty(compiler, property, emitter) &&
                !typeTranslator->translateChildProperty(compiler, child.get())) {
                reportUnrecognisedProperty(compiler, child.get());
            }
        } else {
            reportUnexpectedNode(compiler, child.get());
        }
    }
}

} // namespace tessel
