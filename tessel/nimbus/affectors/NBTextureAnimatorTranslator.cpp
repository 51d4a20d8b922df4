/*
 * Translates the texture animator's script words into calls on the affector in the enclosing
 * section's context. Each branch reads its value before it calls a setter, so a failed read
 * changes nothing. There is no base translator to fall back on: an unmatched word returns false.
 */
#include "nimbus/affectors/NBTextureAnimatorTranslator.h"

#include <cstdint>

#include "nimbus/affectors/NBTextureAnimator.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

/// Cells are 16-bit: the low bits are kept, as the emitters keep them.
bool readCell(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, uint16_t* outCell) {
    // A value of 65537 ends up as cell 1. On a failed read the caller's cell is not written.
    unsigned int value = 0;
    if (!nbscript::readUInt(compiler, property, &value)) {
        return false;
    }
    *outCell = static_cast<uint16_t>(value);
    return true;
}

} // namespace

NBTextureAnimatorTranslator::~NBTextureAnimatorTranslator() = default;

bool NBTextureAnimatorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* affector = dynamic_cast<NBTextureAnimator*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    const std::string& name = property->name;
    uint16_t cell = 0;
    if (is(name, Keyword::TimeStep, Keyword::TimeStepAnimation)) {
        float step = 0.0f;
        if (!nbscript::readFloat(compiler, *property, &step)) {
            return false;
        }
        // Giving a step at all, even 0, switches the affector from steps derived from each
        // particle's life to the shared clock.
        affector->setTimeStep(step);
    } else if (is(name, Keyword::AnimationStartTextureCoordsRange, Keyword::TextureCoordsStart)) {
        if (!readCell(compiler, *property, &cell)) {
            return false;
        }
        // Start and end are stored without comparing them, so a script may give them in either
        // order. The animator sorts out a reversed range when it uses it.
        affector->setTextureCoordsStart(cell);
    } else if (is(name, Keyword::AnimationEndTextureCoordsRange, Keyword::TextureCoordsEnd)) {
        if (!readCell(compiler, *property, &cell)) {
            return false;
        }
        affector->setTextureCoordsEnd(cell);
    } else if (is(name, Keyword::TextureAnimationType)) {
        // The type is written as a word, not a number. An unknown word returns false and keeps the
        // type set before.
        std::string word;
        if (!nbscript::readString(compiler, *property, &word)) {
            return false;
        }
        if (is(word, Keyword::Loop)) {
            affector->setTextureAnimationType(NBTextureAnimator::kLoop);
        } else if (is(word, Keyword::UpDown)) {
            affector->setTextureAnimationType(NBTextureAnimator::kUpDown);
        } else if (is(word, Keyword::Random)) {
            affector->setTextureAnimationType(NBTextureAnimator::kRandom);
        } else {
            return false;
        }
    } else if (is(name, Keyword::TextureStartRandom)) {
        bool random = false;
        if (!nbscript::readBool(compiler, *property, &random)) {
            return false;
        }
        // When true, the first cell is drawn from the range at emission, and otherwise it is the
        // start cell.
        affector->setTextureStartRandom(random);
    } else {
        return false;
    }
    return true;
}

} // namespace tessel
