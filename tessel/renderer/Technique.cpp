/*
 * Builds a technique around one pass, or copies one with its passes, and returns it autoreleased,
 * so a caller that keeps it must retain it.
 */
#include "renderer/Technique.h"

#include <new>

#include "renderer/Material.h"
#include "renderer/Pass.h"

namespace tessel {

Technique* Technique::createWithGLProgramState(Material* material, GLProgramState* programState) {
    auto* technique = new (std::nothrow) Technique();
    if (technique == nullptr) {
        return nullptr;
    }
    technique->_parent = material;
    Pass* pass = Pass::createWithGLProgramState(technique, programState);
    if (pass == nullptr) {
        // No autorelease has happened yet, so this drops the only reference and destroys the
        // technique.
        technique->release();
        return nullptr;
    }
    technique->addPass(pass);
    technique->autorelease();
    return technique;
}

Technique::~Technique() = default;

void Technique::addPass(Pass* pass) {
    if (pass != nullptr) {
        _passes.pushBack(pass);
    }
}

Pass* Technique::getPassByIndex(size_t index) const {
    return index < _passes.size() ? _passes.at(index) : nullptr;
}

Technique* Technique::clone() const {
    auto* technique = new (std::nothrow) Technique();
    if (technique == nullptr) {
        return nullptr;
    }
    RenderState::cloneInto(technique);
    for (Pass* pass : _passes) {
        Pass* copy = pass->clone();
        // A pass that fails to clone is left out, so the copy can hold fewer passes and later
        // indices move down.
        if (copy != nullptr) {
            copy->setParent(technique);
            technique->addPass(copy);
        }
    }
    technique->autorelease();
    return technique;
}

} // namespace tessel
