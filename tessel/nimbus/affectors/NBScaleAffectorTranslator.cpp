/*
 * Reads the scale affector's rates and its clock flag from a script. A rate can come as a plain
 * property, which gives a fixed value, or as a section, which gives a dynamic one. Both forms find
 * their setter in the same table, so a keyword means the same rate in either.
 */
#include "nimbus/affectors/NBScaleAffectorTranslator.h"

#include "nimbus/affectors/NBScaleAffector.h"
#include "nimbus/core/NBDynamicAttribute.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using Keyword = NBScriptKeyword;
using ScaleSetter = void (NBScaleAffector::*)(NBDynamicAttribute*);

// Pairs a script word with the setter that takes the rate read for it.
struct RateSlot {
    Keyword keyword;
    ScaleSetter setter;
};
// A further rate needs just one more row here to be accepted both as a property and as a section.
constexpr RateSlot kRateSlots[] = {
    {Keyword::XyzScale, &NBScaleAffector::setXyzScale},
    {Keyword::XScale, &NBScaleAffector::setXScale},
    {Keyword::YScale, &NBScaleAffector::setYScale},
    {Keyword::ZScale, &NBScaleAffector::setZScale},
};

// The result points into the constant table, so it stays valid and must not be freed; null means
// that the word is no rate.
const RateSlot* rateSlotOf(const std::string& word) {
    for (const RateSlot& slot : kRateSlots) {
        if (word == NBScriptKeywordTable[slot.keyword]) {
            return &slot;
        }
    }
    return nullptr;
}

} // namespace

NBScaleAffectorTranslator::~NBScaleAffectorTranslator() = default;

bool NBScaleAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* affector = dynamic_cast<NBScaleAffector*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    if (const RateSlot* slot = rateSlotOf(property->name)) {
        // A null rate is turned away before the setter, which would otherwise release the current
        // rate and mark an empty one as set. On success the affector owns the new rate.
        NBDynamicAttribute* rate = nbscript::readFixed(compiler, *property);
        if (rate == nullptr) {
            return false;
        }
        (affector->*slot->setter)(rate);
        return true;
    }
    if (property->name == NBScriptKeywordTable[Keyword::SinceStartSystem]) {
        bool sinceStart = false;
        if (!nbscript::readBool(compiler, *property, &sinceStart)) {
            return false;
        }
        affector->setSinceStartSystem(sinceStart);
        return true;
    }
    return false;
}

bool NBScaleAffectorTranslator::translateChildObject(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT || node->parent == nullptr) {
        return false;
    }
    // The cast relies on the node type checked above.
    auto* section = static_cast<NBObjectAbstractNode*>(node);
    auto* affector = dynamic_cast<NBScaleAffector*>(node->parent->context);
    const RateSlot* slot = rateSlotOf(section->cls);
    if (affector == nullptr || slot == nullptr) {
        return false;
    }
    // A known section counts as handled even when it yields no rate; the affector then keeps the
    // one it had.
    if (NBDynamicAttribute* rate = nbscript::takeDynamicSection(compiler, section)) {
        (affector->*slot->setter)(rate);
    }
    return true;
}

} // namespace tessel
