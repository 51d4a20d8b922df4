// The layout loader's JSON path: node and component loaders chosen by class name, the common node options
// and nested layouts ("SubGraph") with their folder, version and cycle rules.
#include <cstdint>
#include <memory>
#include <string>

#include <rapidjson/error/en.h>

#include "2d/Component.h"
#include "2d/Node.h"
#include "2d/ParticleSystemQuad.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "2d/TMXTiledMap.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/ResourceMisses.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/ComAudio.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "editor-support/mosaic/GUIReader.h"
#include "editor-support/mosaic/WidgetPropertiesReader0300.h"
#include "editor-support/mosaic/WidgetReaderProtocol.h"
#include "editor-support/timeline/ActionTimelineCache.h"
#include "editor-support/timeline/ActionTimelineData.h"
#include "platform/FileUtils.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/Widget.h"

namespace tessel {

namespace {

using mosaic::DictionaryHelper;

// The one list behind both init, which gives each name the widget loader, and
// isBuiltInWidgetClass, which decides how loadWidget builds it. A name added here therefore also
// needs a class and a "<class>Reader" entry in the object factory, under the name that
// mapLegacyClassName gives.
const char* const kBuiltInWidgetClasses[] = {
    "LabelAtlas", "LabelBMFont", "Panel",    "Button",     "CheckBox",  "ImageView",
    "TextAtlas",  "TextBMFont",  "Text",     "LoadingBar", "TextField", "Slider",
    "Layout",     "ScrollView",  "ListView", "PageView",   "Widget",    "Label",
};

// The version whose files already place widget children relative to their parent's origin.
constexpr const char* kParentRelativeVersion = "3.x";

// The load state a nested JSON file replaces, put back when it is done: the outer file's remaining nodes
// resolve their resources against their own folder.
class JsonLoadState {
public:
    // Copies the values at construction, so the guard has to exist before the nested load writes
    // its own folder; made later, it would save the nested file's values and put those back.
    JsonLoadState(std::string* folder, std::string* version)
        : _folder(folder), _version(version), _savedFolder(*folder), _savedVersion(*version),
          _savedGuiPath(mosaic::GUIReader::getInstance()->getFilePath()) {}
    // Runs on every way out of the nested load, including a refused, missing or unparsable file,
    // so the outer walk continues with its own folder and version.
    ~JsonLoadState() {
        *_folder = _savedFolder;
        *_version = _savedVersion;
        // The GUI reader is a shared instance with a path of its own, which the loader's two
        // fields do not cover.
        mosaic::GUIReader::getInstance()->setFilePath(_savedGuiPath);
    }
    // A copy would write the saved values back a second time, possibly over those of a later load.
    JsonLoadState(const JsonLoadState&) = delete;
    JsonLoadState& operator=(const JsonLoadState&) = delete;

private:
    // Borrowed from the loader, not owned: the loader must outlive the guard.
    std::string* _folder;
    std::string* _version;
    std::string _savedFolder;
    std::string _savedVersion;
    std::string _savedGuiPath;
};

// Turns the helper's null into an empty string, as building a std::string from a null pointer is
// undefined. Callers thus treat a null result and an empty text alike.
std::string stringOf(const rapidjson::Value& object, const char* key) {
    const char* text = DictionaryHelper::getInstance()->getStringValue(object, key);
    return text ? text : std::string();
}

} // namespace

// The stored functions capture this, which holds because the loader can be neither copied nor
// moved and owns the tables itself. emplace leaves an existing key alone, so a second call changes
// nothing.
void LytLoader::init() {
    // Wraps a member function in a NodeLoader, so that loadNodeAtDepth can call each table entry
    // with the options alone.
    auto node = [this](Node* (LytLoader::*loader)(const rapidjson::Value&)) {
        return NodeLoader(
            [this, loader](const rapidjson::Value& options) { return (this->*loader)(options); });
    };
    _nodeLoaders.emplace("Node", node(&LytLoader::loadPlainNode));
    _nodeLoaders.emplace("SubGraph", node(&LytLoader::loadSubGraph));
    _nodeLoaders.emplace("Sprite", node(&LytLoader::loadSprite));
    _nodeLoaders.emplace("Particle", node(&LytLoader::loadParticle));
    _nodeLoaders.emplace("TMXTiledMap", node(&LytLoader::loadTMXTiledMap));
    for (const char* widgetClass : kBuiltInWidgetClasses) {
        _nodeLoaders.emplace(widgetClass, node(&LytLoader::loadWidget));
    }
    _componentLoaders.emplace("ComAudio", ComponentLoader([this](const rapidjson::Value& component) {
                                  return loadComAudio(component);
                              }));
}

// Exact, case-sensitive comparison with the names as the files write them, old ones included:
// "Panel" matches here before it is mapped to "Layout".
bool LytLoader::isBuiltInWidgetClass(const std::string& name) {
    for (const char* builtIn : kBuiltInWidgetClasses) {
        if (name == builtIn) {
            return true;
        }
    }
    return false;
}

// Sets the folder first, then hands over to loadNodeWithFile. The folder is the prefix for the
// sprite sheets of the file and for sprite images that are not frames.
Node* LytLoader::createNodeFromJson(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    // The '/' is kept so that names can be appended directly: "ui/menu/main.json" gives
    // "ui/menu/", and "main.json" gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    // A nested load puts the outer file's folder and version back when it is done; the outermost load
    // leaves its own in place, as widget readers may still ask for the folder.
    std::unique_ptr<JsonLoadState> restore;
    // The list covers both file kinds, so a JSON layout inside a binary one is nested too. The
    // guard must be made before the folder is assigned below.
    if (!loadingFiles().empty()) {
        restore = std::make_unique<JsonLoadState>(&_jsonFolder, &_editorVersion);
    }
    _jsonFolder = folder;
    mosaic::GUIReader::getInstance()->setFilePath(folder);
    return loadNodeWithFile(fileName);
}

// Checks nesting, reads the text, builds the nodes while the file is listed, and finally hands the
// text to the timeline cache. A refused nested file returns early, before it is read or its
// timeline is cached.
Node* LytLoader::loadNodeWithFile(const std::string& fileName) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(fileName);
    // The outermost file has nothing to collide with and skips the check. The name tested must be
    // formed as the one listed below, the full path or else the given name; otherwise a file that
    // includes itself would not be recognised.
    if (!loadingFiles().empty() && !mayNest(fullPath.empty() ? fileName : fullPath, fileName)) {
        return nullptr;
    }
    const std::string content = files->getStringFromFile(fileName);
    Node* root = nullptr;
    if (content.empty()) {
        log("lyt: JSON layout '%s': file missing or empty", fileName.c_str());
        // Empty content alone does not tell the two cases apart: a file that exists but has no
        // text is noted as damaged, an absent one as a miss.
        if (!files->isFileExist(fileName)) {
            ResourceMisses::note(ResourceKind::File, fileName);
        } else {
            ResourceMisses::noteDamaged("layout", fileName);
        }
    } else {
        // Lists the file just while its nodes are built, so nested loads can see it and log lines
        // can name it. It leaves the list at the end of this block, before the timeline is cached.
        const LoadingFile loading(fullPath.empty() ? fileName : fullPath);
        root = loadNodeWithContent(content);
        if (!root) {
            ResourceMisses::noteDamaged("layout", fileName);
        }
    }
    // The file's timeline is kept for the screen's createActionFromJson of the same name, also when the
    // text is empty.
    mosaic::timeline::ActionTimelineCache::getInstance()->loadAnimationActionWithContent(fileName, content);
    return root;
}

