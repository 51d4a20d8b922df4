#include "storage/KeyValueStore.h"

namespace {

class LocalStore final : public KeyValueStore {
public:
    bool open(const std::string& path) override { return qxLocalStorageInit(path); }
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
};

} // namespace

KeyValueStore& KeyValueStore::local() {
    static LocalStore store;
    return store;
}
