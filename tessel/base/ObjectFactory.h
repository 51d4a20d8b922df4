// Class names to creation functions, so that layout loaders can make a widget, a node reader or a
// component from the class name written in a file.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace tessel {

class Ref;

class ObjectFactory {
public:
    /// A plain creation function: makes a new autoreleased object, or null when the class's create failed.
    using Instance = Ref* (*)();
    /// The function-object form of the same.
    using InstanceFunc = std::function<Ref*()>;

    /// A registration record. Each class that can be named in a file owns one static record; making it
    /// registers the class with the factory (during static initialisation, before main).
    struct TypeEntry {
        /// An empty record; registers nothing.
        TypeEntry() = default;
        /// Copies the name and the function and registers a copy of the record.
        TypeEntry(const std::string& className, Instance createFunction);
        /// Copies the name and the creator and registers a copy of the record.
        TypeEntry(const std::string& className, InstanceFunc creator);
        /// Clears the name, the function and the creator.
        ~TypeEntry();

        TypeEntry(const TypeEntry&) = default;
        TypeEntry& operator=(const TypeEntry&) = default;

        std::string _className;
        Instance _createFunction = nullptr; ///< null when the function-object form is used
        InstanceFunc _creator;              ///< empty when the plain form is used
    };

    /// The one factory, made on first use with an empty table. Safe during static initialisation: the
    /// table is a function-local static, so it exists before the first record registers, whatever the
    /// order of the program's initialisers. It is never destroyed, so records and loaders may use it
    /// until the process ends. Main thread (or static initialisation) only.
    static ObjectFactory* getInstance();

    /// Inserts a copy of the record under its class name; a name already present keeps its first record.
    void registerType(const TypeEntry& entry);

    /// A new object of the named class: the record's function, else its creator; null for a name never
    /// registered or a record with neither. Looking a name up never adds it to the table.
    Ref* createObject(const std::string& className);

    virtual ~ObjectFactory();

    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

private:
    ObjectFactory();

    std::unordered_map<std::string, TypeEntry> _typeMap;
};

} // namespace tessel
