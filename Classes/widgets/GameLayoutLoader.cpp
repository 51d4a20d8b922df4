#include "widgets/GameLayoutLoader.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "editor-support/timeline/ActionTimelineCache.h"
#include "widgets/GameButton.h"
#include "widgets/GameButtonReader.h"
#include "widgets/GameSpriteReader.h"

using tessel::LytLoader;

namespace {

namespace lyt = mosaic::lyt;
using mosaic::LytVerifier;

// The game's readers with the options tables they read, which the verifier checks before the walk.
const LytLoader::ReaderEntry kGameReaders[] = {
    {"GameSpriteReader", &GameSpriteReader::createInstance, &LytVerifier::verifyAs<lyt::SpriteOptions>},
    {"GameButtonReader", &GameButtonReader::createInstance, &LytVerifier::verifyAs<lyt::ButtonOptions>},
};

// Made at program start, so that every loader (the engine's shared one too) resolves the game's
// classes: the readers for binary layouts, "GameButton" for JSON layouts that name the class.
struct GameClassRegistration {
    GameClassRegistration() { LytLoader::registerReaders(kGameReaders); }
};
const GameClassRegistration s_readers;
const tessel::ObjectFactory::TypeEntry s_gameButton("GameButton", &GameButton::createObject);

} // namespace

LytLoader* getLayoutLoader() {
    static LytLoader* s_loader = [] {
        auto* loader = new LytLoader();
        // Already registered at start; a second registration keeps the first.
        tessel::ObjectFactory::getInstance()->registerType(
            tessel::ObjectFactory::TypeEntry("GameButtonReader", &GameButtonReader::createInstance));
        loader->init();
        return loader;
    }();
    return s_loader;
}

LayoutFileKind layoutFileKindOf(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    const std::string extension = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
    if (extension == "lyt") {
        return LayoutFileKind::Binary;
    }
    if (extension == "json" || extension == "ExportJson") {
        return LayoutFileKind::Json;
    }
    return LayoutFileKind::Unknown;
}

tessel::Node* createLayoutNode(const std::string& fileName) {
    switch (layoutFileKindOf(fileName)) {
    case LayoutFileKind::Binary:
        return getLayoutLoader()->createNodeWithFlatBuffersFile(fileName);
    case LayoutFileKind::Json:
        return getLayoutLoader()->createNodeFromJson(fileName);
    case LayoutFileKind::Unknown:
        break;
    }
    tessel::log("layout: '%s' is not a layout file (its extension is none of lyt, json, ExportJson)",
                fileName.c_str());
    return nullptr;
}

mosaic::timeline::ActionTimeline* createLayoutAction(const std::string& fileName) {
    auto* cache = mosaic::timeline::ActionTimelineCache::getInstance();
    switch (layoutFileKindOf(fileName)) {
    case LayoutFileKind::Binary:
        return cache->createAction(fileName);
    case LayoutFileKind::Json:
        return cache->createActionFromJson(fileName);
    case LayoutFileKind::Unknown:
        break;
    }
    tessel::log("layout: '%s' is not a timeline file (its extension is none of lyt, json, ExportJson)",
                fileName.c_str());
    return nullptr;
}
