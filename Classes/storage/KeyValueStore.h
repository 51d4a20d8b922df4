// The store as the save data sees it: the process's encrypted store by default, another one (a spy, a
// failing disk) in tests.
#pragma once

#include <string>
#include <utility>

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

/// The process's encrypted store under a given password and over a given file system (null: SQLite's
/// default); `KeyValueStore::local` is the one with the build's password.
class QxKeyValueStore final : public KeyValueStore {
public:
    QxKeyValueStore(std::string password, sqlite3_vfs* base) : _password(std::move(password)), _base(base) {}
    bool open(const std::string& path) override { return qxLocalStorageInitWith(path, _password, _base); }
    bool isOpen() const override { return qxLocalStorageIsInit(); }
    bool isUsable() const override { return qxLocalStorageIsUsable(); }
    void close() override { qxLocalStorageFree(); }
    QxReadResult readItem(const std::string& key, std::string& outValue) override {
        return qxLocalStorageReadItem(key, outValue);
    }
    bool setItem(const std::string& key, const std::string& value) override {
        return qxLocalStorageSetItem(key, value);
    }
    bool begin(bool forWriting) override { return qxLocalStorageBegin(forWriting); }
    bool commit() override { return qxLocalStorageCommit(); }
    void rollback() override { qxLocalStorageRollback(); }

private:
    std::string _password;
    sqlite3_vfs* _base;
};
