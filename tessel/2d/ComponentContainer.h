// The components of one node, filed by name. Owned by the node (not reference counted), which creates
// it on its first addComponent and deletes it in its destructor.
#pragma once

#include <string>
#include <unordered_map>

namespace tessel {

class Component;
class Node;

class ComponentContainer {
public:
    /// The owner is not retained: it owns the container.
    explicit ComponentContainer(Node* owner);
    ~ComponentContainer();

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    /// The component filed under the name, or null.
    Component* get(const std::string& name) const;

    /// Files the component under its name, retains it, sets its owner and calls its onAdd. False, with
    /// nothing changed and no reference taken, when that name is already filed.
    bool add(Component* component);

    /// Drops the component filed under the name: onRemove, owner cleared, released. False when absent.
    bool remove(const std::string& name);
    /// Drops whatever component is filed under this component's name.
    bool remove(Component* component);

    /// Drops every component (onRemove, owner cleared, released), then stops the owner's per-frame
    /// update. Nothing when empty.
    void removeAll();

    /// Calls update on every component, enabled or not, with the owner kept alive for the pass.
    void update(float dt);

    /// Passes the owner's onEnter / onExit on to every component.
    void onEnter();
    void onExit();

    bool isEmpty() const { return _components.empty(); }

private:
    template <class Call> void forEachComponent(Call call);
    /// Whether the component is filed under any name.
    bool isFiled(const Component* component) const;

    std::unordered_map<std::string, Component*> _components;
    Node* _owner;
};

} // namespace tessel
