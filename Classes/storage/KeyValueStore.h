// The store as the save data sees it: the process's encrypted store by default, another one (a spy, a
// failing disk) in tests.
#pragma once

#include <string>

#include "storage/QxLocalStorage.h"

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    /// Opens the store at the path when it is closed; answers whether it is usable.
    virtual bool open(const std::string& path) = 0;
    virtual bool isOpen() const = 0;
    virtual bool isUsable() const = 0;
    virtual void close() = 0;
    virtual QxReadResult readItem(const std::string& key, std::string& outValue) = 0;
    /// False (logged by the store) when the value could not be written.
    virtual bool setItem(const std::string& key, const std::string& value) = 0;
    virtual bool begin(bool forWriting) = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;

    /// The process's encrypted store (the qxLocalStorage functions) under the build's password.
    static KeyValueStore& local();
};