// Works in a fixed order: parse, version, sprite sheets, then nodes. The nodes depend on the two
// steps before them.
Node* LytLoader::loadNodeWithContent(const std::string& content) {
    rapidjson::Document document;
    // Iterative parsing: a deeply nested text cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(content.c_str(), content.size());
    if (document.HasParseError()) {
        log("lyt: JSON layout '%s' does not parse: %s at offset %zu", currentFile().c_str(),
            rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset());
        return nullptr;
    }
    DictionaryHelper* dic = DictionaryHelper::getInstance();
    // Must be set before the nodes are built, since attachJsonChild compares it to decide whether
    // to shift widget children. A file without a version gets an empty one and is treated as an
    // older file.
    _editorVersion = stringOf(document, "tesselVersion");
    // Sheets go into the frame cache before the walk because loadSprite looks up its file name
    // there first.
    const int sheetCount = dic->getArrayCount(document, "textures");
    for (int i = 0; i < sheetCount; ++i) {
        const char* sheet = dic->getStringValueFromArray(document, "textures", i);
        const char* texture = dic->getStringValueFromArray(document, "texturesPng", i);
        // "textures" and "texturesPng" are paired by index. An entry without a sheet name is
        // skipped without moving the later pairs; one without a texture name is still loaded, with
        // an empty texture path.
        if (sheet == nullptr) {
            continue;
        }
        SpriteFrameCache::getInstance()->addSpriteFramesWithFileAndTexture(
            _jsonFolder + sheet, texture ? _jsonFolder + texture : std::string());
    }
    Node* root = loadNode(dic->getSubDictionary(document, "nodeTree"));
    if (root == nullptr) {
        log("lyt: JSON layout '%s' yields no root node", currentFile().c_str());
    }
    return root;
}

