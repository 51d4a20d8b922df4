// The engine's own component types, one table for each registry: the rows each manager starts with, a
// script type word with the class it makes and the translator of its own properties. The core names
// none of these types: the registration file above them all (nimbus/NimbusTypes.cpp) defines the
// tables, and the linker joins them, as the platform's host files are joined to their interfaces.
#pragma once

#include <vector>

#include "nimbus/core/NBTypeTable.h"

namespace tessel {

class NBAffector;
class NBBehaviour;
class NBEmitter;
class NBEventHandler;
class NBObserver;

/// The engine's rows of each registry, in the order the words are tried. Each call makes the rows
/// afresh; the translators they point to are made on the first call (safe against two first calls at
/// once) and live until exit.
std::vector<NBTypeTable<NBEmitter>::Row> engineEmitterTypes();
std::vector<NBTypeTable<NBAffector>::Row> engineAffectorTypes();
std::vector<NBTypeTable<NBObserver>::Row> engineObserverTypes();
std::vector<NBTypeTable<NBEventHandler>::Row> engineEventHandlerTypes();
std::vector<NBTypeTable<NBBehaviour>::Row> engineBehaviourTypes();

} // namespace tessel
