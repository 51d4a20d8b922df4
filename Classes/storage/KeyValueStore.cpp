#include "storage/KeyValueStore.h"

#include "app/GameKeys.h"

KeyValueStore& KeyValueStore::local() {
    static QxKeyValueStore store(game_keys::kSavePassword, nullptr);
    return store;
}