Node* LytLoader::loadNode(const rapidjson::Value& json) {
    return loadNodeAtDepth(json, 0);
}

// Builds a node first, then its components, then its children by recursion, so each child arrives
// at its parent with its own subtree complete. The depth starts again at 0 in a nested file, where
// the nesting limit for files applies instead.
Node* LytLoader::loadNodeAtDepth(const rapidjson::Value& json, int depth) {
    // The root has depth 0, so depths 0 to 64 are built and a node at depth 65 is dropped with all
    // below it. Parsing is iterative but this walk is recursive, so the limit is what bounds the
    // stack here.
    if (depth > kMaxJsonNodeDepth) {
        log("lyt: JSON layout '%s': nodes nested deeper than %d levels are left out", currentFile().c_str(),
            kMaxJsonNodeDepth);
        return nullptr;
    }
    DictionaryHelper* dic = DictionaryHelper::getInstance();
    // An unknown class, or a node without "classname", ends here without a log line, and its
    // children are not visited.
    const auto loader = _nodeLoaders.find(stringOf(json, "classname"));
    if (loader == _nodeLoaders.end()) {
        return nullptr;
    }
    const rapidjson::Value& options = dic->getSubDictionary(json, "options");
    Node* node = loader->second(options);
    if (node == nullptr) {
        return nullptr;
    }
    // Components are listed inside the options, whereas the children below are listed in the node
    // object itself.
    const int componentCount = dic->getArrayCount(options, "components");
    for (int i = 0; i < componentCount; ++i) {
        if (Component* component = loadComponent(dic->getSubDictionaryFromArray(options, "components", i))) {
            node->addComponent(component);
        }
    }
    const int childCount = dic->getArrayCount(json, "children");
    for (int i = 0; i < childCount; ++i) {
        Node* child = loadNodeAtDepth(dic->getSubDictionaryFromArray(json, "children", i), depth + 1);
        if (child) {
            attachJsonChild(node, child);
        }
    }
    return node;
}

// Picks the way of attaching by the parent's kind. The page view and list view cases return early,
// so their children are not shifted by the anchor correction further down.
void LytLoader::attachJsonChild(Node* node, Node* child) {
    auto* widgetChild = dynamic_cast<ui::Widget*>(child);
    auto* widgetParent = dynamic_cast<ui::Widget*>(node);
    // A page view's children are its pages and a list view's its items; neither takes anything else.
    if (auto* pageView = dynamic_cast<ui::PageView*>(node)) {
        if (auto* page = dynamic_cast<ui::Layout*>(child)) {
            pageView->addPage(page);
        } else {
            log("lyt: JSON layout '%s': a child of page view '%s' is no layout and is left out",
                currentFile().c_str(), node->getName().c_str());
        }
        return;
    }
    if (auto* listView = dynamic_cast<ui::ListView*>(node)) {
        if (widgetChild) {
            listView->pushBackCustomItem(widgetChild);
        } else {
            log("lyt: JSON layout '%s': a child of list view '%s' is no widget and is left out",
                currentFile().c_str(), node->getName().c_str());
        }
        return;
    }
    // The shift needs a widget on both sides, a parent that is no Layout, and a version other than
    // the parent-relative one. Exactly that version text turns it off; an empty or different one
    // leaves it on.
    if (_editorVersion != kParentRelativeVersion && widgetChild && widgetParent &&
        !dynamic_cast<ui::Layout*>(node)) {
        // Older files place a widget's children from the parent's anchor point.
        if (widgetChild->getPositionType() == ui::Widget::PositionType::PERCENT) {
            // The percent position moves by the anchor as a fraction: (0.25, 0.5) under an anchor
            // of (0.5, 0.5) becomes (0.75, 1.0). The absolute position moves by the same anchor in
            // points, so both forms are shifted.
            widgetChild->setPositionPercent(widgetChild->getPositionPercent() +
                                            widgetParent->getAnchorPoint());
            widgetChild->setPositionVec(widgetChild->getPosition() + widgetParent->getAnchorPointInPoints());
        } else {
            // The anchor is scaled by the parent's size: under a 200 x 100 parent anchored at
            // (0.5, 0.5), a child at (10, 20) moves to (110, 70).
            const Size& size = widgetParent->getContentSize();
            const Vec2& anchor = widgetParent->getAnchorPoint();
            widgetChild->setPositionVec(widgetChild->getPosition() +
                                        Vec2(size.width * anchor.x, size.height * anchor.y));
        }
    }
    node->addChild(child);
}

