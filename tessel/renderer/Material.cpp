/*
 * Builds and copies the list of techniques a mesh is drawn with, and tracks which one is current.
 * The list holds the references, while the current technique is a plain pointer to one of its
 * entries, so a technique has to be in the list for as long as it is current. Selection by name
 * and cloning share one lookup, in which the first match wins.
 */
#include "renderer/Material.h"

#include <new>

#include "renderer/Technique.h"

namespace tessel {

Material* Material::createWithGLStateProgram(GLProgramState* programState) {
    auto* material = new (std::nothrow) Material();
    if (material == nullptr) {
        return nullptr;
    }
    if (!material->initWithGLProgramState(programState)) {
        material->release();
        return nullptr;
    }
    material->autorelease();
    return material;
}

Material::~Material() = default;

bool Material::initWithGLProgramState(GLProgramState* programState) {
    Technique* technique = Technique::createWithGLProgramState(this, programState);
    if (technique == nullptr) {
        return false;
    }
    // The list's reference keeps the technique alive, as _currentTechnique does not retain. Unlike
    // addTechnique, this makes the new technique current even when another one already was.
    _techniques.pushBack(technique);
    _currentTechnique = technique;
    return true;
}

Technique* Material::getTechniqueByName(const std::string& name) const {
    for (Technique* technique : _techniques) {
        if (technique->getName() == name) {
            return technique;
        }
    }
    return nullptr;
}

Technique* Material::getTechniqueByIndex(size_t index) const {
    return index < _techniques.size() ? _techniques.at(index) : nullptr;
}

void Material::addTechnique(Technique* technique) {
    if (technique == nullptr) {
        return;
    }
    technique->setParent(this);
    _techniques.pushBack(technique);
    if (_currentTechnique == nullptr) {
        _currentTechnique = technique;
    }
}

void Material::setTechnique(const std::string& name) {
    if (Technique* technique = getTechniqueByName(name)) {
        _currentTechnique = technique;
    }
}

Material* Material::clone() const {
    auto* material = new (std::nothrow) Material();
    if (material == nullptr) {
        return nullptr;
    }
    RenderState::cloneInto(material);
    // The render state's name is the material's own, which a clone does not take.
    material->_name.clear();
    cloneTechniquesInto(material);
    material->autorelease();
    return material;
}

void Material::cloneTechniquesInto(Material* copy) const {
    for (Technique* technique : _techniques) {
        Technique* techniqueCopy = technique->clone();
        if (techniqueCopy != nullptr) {
            techniqueCopy->setParent(copy);
            copy->_techniques.pushBack(techniqueCopy);
        }
    }
    // This runs after the list is filled, because it searches the copies. With duplicate names the
    // entry can differ: if the second of two techniques named "a" is current here, the copy's
    // first "a" becomes current there. If no copy has the name, the result is null and MeshCommand
    // draws nothing.
    if (_currentTechnique != nullptr) {
        copy->_currentTechnique = copy->getTechniqueByName(_currentTechnique->getName());
    }
}

} // namespace tessel
