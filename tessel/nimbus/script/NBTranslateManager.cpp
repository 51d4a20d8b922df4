#include "nimbus/script/NBTranslateManager.h"

#include "nimbus/script/NBScriptCompiler.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using Keyword = NBScriptKeyword;

// The translator kinds, in the order the manager holds them.
enum class Kind {
    System,
    Technique,
    Renderer,
    Emitter,
    Affector,
    Material,
    EventHandler,
    Observer,
    Behaviour
};

// A class word, the class words its parent object may have (when it is tested) and its translator.
struct Route {
    Keyword cls;
    bool testsParent;
    Keyword parent;
    Keyword otherParent;
    Kind kind;
};

// Tried in order; the first class word that matches decides.
constexpr Route kRoutes[] = {
    {Keyword::System, false, Keyword::System, Keyword::System, Kind::System},
    {Keyword::Material, false, Keyword::Material, Keyword::Material, Kind::Material},
    {Keyword::Technique, true, Keyword::System, Keyword::Alias, Kind::Technique},
    {Keyword::Renderer, true, Keyword::Technique, Keyword::Alias, Kind::Renderer},
    {Keyword::Emitter, true, Keyword::Technique, Keyword::Alias, Kind::Emitter},
    {Keyword::Affector, true, Keyword::Technique, Keyword::Alias, Kind::Affector},
    {Keyword::Behaviour, true, Keyword::Technique, Keyword::Alias, Kind::Behaviour},
    {Keyword::Observer, true, Keyword::Technique, Keyword::Alias, Kind::Observer},
    {Keyword::Handler, true, Keyword::Observer, Keyword::Alias, Kind::EventHandler},
};

// An object without a parent object fails every parent test.
bool parentIs(const NBAbstractNode* node, Keyword parent, Keyword otherParent) {
    const NBAbstractNode* above = node->parent;
    if (above == nullptr || above->type != NBAbstractNodeType::OBJECT) {
        return false;
    }
    const std::string& cls = static_cast<const NBObjectAbstractNode*>(above)->cls;
    return cls == NBScriptKeywordTable[parent] || cls == NBScriptKeywordTable[otherParent];
}

} // namespace

NBTranslateManager* NBTranslateManager::Instance() {
    static NBTranslateManager s_manager;
    return &s_manager;
}

NBTranslateManager::~NBTranslateManager() = default;

NBScriptTranslator* NBTranslateManager::getTranslator(const NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT) {
        return nullptr;
    }
    const std::string& cls = static_cast<const NBObjectAbstractNode*>(node)->cls;
    for (const Route& route : kRoutes) {
        if (cls != NBScriptKeywordTable[route.cls]) {
            continue;
        }
        if (route.testsParent && !parentIs(node, route.parent, route.otherParent)) {
            return nullptr;
        }
        // Each kind's translator joins the manager with the family of components it makes.
        switch (route.kind) {
        case Kind::System:
            return &_systemTranslator;
        case Kind::Technique:
            return &_techniqueTranslator;
        case Kind::Emitter:
            return &_emitterTranslator;
        case Kind::Material:
            return &_materialTranslator;
        case Kind::EventHandler:
            return &_eventHandlerTranslator;
        case Kind::Observer:
            return &_observerTranslator;
        case Kind::Behaviour:
            return &_behaviourTranslator;
        case Kind::Affector:
            return &_affectorTranslator;
        case Kind::Renderer:
            return &_rendererTranslator;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

void NBTranslateManager::translateMaterialSystem(NBMaterialCache* cache, const NBAbstractNodeList& nodes) {
    NBScriptCompiler* compiler = NBScriptCompiler::Instance();
    for (const std::unique_ptr<NBAbstractNode>& node : nodes) {
        if (node->type != NBAbstractNodeType::OBJECT) {
            continue;
        }
        _materialTranslator.setMaterialCache(cache);
        _materialTranslator.translate(compiler, node.get());
    }
    // A material object inside a particle script, met later through processNode, goes to the program's
    // cache; `cache` may be gone by then.
    _materialTranslator.setMaterialCache(nullptr);
}

void NBTranslateManager::translateParticleSystem(NBParticleSystem3D* system,
                                                 const NBAbstractNodeList& nodes) {
    NBScriptCompiler* compiler = NBScriptCompiler::Instance();
    for (const std::unique_ptr<NBAbstractNode>& node : nodes) {
        _systemTranslator.setParticleSystem(system);
        _systemTranslator.translate(compiler, node.get());
    }
    _systemTranslator.setParticleSystem(nullptr);
}

} // namespace tessel