// The loader gets the whole component object, as its settings sit beside "componentType" and not
// in an options table. The null for an unknown type is skipped by loadNodeAtDepth.
Component* LytLoader::loadComponent(const rapidjson::Value& json) {
    const auto loader = _componentLoaders.find(stringOf(json, "componentType"));
    return loader == _componentLoaders.end() ? nullptr : loader->second(json);
}

// Reads every option first, then calls most setters just for values that differ from the defaults
// used here. This matters for a nested layout, whose root already has properties of its own:
// options left at their default do not overwrite them.
void LytLoader::applyNodeProperties(Node* node, const rapidjson::Value& options) {
    if (node == nullptr) {
        return;
    }
    DictionaryHelper* dic = DictionaryHelper::getInstance();
    const float x = dic->getFloatValue(options, "x");
    const float y = dic->getFloatValue(options, "y");
    const float scaleX = dic->getFloatValue(options, "scaleX", 1.0f);
    const float scaleY = dic->getFloatValue(options, "scaleY", 1.0f);
    const float rotation = dic->getFloatValue(options, "rotation");
    const float rotationSkewX = dic->getFloatValue(options, "rotationSkewX");
    const float rotationSkewY = dic->getFloatValue(options, "rotationSkewY");
    const float skewX = dic->getFloatValue(options, "skewX");
    const float skewY = dic->getFloatValue(options, "skewY");
    const float anchorX = dic->getFloatValue(options, "anchorPointX", 0.5f);
    const float anchorY = dic->getFloatValue(options, "anchorPointY", 0.5f);
    const float width = dic->getFloatValue(options, "width");
    const float height = dic->getFloatValue(options, "height");
    const int zOrder = dic->getIntValue(options, "ZOrder");
    const bool visible = dic->getBooleanValue(options, "visible");
    const int opacity = dic->getIntValue(options, "opacity", 255);
    const int red = dic->getIntValue(options, "colorR", 255);
    const int green = dic->getIntValue(options, "colorG", 255);
    const int blue = dic->getIntValue(options, "colorB", 255);
    const int tag = dic->getIntValue(options, "tag");
    const int actionTag = dic->getIntValue(options, "actionTag");

    // Both coordinates are set together, so a node with x 5 and y 0 is placed at (5, 0). Anchor
    // and size below work the same way.
    if (x != 0.0f || y != 0.0f) {
        node->setPositionVec(Vec2(x, y));
    }
    if (scaleX != 1.0f) {
        node->setScaleX(scaleX);
    }
    if (scaleY != 1.0f) {
        node->setScaleY(scaleY);
    }
    if (rotation != 0.0f) {
        node->setRotation(rotation);
    }
    // Applied after the common rotation, so a value for a single axis is the later of the two
    // calls.
    if (rotationSkewX != 0.0f) {
        node->setRotationSkewX(rotationSkewX);
    }
    if (rotationSkewY != 0.0f) {
        node->setRotationSkewY(rotationSkewY);
    }
    if (skewX != 0.0f) {
        node->setSkewX(skewX);
    }
    if (skewY != 0.0f) {
        node->setSkewY(skewY);
    }
    if (anchorX != 0.5f || anchorY != 0.5f) {
        node->setAnchorPoint(Vec2(anchorX, anchorY));
    }
    if (width != 0.0f || height != 0.0f) {
        node->setContentSize(Size(width, height));
    }
    if (zOrder != 0) {
        node->setLocalZOrder(zOrder);
    }
    // The files store "visible" on every shown node: one without it is hidden.
    if (!visible) {
        node->setVisible(false);
    }
    // Only the low byte counts: 128 is set as it is, while 511 reduces to 255 and leaves the node
    // unchanged.
    if ((opacity & 0xFF) != 255) {
        node->setOpacity(static_cast<uint8_t>(opacity & 0xFF));
    }
    // One channel off its default sets the whole colour: a red of 128 alone gives (128, 255, 255).
    if (red != 255 || green != 255 || blue != 255) {
        node->setColor(ColorRGB(static_cast<uint8_t>(red & 0xFF), static_cast<uint8_t>(green & 0xFF),
                                static_cast<uint8_t>(blue & 0xFF)));
    }
    // Tag and user object are set without a test, so for a nested layout they replace those its
    // root got from its own file.
    node->setTag(tag);
    node->setUserObject(mosaic::timeline::ActionTimelineData::create(actionTag));
}

