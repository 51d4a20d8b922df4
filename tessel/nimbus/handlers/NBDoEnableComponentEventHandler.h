// The event handler of script type "DoEnableComponent": enables or disables a named emitter, affector or
// observer (in its own technique or a sibling one) or a sibling technique.
#pragma once

#include "nimbus/core/NBEventHandler.h"
#include <cstdint>
#include <string>

namespace tessel {

class NBDoEnableComponentEventHandler : public NBEventHandler {
public:
    /// A new handler with its defaults, autoreleased; null when memory runs out.
    static NBDoEnableComponentEventHandler* create();

    ~NBDoEnableComponentEventHandler() override;

    void handle(NBParticleSystem3D* technique, NBParticle3D* particle, float deltaTime) override;
    /// The base's copy, then the component's name, kind and the flag.
    void copyAttributesTo(NBEventHandler* handler) override;

    /// The kinds at the values stored scripts use.
    enum class ComponentType : int32_t { Technique = 2, Emitter = 3, Affector = 4, Observer = 5 };

    void setComponentName(const std::string& name) { _componentName = name; }
    const std::string& getComponentName() const { return _componentName; }
    void setComponentType(ComponentType type) { _componentType = type; }
    ComponentType getComponentType() const { return _componentType; }
    void setComponentEnabled(bool enabled) { _componentEnabled = enabled; }
    bool isComponentEnabled() const { return _componentEnabled; }

protected:
    NBDoEnableComponentEventHandler() = default;

    std::string _componentName;
    ComponentType _componentType = ComponentType::Emitter;
    bool _componentEnabled = true;
};

} // namespace tessel
