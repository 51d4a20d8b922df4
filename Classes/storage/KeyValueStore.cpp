/*
 * Builds the process's store on first use and shares it afterwards.
 */
#include "storage/KeyValueStore.h"

#include "ground/GameKeys.h"

KeyValueStore& KeyValueStore::local() {
    static QxKeyValueStore store(game_keys::kSavePassword, nullptr);
    return store;
}
