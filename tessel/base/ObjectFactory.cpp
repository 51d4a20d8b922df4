#include "base/ObjectFactory.h"

#include <utility>

namespace tessel {

ObjectFactory::TypeEntry::TypeEntry(const std::string& className, Instance createFunction)
    : _className(className), _createFunction(createFunction) {
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TypeEntry::TypeEntry(const std::string& className, InstanceFunc creator)
    : _className(className), _creator(std::move(creator)) {
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TypeEntry::~TypeEntry() {
    _className.clear();
    _createFunction = nullptr;
    _creator = nullptr;
}

ObjectFactory* ObjectFactory::getInstance() {
    // Leaked on purpose: records of other translation units are destroyed at exit in an order we do not
    // control, and a loader may still ask for a class then.
    static ObjectFactory* s_instance = new ObjectFactory();
    return s_instance;
}

ObjectFactory::ObjectFactory() {
    _typeMap.max_load_factor(1.0f);
}

ObjectFactory::~ObjectFactory() {
    _typeMap.clear();
}

void ObjectFactory::registerType(const TypeEntry& entry) {
    _typeMap.try_emplace(entry._className, entry);
}

Ref* ObjectFactory::createObject(const std::string& className) {
    const auto found = _typeMap.find(className);
    if (found == _typeMap.end()) {
        return nullptr;
    }
    const TypeEntry& entry = found->second;
    if (entry._createFunction != nullptr) {
        return entry._createFunction();
    }
    if (entry._creator) {
        return entry._creator();
    }
    return nullptr;
}

} // namespace tessel
