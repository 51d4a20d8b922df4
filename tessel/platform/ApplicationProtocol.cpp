/*
 * Tears down two shared engine managers after the derived application's destructor body has run.
 */
#include "platform/ApplicationProtocol.h"

#include "base/PoolManager.h"
#include "base/ScriptEngineManager.h"

namespace tessel {

ApplicationProtocol::~ApplicationProtocol() {
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

} // namespace tessel
