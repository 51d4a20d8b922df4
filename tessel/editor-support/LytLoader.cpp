/*
 * Builds node trees from binary layout files. A .lyt file or a block of bytes ends up in
 * loadBuffer, which verifies the bytes, loads the sprite sheets and walks the node tree through
 * the recursive nodeWithFlatBuffers; that picks a loader by class name, binds widget callbacks,
 * then builds and attaches the children. A ProjectNode entry leads back into loadBuffer for
 * another file, so the list of loading files and the stack of callback handlers are shared across
 * nested loads. Readers must be registered, with their options check, before a layout that needs
 * them is loaded.
 */
#include "editor-support/LytLoader.h"

#include <algorithm>
#include <vector>

#include "2d/Node.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/ResourceMisses.h"
#include "editor-support/armature/ArmatureNodeReader.h"
#include "editor-support/mosaic/ButtonReader.h"
#include "editor-support/mosaic/CheckBoxReader.h"
#include "editor-support/mosaic/ComAudio.h"
#include "editor-support/mosaic/ComAudioReader.h"
#include "editor-support/mosaic/GameMapReader.h"
#include "editor-support/mosaic/ImageViewReader.h"
#include "editor-support/mosaic/LayoutReader.h"
#include "editor-support/mosaic/LayoutResourcePath.h"
#include "editor-support/mosaic/ListViewReader.h"
#include "editor-support/mosaic/LoadingBarReader.h"
#include "editor-support/mosaic/LytValues.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"
#include "editor-support/mosaic/PageViewReader.h"
#include "editor-support/mosaic/ParticleReader.h"
#include "editor-support/mosaic/ProjectNodeReader.h"
#include "editor-support/mosaic/ScrollViewReader.h"
#include "editor-support/mosaic/SingleNodeReader.h"
#include "editor-support/mosaic/SliderReader.h"
#include "editor-support/mosaic/SpriteReader.h"
#include "editor-support/mosaic/TextAtlasReader.h"
#include "editor-support/mosaic/TextBMFontReader.h"
#include "editor-support/mosaic/TextFieldReader.h"
#include "editor-support/mosaic/TextReader.h"
#include "editor-support/mosaic/WidgetCallBackHandlerProtocol.h"
#include "editor-support/mosaic/WidgetReader.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "editor-support/timeline/ActionTimelineCache.h"
#include "editor-support/timeline/BoneNodeReader.h"
#include "editor-support/timeline/SkeletonNodeReader.h"
#include "platform/FileUtils.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/Widget.h"

