#include "nimbus/script/NBTranslateManager.h"

#include "nimbus/script/NBScriptCompiler.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using Keyword = NBScriptKeyword;

// The translator kinds, in the order the manager holds them.
enum class TranslatorKind {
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
    TranslatorKind kind;
};

// Tried in order; the first class word that matches decides.
constexpr Route kRoutes[] = {
    {Keyword::System, false, Keyword::System, Keyword::System, TranslatorKind::System},
    {Keyword::Material, false, Keyword::Material, Keyword::Material, TranslatorKind::Material},
    {Keyword::Technique, true, Keyword::System, Keyword::Alias, TranslatorKind::Technique},
    {Keyword::Renderer, true, Keyword::Technique, Keyword::Alias, TranslatorKind::Renderer},
    {Keyword::Emitter, true, Keyword::Technique, Keyword::Alias, TranslatorKind::Emitter},
    {Keyword::Affector, true, Keyword::Technique, Keyword::Alias, TranslatorKind::Affector},
    {Keyword::Behaviour, true, Keyword::Technique, Keyword::Alias, TranslatorKind::Behaviour},
    {Keyword::Observer, true, Keyword::Technique, Keyword::Alias, TranslatorKind::Observer},
    {Keyword::Handler, true, Keyword::Observer, Keyword::Alias, TranslatorKind::EventHandler},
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
        case TranslatorKind::System:
            return &_systemTranslator;
        case TranslatorKind::Technique:
            return &_techniqueTranslator;
        case TranslatorKind::Emitter:
            return &_emitterTranslator;
        case TranslatorKind::Material:
            return &_materialTranslator;
        case TranslatorKind::EventHandler:
            return &_eventHandlerTranslator;
        case TranslatorKind::Observer:
            return &_observerTranslator;
        case TranslatorKind::Behaviour:
            return &_behaviourTranslator;
        case TranslatorKind::Affector:
            return &_affectorTranslator;
        case TranslatorKind::Renderer:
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
