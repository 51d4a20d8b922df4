#include "nimbus/core/NBEmitterManager.h"

#include <vector>

#include "nimbus/core/NBEmitter.h"
#include "nimbus/emitters/NBCircleEmitter.h"
#include "nimbus/emitters/NBLineEmitter.h"
#include "nimbus/emitters/NBMeshSurfaceEmitter.h"
#include "nimbus/emitters/NBPointEmitter.h"
#include "nimbus/emitters/NBPositionEmitter.h"
#include "nimbus/emitters/NBSlaveEmitter.h"
#include "nimbus/emitters/NBSphereSurfaceEmitter.h"
#include "nimbus/emitters/TSNBBoxEmitter.h"

namespace tessel {

namespace {

using Table = NBTypeTable<NBEmitter>;

// The engine's emitter types, one row per script type word, tried in order. "Vertex" is a known word
// with no type behind it, like any word missing here.
std::vector<Table::Row> engineTypes() {
    return {
        Table::rowOf<TSNBBoxEmitter>("Box"),   Table::rowOf<NBCircleEmitter>("Circle"),
        Table::rowOf<NBLineEmitter>("Line"),   Table::rowOf<NBMeshSurfaceEmitter>("MeshSurface"),
        Table::rowOf<NBPointEmitter>("Point"), Table::rowOf<NBPositionEmitter>("Position"),
        Table::rowOf<NBSlaveEmitter>("Slave"), Table::rowOf<NBSphereSurfaceEmitter>("SphereSurface"),
    };
}

} // namespace

NBEmitterManager::NBEmitterManager() : _types(engineTypes()) {}

NBEmitterManager* NBEmitterManager::Instance() {
    static NBEmitterManager s_instance;
    return &s_instance;
}

NBScriptTranslator* NBEmitterManager::getTranslator(const std::string& typeWord) {
    struct Entry {
        const char* typeWord;
        NBScriptTranslator* translator;
    };
    const Entry entries[] = {
        {"Box", &_boxTranslator},     {"Circle", &_circleTranslator},
        {"Line", &_lineTranslator},   {"MeshSurface", &_meshSurfaceTranslator},
        {"Point", &_pointTranslator}, {"Position", &_positionTranslator},
        {"Slave", &_slaveTranslator}, {"SphereSurface", &_sphereSurfaceTranslator},
    };
    for (const Entry& entry : entries) {
        if (typeWord == entry.typeWord) {
            return entry.translator;
        }
    }
    return nullptr;
}

NBEmitter* NBEmitterManager::createEmitter(const std::string& typeWord) const {
    return _types.create(typeWord);
}

bool NBEmitterManager::addEmitterType(const std::string& typeWord, NBTypeTable<NBEmitter>::Create create) {
    return _types.addType(typeWord, create);
}

} // namespace tessel