namespace tessel {

namespace {

using mosaic::LytVerifier;
using mosaic::textOf;

using ReaderEntry = LytLoader::ReaderEntry;

// The readers of the engine, in registration order. Modules and the game that add readers register
// their own tables through registerReaders.
const ReaderEntry kReaders[] = {
    {"NodeReader", &mosaic::NodeReader::createInstance, &LytVerifier::verifyAs<mosaic::lyt::NodeOptions>},
    {"SingleNodeReader", &mosaic::SingleNodeReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::SingleNodeOptions>},
    {"SpriteReader", &mosaic::SpriteReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::SpriteOptions>},
    {"ParticleReader", &mosaic::ParticleReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::ParticleOptions>},
    {"GameMapReader", &mosaic::GameMapReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::GameMapOptions>},
    {"ButtonReader", &mosaic::ButtonReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::ButtonOptions>},
    {"CheckBoxReader", &mosaic::CheckBoxReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::CheckBoxOptions>},
    {"ImageViewReader", &mosaic::ImageViewReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::ImageViewOptions>},
    {"TextBMFontReader", &mosaic::TextBMFontReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::TextBMFontOptions>},
    {"TextReader", &mosaic::TextReader::createInstance, &LytVerifier::verifyAs<mosaic::lyt::TextOptions>},
    {"TextFieldReader", &mosaic::TextFieldReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::TextFieldOptions>},
    {"TextAtlasReader", &mosaic::TextAtlasReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::TextAtlasOptions>},
    {"LoadingBarReader", &mosaic::LoadingBarReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::LoadingBarOptions>},
    {"SliderReader", &mosaic::SliderReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::SliderOptions>},
    {"LayoutReader", &mosaic::LayoutReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::LayoutOptions>},
    {"ScrollViewReader", &mosaic::ScrollViewReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::ScrollViewOptions>},
    {"PageViewReader", &mosaic::PageViewReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::PageViewOptions>},
    {"ListViewReader", &mosaic::ListViewReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::ListViewOptions>},
    {"ProjectNodeReader", nullptr, &LytVerifier::verifyAs<mosaic::lyt::ProjectNodeOptions>},
    {"WidgetReader", &mosaic::WidgetReader::createInstance, &LytVerifier::verifyAs<mosaic::lyt::NodeOptions>},
    {"ComAudioReader", nullptr, &LytVerifier::verifyAs<mosaic::lyt::AudioComponentOptions>},
    {"ArmatureNodeReader", &mosaic::ArmatureNodeReader::createInstance,
     &mosaic::ArmatureNodeReader::verifyOptions},
    {"BoneNodeReader", &BoneNodeReader::createInstance, &LytVerifier::verifyAs<mosaic::lyt::BoneNodeOptions>},
    {"SkeletonNodeReader", &SkeletonNodeReader::createInstance,
     &LytVerifier::verifyAs<mosaic::lyt::BoneNodeOptions>},
};

} // namespace

// The last entry is the innermost file: currentFile names it in messages, and mayNest searches the
// whole list for cycles. A function-local static is created on first use, whatever the order of
// static initialisation elsewhere.
std::vector<std::string>& LytLoader::loadingFiles() {
    static std::vector<std::string> s_files;
    return s_files;
}

const std::string& LytLoader::currentFile() {
    static const std::string s_none = "(no file)";
    return loadingFiles().empty() ? s_none : loadingFiles().back();
}

bool LytLoader::mayNest(const std::string& fullPath, const std::string& fileName) {
    const std::vector<std::string>& loading = loadingFiles();
    // Full paths are compared because two different relative names can lead to the same file. If a
    // nests b and b nests a, the list holds a and b when a comes up again, and it is refused;
    // without this the recursion would go on until the limit below.
    if (std::find(loading.begin(), loading.end(), fullPath) != loading.end()) {
        log("lyt: '%s' nests '%s', which is already loading; an empty node stands in its place",
            currentFile().c_str(), fileName.c_str());
        return false;
    }
    // Bounds chains of distinct files, which the search above lets through. The request is refused
    // once the list already holds kMaxNestedFiles entries.
    if (loading.size() >= static_cast<size_t>(kMaxNestedFiles)) {
        log("lyt: '%s' nests '%s' past %d nested files; an empty node stands in its place",
            currentFile().c_str(), fileName.c_str(), kMaxNestedFiles);
        return false;
    }
    return true;
}

LytLoader* LytLoader::getInstance() {
    static LytLoader* s_instance = new LytLoader();
    return s_instance;
}

LytLoader::LytLoader() {
    registerEngineReaders();
    init();
}

LytLoader::~LytLoader() = default;

void LytLoader::registerEngineReaders() {
    registerReaders(kReaders);
}

void LytLoader::registerReaders(std::span<const ReaderEntry> readers) {
    for (const ReaderEntry& entry : readers) {
        // In the engine's table ProjectNodeReader and ComAudioReader have no create function:
        // loadProjectNode and loadAudioNode fetch them through getInstance, so the factory need
        // not know them. The options check is registered either way.
        if (entry.create) {
            ObjectFactory::getInstance()->registerType(
                ObjectFactory::TypeEntry(entry.readerName, entry.create));
        }
        LytVerifier::getInstance()->registerOptions(entry.readerName, entry.verify);
    }
}

Node* LytLoader::createNode(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    // ui/main.lyt gives lyt. A name without a dot is taken whole as the extension, and the
    // comparison is case-sensitive, so main.LYT is refused.
    const std::string extension = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
    if (extension == "lyt") {
        return getInstance()->createNodeWithFlatBuffersFile(fileName);
    }
    if (extension == "json" || extension == "ExportJson") {
        return getInstance()->createNodeFromJson(fileName);
    }
    log("lyt: '%s' is not a layout file this loader reads (extension '%s')", fileName.c_str(),
        extension.c_str());
    return nullptr;
}

Node* LytLoader::createNodeWithFlatBuffersFile(const std::string& fileName) {
    // An empty callback tests false in nodeWithFlatBuffers, so no calls are made for the children.
    return createNodeWithFlatBuffersFile(fileName, NodeLoadCallback());
}

Node* LytLoader::createNodeWithFlatBuffersFile(const std::string& fileName,
                                               const NodeLoadCallback& callback) {
    return nodeWithFlatBuffersFile(fileName, callback);
}

Node* LytLoader::nodeWithFlatBuffersFile(const std::string& fileName, const NodeLoadCallback& callback) {
    FileUtils* files = FileUtils::getInstance();
    // The node tree is read in place from these bytes, so data has to stay alive until loadBuffer
    // returns.
    const Data data = files->getDataFromFile(fileName);
    if (data.isNull()) {
        log("lyt: '%s': file missing or empty", fileName.c_str());
        // Empty data has two causes that are recorded apart: a file that does not exist counts as
        // missing, while one that exists but yields nothing counts as damaged.
        if (!files->isFileExist(fileName)) {
            ResourceMisses::note(ResourceKind::File, fileName);
        } else {
            ResourceMisses::noteDamaged("layout", fileName);
        }
        return nullptr;
    }
    // The full path serves as the file's name while it loads, the form in which mayNest looks for
    // it.
    Node* root = loadBuffer(data.getBytes(), static_cast<size_t>(data.getSize()),
                            files->fullPathForFilename(fileName), callback);
    if (!root) {
        ResourceMisses::noteDamaged("layout", fileName);
    }
    return root;
}

Node* LytLoader::createNodeWithData(const Data& data, const NodeLoadCallback& callback) {
    TS_FAIL_IF(data.isNull(), nullptr, "lyt: layout bytes are empty");
    return getInstance()->loadBuffer(data.getBytes(), static_cast<size_t>(data.getSize()), "(layout bytes)",
                                     callback);
}

Node* LytLoader::loadBuffer(const unsigned char* bytes, size_t size, const std::string& name,
                            const NodeLoadCallback& callback) {
    std::string reason;
    // Verification has to come before GetRoot, which only casts the pointer: the accessors used
    // from here on follow offsets stored in the bytes without checking them.
    TS_FAIL_IF(!LytVerifier::getInstance()->verifyLayoutFile(bytes, size, &reason), nullptr,
               "lyt: '%s' is not a valid layout file: %s", name.c_str(), reason.c_str());
    const auto* file = flatbuffers::GetRoot<mosaic::lyt::LayoutFile>(bytes);
    TS_FAIL_IF(!file->nodeTree(), nullptr, "lyt: '%s' holds no node tree", name.c_str());

    // Sheets first, so that the readers find the sprite frames their nodes name.
    if (const auto* textures = file->textures()) {
        for (const flatbuffers::String* sheet : *textures) {
            const std::string sheetName =
                sheet ? mosaic::layoutFilePath(sheet->str(), "sheet") : std::string();
            if (!sheetName.empty()) {
                SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheetName);
            }
        }
    }
    const LoadingFile loading(name);
    // Handlers serve the rest of their own file only: one left current would bind the widgets of
    // whatever file is loaded next, and stay retained until then.
    const size_t handlerDepth = _callbackHandlers.size();
    // The callback is not called for this root, only for nodes below it; the caller gets the root
    // as the return value.
    Node* root = nodeWithFlatBuffers(file->nodeTree(), callback);
    // Runs for a failed root as well. With one handler stacked by an outer file and two more added
    // here, the depth goes from 3 back to 1 and the outer file's handler is current again.
    restoreCallbackHandlers(handlerDepth);
    if (!root) {
        log("lyt: '%s': its root node could not be built", name.c_str());
    }
    return root;
}