Node* LytLoader::loadPlainNode(const rapidjson::Value& options) {
    Node* node = Node::create();
    applyNodeProperties(node, options);
    return node;
}

// The nested file goes through createNode, so it may be of either kind and passes the same cycle
// and depth checks. The returned root stands for this node itself: the options here, and then the
// components and children of this entry, are added to it.
Node* LytLoader::loadSubGraph(const rapidjson::Value& options) {
    const std::string fileName = stringOf(options, "fileName");
    Node* node = nullptr;
    if (!fileName.empty()) {
        node = createNode(fileName);
    }
    // Keeps a place in the tree when the nested file is unnamed, fails or is refused, so that this
    // entry's own children still have a parent.
    if (node == nullptr) {
        node = Node::create();
    }
    applyNodeProperties(node, options);
    return node;
}

Node* LytLoader::loadSprite(const rapidjson::Value& options) {
    DictionaryHelper* dic = DictionaryHelper::getInstance();
    const char* fileName = dic->getStringValue(options, "fileName");
    Sprite* sprite = nullptr;
    if (fileName != nullptr) {
        // A cached frame wins over an image file. With the folder "ui/", "icon.png" is looked up
        // as a frame under that bare name, and then as the file "ui/icon.png".
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(fileName)) {
            sprite = Sprite::createWithSpriteFrame(frame);
        } else {
            sprite = Sprite::create(_jsonFolder + fileName);
        }
    }
    // A missing image still gives a sprite, so the node keeps its properties and its children are
    // still built.
    if (sprite == nullptr) {
        sprite = Sprite::createEmpty();
    }
    if (sprite == nullptr) {
        return nullptr;
    }
    applyNodeProperties(sprite, options);
    if (dic->getBooleanValue(options, "flipX")) {
        sprite->setFlippedX(true);
    }
    if (dic->getBooleanValue(options, "flipY")) {
        sprite->setFlippedY(true);
    }
    return sprite;
}

Node* LytLoader::loadParticle(const rapidjson::Value& options) {
    DictionaryHelper* dic = DictionaryHelper::getInstance();
    const std::string plist = stringOf(options, "plistFile");
    ParticleSystemQuad* particles = plist.empty() ? nullptr : ParticleSystemQuad::create(plist);
    if (particles == nullptr) {
        return nullptr;
    }
    // Comes after creation, so the count stored in the layout replaces the one taken from the
    // plist.
    particles->setTotalParticles(dic->getIntValue(options, "particleNum"));
    applyNodeProperties(particles, options);
    return particles;
}

