// A named piece of behaviour attached to a node: told when it is added and removed, when its node enters
// and leaves the running scene, and every frame while the node's update is scheduled.
#pragma once

#include <string>

#include "base/Ref.h"

namespace tessel {

class Node;

class Component : public Ref {
public:
    /// A new autoreleased component with no name, or null when init fails.
    static Component* create();

    ~Component() override;

    /// Returns true in the base.
    virtual bool init();

    /// Only the component itself reads the flag: the container updates disabled components too.
    virtual void setEnabled(bool enabled);

    /// The key under which the node's container files the component; set it before adding.
    virtual void setName(const std::string& name);

    /// Set by the container when the component is added (and to null when it is removed). Not retained.
    virtual void setOwner(Node* owner);

    /// Once per frame while attached to a node whose update is scheduled. The base does nothing.
    virtual void update(float dt);

    /// Configures the component from an editor description record; the base reads nothing and returns
    /// true.
    virtual bool serialize(void* data);

    /// With the owner's onEnter / onExit (not when added to or removed from a running node).
    virtual void onEnter();
    virtual void onExit();

    /// Right after the container files it / right after the container drops it.
    virtual void onAdd();
    virtual void onRemove();

    bool isEnabled() const { return _enabled; }
    const std::string& getName() const { return _name; }
    Node* getOwner() const { return _owner; }

protected:
    Component();

    Node* _owner = nullptr;
    std::string _name;
    bool _enabled = true;
};

} // namespace tessel