Node* LytLoader::nodeWithFlatBuffers(const mosaic::lyt::NodeTree* nodeTree,
                                     const NodeLoadCallback& callback) {
    if (!nodeTree) {
        return nullptr;
    }
    const std::string className = textOf(nodeTree->classname());
    // The loaders below call options()->data() without a test of their own, so an entry without
    // options must stop here.
    if (className.empty() || !nodeTree->options()) {
        log("lyt: '%s': a node entry without %s is left out", currentFile().c_str(),
            className.empty() ? "a class name" : "options");
        return nullptr;
    }
    Node* node = className == "ProjectNode"   ? loadProjectNode(nodeTree, callback)
                 : className == "SimpleAudio" ? loadAudioNode(nodeTree)
                                              : loadReaderNode(nodeTree);
    // Without a parent there is nothing to attach to, so the whole subtree is dropped.
    if (!node) {
        return nullptr;
    }
    // The root of a nested file was already handled while its own file loaded. Handling it again
    // would bind it to a handler of the outer file and could make it the handler for the outer
    // file's remaining widgets.
    if (className != "ProjectNode") {
        // Comes before the children, so that a handler is already current when its descendants are
        // bound.
        takeCallbacks(node);
    }
    if (const auto* children = nodeTree->children()) {
        for (const mosaic::lyt::NodeTree* childTree : *children) {
            // The recursion finishes a child's subtree first, so the callback hears of a node only
            // after its descendants. A child that fails is skipped and its siblings go on.
            Node* child = nodeWithFlatBuffers(childTree, callback);
            if (!child) {
                continue;
            }
            attachChild(node, child);
            if (callback) {
                callback(child);
            }
        }
    }
    return node;
}