// Creates the widget, lets a reader fill it from the options, then adds the skew values and action
// tag. applyNodeProperties is not called on this path; the shared options are left to the reader.
Node* LytLoader::loadWidget(const rapidjson::Value& options) {
    DictionaryHelper* dic = DictionaryHelper::getInstance();
    // This is the name inside the options, not the node object's "classname" that selected this
    // loader. The two may differ, which is how a class outside the built-in list gets to the
    // second branch below.
    const char* name = dic->getStringValue(options, "classname");
    if (name == nullptr) {
        return nullptr;
    }
    const std::string className = name;
    mosaic::WidgetPropertiesReader0300 guiReader;
    ObjectFactory* factory = ObjectFactory::getInstance();
    ui::Widget* widget = nullptr;
    if (isBuiltInWidgetClass(className)) {
        const std::string widgetClass = mapLegacyClassName(className);
        widget = dynamic_cast<ui::Widget*>(factory->createObject(widgetClass));
        // The reader's name comes from the mapped class: "Panel" becomes "Layout", whose reader is
        // "LayoutReader".
        auto* reader =
            dynamic_cast<mosaic::WidgetReaderProtocol*>(factory->createObject(widgetClass + "Reader"));
        // Without a reader the widget is still returned, with nothing but the values set at the
        // end of this function.
        if (widget && reader) {
            guiReader.applyWidgetPropsFromJson(reader, widget, options);
        }
    } else if (dynamic_cast<ui::Widget*>(factory->createObject(className)) != nullptr) {
        // The first object only tells that the name is a widget class; it goes with the pool.
        widget = dynamic_cast<ui::Widget*>(factory->createObject(className));
        // A game's class is read by the reader for its widget type, and its "customProperty" text,
        // itself JSON, is parsed and applied afterwards, on top of the standard properties.
        auto* reader = mosaic::WidgetPropertiesReader::createReaderByName(
            mosaic::WidgetPropertiesReader::getReaderNameForWidget(widget));
        if (widget && reader) {
            guiReader.applyWidgetPropsFromJson(reader, widget, options);
            rapidjson::Document custom;
            custom.Parse<rapidjson::kParseIterativeFlag>(stringOf(options, "customProperty").c_str());
            guiReader.applyCustomPropsFromJson(className, widget, custom);
        }
    }
    // Reached when the factory makes no widget for the name; the node and its children are then
    // left out.
    if (widget == nullptr) {
        return nullptr;
    }
    const float rotationSkewX = dic->getFloatValue(options, "rotationSkewX");
    const float rotationSkewY = dic->getFloatValue(options, "rotationSkewY");
    const float skewX = dic->getFloatValue(options, "skewX");
    const float skewY = dic->getFloatValue(options, "skewY");
    if (rotationSkewX != 0.0f) {
        widget->setRotationSkewX(rotationSkewX);
    }
    if (rotationSkewY != 0.0f) {
        widget->setRotationSkewY(rotationSkewY);
    }
    if (skewX != 0.0f) {
        widget->setSkewX(skewX);
    }
    if (skewY != 0.0f) {
        widget->setSkewY(skewY);
    }
    // Set for every widget that gets this far, whether or not a reader was found.
    widget->setUserObject(
        mosaic::timeline::ActionTimelineData::create(dic->getIntValue(options, "actionTag")));
    return widget;
}

Component* LytLoader::loadComAudio(const rapidjson::Value& component) {
    mosaic::ComAudio* audio = mosaic::ComAudio::create();
    if (audio == nullptr) {
        return nullptr;
    }
    DictionaryHelper* dic = DictionaryHelper::getInstance();
    audio->setName(stringOf(component, "componentName"));
    // A component without the key is disabled, as the files store it on every enabled one.
    audio->setEnabled(dic->getBooleanValue(component, "componentEnabled"));
    audio->setFilePath(stringOf(component, "comAudioFilePath"));
    // The key is spelled with a small "l" in "loop"; JSON keys are case-sensitive, so it has to
    // stay as the files write it.
    audio->setLoopEnabled(dic->getBooleanValue(component, "comAudioloop"));
    return audio;
}

// A map file takes precedence over embedded XML. If creating it from the file fails, that result
// is returned and "tmxString" is not tried.
Node* LytLoader::loadTMXTiledMap(const rapidjson::Value& options) {
    const std::string tmxFile = stringOf(options, "tmxFile");
    if (!tmxFile.empty()) {
        return TMXTiledMap::create(tmxFile);
    }
    const std::string tmxString = stringOf(options, "tmxString");
    const std::string resourcePath = stringOf(options, "resourcePath");
    // Embedded XML is used only together with a resource path; with either one empty the result is
    // null and the node is left out.
    if (!tmxString.empty() && !resourcePath.empty()) {
        return TMXTiledMap::createWithXML(tmxString, resourcePath);
    }
    return nullptr;
}

} // namespace tessel
