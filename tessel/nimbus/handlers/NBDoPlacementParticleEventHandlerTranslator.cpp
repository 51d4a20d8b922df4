/*
 * Fills a placement handler from script properties, one property per call. The emitter's name and
 * the particle count have branches of their own, while the inherit flags share a table that pairs
 * each keyword with an Inherit value. The handler is the context of the property's parent node and
 * is written only after a value has been read.
 */
#include "nimbus/handlers/NBDoPlacementParticleEventHandlerTranslator.h"

#include "nimbus/handlers/NBDoPlacementParticleEventHandler.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

} // namespace

NBDoPlacementParticleEventHandlerTranslator::~NBDoPlacementParticleEventHandlerTranslator() = default;

bool NBDoPlacementParticleEventHandlerTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                                         NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* handler = dynamic_cast<NBDoPlacementParticleEventHandler*>(node->parent->context);
    if (handler == nullptr) {
        return false;
    }
    // The cast depends on the PROPERTY test above.
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    if (property.name == NBScriptKeywordTable[NBScriptKeyword::ForceEmitter]) {
        std::string name;
        // Only the name is stored here; the handler looks the emitter up when an event reaches it.
        if (!readString(compiler, property, &name)) {
            return false;
        }
        handler->setForceEmitterName(name);
        return true;
    }
    if (property.name == NBScriptKeywordTable[NBScriptKeyword::NumberOfParticles]) {
        unsigned int count = 0;
        // Validation must run before values.front(), which is undefined on an empty list; the ||
        // stops at the first failure.
        if (!passValidateProperty(compiler, &property, property.name, NBScriptValueKind::UINT) ||
            !getUInt(property.values.front().get(), &count)) {
            return false;
        }
        handler->setNumberOfParticles(count);
        return true;
    }
    using Inherit = NBDoPlacementParticleEventHandler::Inherit;
    struct InheritWord {
        NBScriptKeyword word;
        Inherit what;
    };
    // A new inherit flag needs a row here as well as its enum value and its copying step in the
    // handler, or scripts cannot set it.
    static constexpr InheritWord kInherits[] = {
        {NBScriptKeyword::InheritPosition, Inherit::Position},
        {NBScriptKeyword::InheritDirection, Inherit::Direction},
        {NBScriptKeyword::InheritOrientation, Inherit::Orientation},
        {NBScriptKeyword::InheritTimeToLive, Inherit::TimeToLive},
        {NBScriptKeyword::InheritMass, Inherit::Mass},
        {NBScriptKeyword::InheritTextureCoord, Inherit::TextureCoordinate},
        {NBScriptKeyword::InheritColour, Inherit::Colour},
        {NBScriptKeyword::InheritWidth, Inherit::Width},
        {NBScriptKeyword::InheritHeight, Inherit::Height},
        {NBScriptKeyword::InheritDepth, Inherit::Depth},
    };
    // For the InheritMass word the fifth row matches, and setInherit writes the flag at index 4,
    // the place of Mass in the enum.
    for (const InheritWord& entry : kInherits) {
        if (property.name == NBScriptKeywordTable[entry.word]) {
            bool flag = false;
            // A matched word with an unreadable flag ends the search and keeps the handler's
            // earlier setting.
            if (!readBool(compiler, property, &flag)) {
                return false;
            }
            handler->setInherit(entry.what, flag);
            return true;
        }
    }
    // Reached only when the word is neither of the two above nor in the table.
    return false;
}

} // namespace tessel