void LytLoader::attachChild(Node* node, Node* child) {
    // Pages and list items are what the containers show; any other child of theirs is built for the
    // callback but has no place in them.
    if (auto* pages = dynamic_cast<ui::PageView*>(node)) {
        if (auto* page = dynamic_cast<ui::Layout*>(child)) {
            pages->addPage(page);
        }
        // Returns even when the child was no page, so that it does not fall through to addChild.
        return;
    }
    if (auto* list = dynamic_cast<ui::ListView*>(node)) {
        if (auto* item = dynamic_cast<ui::Widget*>(child)) {
            list->pushBackCustomItem(item);
        }
        return;
    }
    node->addChild(child);
}

Node* LytLoader::loadReaderNode(const mosaic::lyt::NodeTree* nodeTree) {
    // The verifier chooses the reader name, so the factory lookup and the options check below use
    // the same one.
    const std::string readerName = LytVerifier::readerNameFor(nodeTree);
    const auto* data = reinterpret_cast<const flatbuffers::Table*>(nodeTree->options()->data());
    Ref* object = ObjectFactory::getInstance()->createObject(readerName);
    auto* reader = dynamic_cast<mosaic::NodeReaderProtocol*>(object);
    // A null object and an object that is no node reader both give a null reader, so one test
    // covers them.
    if (!reader) {
        log("lyt: '%s': no %s for a '%s' node; it is left out with its children", currentFile().c_str(),
            readerName.c_str(), textOf(nodeTree->classname()).c_str());
        return nullptr;
    }
    // Its options were not verified, so they are not read.
    if (data && !LytVerifier::getInstance()->find(readerName)) {
        log("lyt: '%s': %s registered no options check; its '%s' node is left out", currentFile().c_str(),
            readerName.c_str(), textOf(nodeTree->classname()).c_str());
        return nullptr;
    }
    Node* node = reader->createNodeWithFlatBuffers(data);
    if (!node) {
        log("lyt: '%s': %s built no node; it is left out with its children", currentFile().c_str(),
            readerName.c_str());
    }
    return node;
}

Node* LytLoader::loadAudioNode(const mosaic::lyt::NodeTree* nodeTree) {
    const auto* data = reinterpret_cast<const flatbuffers::Table*>(nodeTree->options()->data());
    Node* node = Node::create();
    if (!node) {
        return nullptr;
    }
    mosaic::ComAudioReader* reader = mosaic::ComAudioReader::getInstance();
    // From here on a node is returned even when no reader or component can be had, so the entry's
    // children still have a parent.
    if (!reader) {
        return node;
    }
    if (mosaic::ComAudio* audio = reader->createComponentWithFlatBuffers(data)) {
        node->addComponent(audio);
        reader->setPropsWithFlatBuffers(node, data);
    }
    return node;
}

Node* LytLoader::loadProjectNode(const mosaic::lyt::NodeTree* nodeTree, const NodeLoadCallback& callback) {
    const auto* data = reinterpret_cast<const flatbuffers::Table*>(nodeTree->options()->data());
    const auto* options = reinterpret_cast<const mosaic::lyt::ProjectNodeOptions*>(data);
    const std::string fileName =
        options ? mosaic::layoutFilePath(textOf(options->fileName()), "nested layout") : std::string();

    Node* node = nullptr;
    mosaic::timeline::ActionTimeline* action = nullptr;
    FileUtils* files = FileUtils::getInstance();
    if (!fileName.empty() && !files->isFileExist(fileName)) {
        log("lyt: '%s': nested file '%s' not found; an empty node stands in its place", currentFile().c_str(),
            fileName.c_str());
        ResourceMisses::note(ResourceKind::File, fileName);
    } else if (!fileName.empty()) {
        const std::string fullPath = files->fullPathForFilename(fileName);
        if (mayNest(fullPath, fileName)) {
            // The same bytes feed the node tree and the timeline, so one read serves both.
            const Data bytes = files->getDataFromFile(fileName);
            if (bytes.isNull()) {
                log("lyt: '%s': nested file '%s' is empty", currentFile().c_str(), fileName.c_str());
                ResourceMisses::noteDamaged("layout", fileName);
            } else {
                // Recurses into loadBuffer, so the nested file gets its own verification, sheets
                // and handler depth, while its nodes are reported to the same callback.
                node = getInstance()->loadBuffer(bytes.getBytes(), static_cast<size_t>(bytes.getSize()),
                                                 fullPath, callback);
                if (!node) {
                    ResourceMisses::noteDamaged("layout", fileName);
                }
                if (node) {
                    action = mosaic::timeline::ActionTimelineCache::getInstance()->createActionWithDataBuffer(
                        bytes, fileName);
                }
            }
        }
    }
    // The failures above meet here: an empty name and missing, refused, empty or damaged files all
    // give a plain node, which keeps the entry's properties and children in the tree.
    if (!node) {
        node = Node::create();
    }
    // Comes after the nested file has been built, so the outer entry's properties are applied last
    // to its root. data points into the outer file's bytes, which are still alive because that
    // file's loadBuffer has not returned.
    mosaic::ProjectNodeReader::getInstance()->setPropsWithFlatBuffers(node, data);
    // The nested timeline stands paused at frame 0 until the game or an outer key frame drives it.
    if (action) {
        action->setTimeSpeed(options ? options->innerActionSpeed() : 0.0f);
        node->runAction(action);
        action->gotoFrameAndPause(0);
    }
    return node;
}

void LytLoader::takeCallbacks(Node* node) {
    // Bound before the node itself can become the handler, so a widget that is also a handler gets
    // its callbacks from the handler that came before it.
    if (auto* widget = dynamic_cast<ui::Widget*>(node)) {
        bindCallback(widget->getCallbackName(), widget->getCallbackType(), widget, _currentCallbackHandler);
    }
    if (dynamic_cast<mosaic::WidgetCallBackHandlerProtocol*>(node)) {
        // The latest handler serves its own descendants and whatever follows in the file, until
        // another one appears or restoreCallbackHandlers runs. The stack keeps the earlier ones so
        // that an outer file's handler can come back.
        _callbackHandlers.pushBack(node);
        _currentCallbackHandler = node;
    }
}

void LytLoader::restoreCallbackHandlers(size_t depth) {
    while (_callbackHandlers.size() > depth) {
        _callbackHandlers.popBack();
    }
    _currentCallbackHandler = _callbackHandlers.empty() ? nullptr : _callbackHandlers.back();
}

bool LytLoader::bindCallback(const std::string& callBackName, const std::string& callBackType,
                             ui::Widget* widget, Node* handler) {
    // A null handler, as when no handler has appeared yet, casts to null, and the widget stays
    // unbound.
    auto* supplier = dynamic_cast<mosaic::WidgetCallBackHandlerProtocol*>(handler);
    if (!widget || !supplier) {
        return false;
    }
    // The type is matched exactly, and an unknown type binds nothing. When the supplier hands back
    // an empty callback for the name, no listener is set and the result is false.
    if (callBackType == "Click") {
        ui::Widget::ClickCallback click = supplier->onLocateClickCallback(callBackName);
        if (click) {
            widget->addClickEventListener(click);
            return true;
        }
    } else if (callBackType == "Touch") {
        ui::Widget::TouchCallback touch = supplier->onLocateTouchCallback(callBackName);
        if (touch) {
            widget->addTouchEventListener(touch);
            return true;
        }
    } else if (callBackType == "Event") {
        ui::Widget::EventCallback event = supplier->onLocateEventCallback(callBackName);
        if (event) {
            widget->setEventCallback(event);
            return true;
        }
    }
    return false;
}

std::string LytLoader::mapLegacyClassName(const std::string& name) {
    return LytVerifier::mapLegacyClassName(name);
}

} // namespace tessel
