/*
 * Builds a widget tree from a JSON document or from a binary layout tree, loads the sprite sheets
 * and hands the UI actions over with the finished root. The JSON form looks its members up by name
 * and fixes the order itself: sheets, design size, tree, root size, actions. The binary form walks
 * the members as stored and makes a second pass for the actions. Both recurse by depth and share
 * the reader choice, the custom property step, attachChild and the two size helpers. A node's own
 * options are applied before its children are attached, because attachChild reads the parent's
 * anchor offset.
 */
#include "editor-support/mosaic/WidgetPropertiesReader0300.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "editor-support/mosaic/ActionManagerEx.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "editor-support/mosaic/GUIReader.h"
#include "editor-support/mosaic/WidgetReaderProtocol.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/Widget.h"

namespace mosaic {

using tessel::ui::Widget;

namespace {

// Both sides must be near zero: 0 by 40 does not count, and neither does a negative side, since
// the absolute value is compared.
bool isZeroSize(const tessel::Size& size) {
    return std::fabs(size.width) < FLT_EPSILON && std::fabs(size.height) < FLT_EPSILON;
}

} // namespace

WidgetPropertiesReader0300::WidgetPropertiesReader0300() = default;

WidgetPropertiesReader0300::~WidgetPropertiesReader0300() = default;

// The two sides are taken together or not at all: 960 by 0 stores the whole window size, not 960
// by the window's height. Both callers run this before they build the tree, so the size is
// recorded even when no root widget results.
void WidgetPropertiesReader0300::storeDesignSize(const std::string& fileName, float width, float height) {
    const tessel::Size size = width > 0.0f && height > 0.0f ? tessel::Size(width, height)
                                                            : tessel::Director::getInstance()->getWinSize();
    GUIReader::getInstance()->storeDesignSize(fileName, size);
}

// Only a layout whose size is still zero after its own options takes the design size. The raw
// stored numbers are used here, without the window fallback of storeDesignSize.
void WidgetPropertiesReader0300::sizeLayoutRoot(Widget* root, float width, float height) {
    if (root && isZeroSize(root->getContentSize()) && dynamic_cast<tessel::ui::Layout*>(root)) {
        root->setContentSize(tessel::Size(width, height));
    }
}

// --- JSON ----------------------------------------------------------------------------------------------

Widget* WidgetPropertiesReader0300::createWidgetFromJson(const rapidjson::Value& root,
                                                         const std::string& folderPath,
                                                         const std::string& fileName) {
    DictionaryHelper* dic = DictionaryHelper::getInstance();
    const int sheetCount = dic->getArrayCount(root, "textures");
    // Sheets go into the frame cache before the tree is built, so their frames are there when a
    // widget reader asks for one by name.
    for (int i = 0; i < sheetCount; ++i) {
        if (const char* sheet = dic->getStringValueFromArray(root, "textures", i)) {
            // The two parts are joined without a separator, so folderPath has to end in one: "ui/"
            // and "a.plist" give "ui/a.plist".
            tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folderPath + sheet);
        }
    }
    const float width = dic->getFloatValue(root, "designWidth");
    const float height = dic->getFloatValue(root, "designHeight");
    storeDesignSize(fileName, width, height);
    Widget* widget = widgetFromJsonNode(dic->getSubDictionary(root, "widgetTree"));
    sizeLayoutRoot(widget, width, height);
    // Runs last because the actions are given the finished tree. The widget may be null here when
    // the root could not be built.
    ActionManagerEx::getInstance()->loadFromJson(fileName, dic->getSubDictionary(root, "animation"), widget);
    return widget;
}

// Restarts the depth count at 0, so recursion has to go through the AtDepth form to keep the limit
// working.
Widget* WidgetPropertiesReader0300::widgetFromJsonNode(const rapidjson::Value& node) {
    return widgetFromJsonNodeAtDepth(node, 0);
}

Widget* WidgetPropertiesReader0300::widgetFromJsonNodeAtDepth(const rapidjson::Value& node, int depth) {
    // The root has depth 0, so depths 0 to 64 are built and a node at 65 is dropped with its whole
    // subtree. This bounds the recursion on deeply nested input.
    if (depth > kMaxWidgetDepth) {
        tessel::log("ui layout: widget nodes nested deeper than %d levels are left out", kMaxWidgetDepth);
        return nullptr;
    }
    DictionaryHelper* dic = DictionaryHelper::getInstance();
    const char* name = dic->getStringValue(node, "classname");
    const std::string className = name ? name : "";
    const rapidjson::Value& options = dic->getSubDictionary(node, "options");
    Widget* widget = className.empty() ? nullptr : createWidgetByClassName(className);
    // A reader registered for the class name wins: "Panel" maps to "Layout" and so asks for
    // "LayoutReader". Without one, the class is treated as a game's own, and the reader of its
    // nearest built-in type is used instead.
    if (WidgetReaderProtocol* reader = createReaderByName(getReaderName(className))) {
        if (widget) {
            applyWidgetPropsFromJson(reader, widget, options);
        }
    } else if (WidgetReaderProtocol* typeReader = createReaderByName(getReaderNameForWidget(widget))) {
        if (widget) {
            applyWidgetPropsFromJson(typeReader, widget, options);
            // Custom properties are handled only on this fallback path, and after the ordinary
            // options, so the handler receives a widget that is already set up.
            applyCustomPropertyText(className, widget, dic->getStringValue(options, "customProperty"));
        }
    }
    // Children are visited even when this node gave no widget; their results are then not attached
    // anywhere.
    const int childCount = dic->getArrayCount(node, "children");
    for (int i = 0; i < childCount; ++i) {
        Widget* child =
            widgetFromJsonNodeAtDepth(dic->getSubDictionaryFromArray(node, "children", i), depth + 1);
        if (child && widget) {
            attachChild(widget, child);
        }
    }
    return widget;
}

void WidgetPropertiesReader0300::applyWidgetPropsFromJson(WidgetReaderProtocol* reader, Widget* widget,
                                                          const rapidjson::Value& options) {
    if (reader && widget) {
        reader->setPropsFromJsonDictionary(widget, options);
    }
}

void WidgetPropertiesReader0300::applyCustomPropertyText(const std::string& className, Widget* widget,
                                                         const char* text) {
    // The parsed document lives only for this call, so a handler has to copy whatever it wants to
    // keep. The iterative parse flag keeps nested text from using up the call stack.
    rapidjson::Document document;
    // An empty or broken text still reaches the handler, as an empty document.
    document.Parse<rapidjson::kParseIterativeFlag>(text ? text : "");
    applyCustomPropsFromJson(className, widget, document);
}

void WidgetPropertiesReader0300::applyCustomPropsFromJson(const std::string& className, Widget* widget,
                                                          const rapidjson::Value& customOptions) {
    tessel::Ref* object = nullptr;
    GUIReader::CustomPropertyHandler method = nullptr;
    // Both the target object and the method are needed for the call; with either missing, the
    // properties are dropped silently.
    if (GUIReader::getInstance()->findCustomHandler(className, &object, &method) && object && method) {
        (object->*method)(className, widget, customOptions);
    }
}

void WidgetPropertiesReader0300::attachChild(Widget* parent, Widget* child) {
    // Page and list views are layouts that place their children themselves: tested first.
    if (auto* pageView = dynamic_cast<tessel::ui::PageView*>(parent)) {
        pageView->addPage(child);
        return;
    }
    if (auto* listView = dynamic_cast<tessel::ui::ListView*>(parent)) {
        listView->pushBackCustomItem(child);
        return;
    }
    if (dynamic_cast<tessel::ui::Layout*>(parent)) {
        parent->addChild(child);
        return;
    }
    // Outside a layout the child's position is counted from the parent's anchor, so the anchor is
    // added to get a position from the parent's origin: 0.25 under an anchor of 0.5 becomes 0.75.
    if (child->getPositionType() == Widget::PositionType::PERCENT) {
        child->setPositionPercent(child->getPositionPercent() + parent->getAnchorPoint());
    }
    // The same shift in points: under a parent 200 wide with anchor 0.5 the offset is 100, so a
    // child at x -30 ends at 70. The parent's size and anchor must be set before this runs.
    child->setPositionVec(child->getPosition() + parent->getAnchorPointInPoints());
    parent->addChild(child);
}

// --- Binary layout tree --------------------------------------------------------------------------------

Widget* WidgetPropertiesReader0300::createWidgetFromBinary(BinaryJsonReader* reader, BinaryJsonNode* root,
                                                           const std::string& fileName) {
    if (reader == nullptr || root == nullptr) {
        return nullptr;
    }
    float width = 0.0f;
    float height = 0.0f;
    Widget* widget = nullptr;
    const int count = root->getChildNum(reader);
    BinaryJsonNode* members = root->getChildArray(reader);
    for (int i = 0; members && i < count; ++i) {
        BinaryJsonNode& member = members[i];
        const char* key = member.getName(reader);
        if (std::strcmp(key, "textures") == 0) {
            const int sheetCount = member.getChildNum(reader);
            BinaryJsonNode* sheets = member.getChildArray(reader);
            for (int s = 0; sheets && s < sheetCount; ++s) {
                // The names are used as stored; unlike the JSON form, no folder is put in front.
                tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheets[s].getValue(reader));
            }
        } else if (std::strcmp(key, "designWidth") == 0) {
            width = static_cast<float>(tessel::truncatedAtof(member.getValue(reader)));
        } else if (std::strcmp(key, "designHeight") == 0) {
            height = static_cast<float>(tessel::truncatedAtof(member.getValue(reader)));
        } else if (std::strcmp(key, "widgetTree") == 0) {
            storeDesignSize(fileName, width, height);
            // Anything but an object leaves the root null, though the design size has been stored
            // by then.
            if (member.getType(reader) == BinaryJsonNode::kTypeObject) {
                widget = widgetFromBinaryNode(reader, &member);
            }
            sizeLayoutRoot(widget, width, height);
        }
    }
    // A separate pass, so that an "animation" member stored ahead of "widgetTree" still receives
    // the finished root. Only the first such member is loaded.
    for (int i = 0; members && i < count; ++i) {
        if (std::strcmp(members[i].getName(reader), "animation") == 0) {
            ActionManagerEx::getInstance()->loadFromBinary(fileName, widget, reader, &members[i]);
            break;
        }
    }
    return widget;
}

Widget* WidgetPropertiesReader0300::widgetFromBinaryNode(BinaryJsonReader* reader, BinaryJsonNode* node) {
    return widgetFromBinaryNodeAtDepth(reader, node, 0);
}

Widget* WidgetPropertiesReader0300::widgetFromBinaryNodeAtDepth(BinaryJsonReader* reader,
                                                                BinaryJsonNode* node, int depth) {
    if (reader == nullptr || node == nullptr) {
        return nullptr;
    }
    if (depth > kMaxWidgetDepth) {
        tessel::log("ui layout: widget nodes nested deeper than %d levels are left out", kMaxWidgetDepth);
        return nullptr;
    }
    std::string className;
    Widget* widget = nullptr;
    BinaryJsonNode* options = nullptr;
    BinaryJsonNode* children = nullptr;
    const int count = node->getChildNum(reader);
    BinaryJsonNode* members = node->getChildArray(reader);
    // This pass creates the widget but only notes where the options and children are. They are
    // used after the loop, so "classname" may be stored behind them.
    for (int i = 0; members && i < count; ++i) {
        const char* key = members[i].getName(reader);
        if (std::strcmp(key, "classname") == 0) {
            const char* value = members[i].getValue(reader);
            if (value[0] != '\0') {
                className = value;
                widget = createWidgetByClassName(className);
            }
        } else if (std::strcmp(key, "options") == 0) {
            // Stays null when the node has no options; the reader is then called with null, which
            // WidgetReader's setPropsFromBinary answers by leaving the widget alone.
            options = &members[i];
        } else if (std::strcmp(key, "children") == 0) {
            children = &members[i];
        }
    }
    // The same choice as in the JSON form: the class's own reader first, then the built-in type's
    // reader followed by the custom properties.
    if (WidgetReaderProtocol* own = createReaderByName(getReaderName(className))) {
        if (widget) {
            applyWidgetPropsFromBinary(own, widget, reader, options);
        }
    } else if (WidgetReaderProtocol* typeReader = createReaderByName(getReaderNameForWidget(widget))) {
        if (widget) {
            applyWidgetPropsFromBinary(typeReader, widget, reader, options);
            const char* custom = "";
            // Looks for the first "customProperty" among the options. If there is none, the text
            // stays empty and the handler still runs, with an empty document.
            const int optionCount = options ? options->getChildNum(reader) : 0;
            BinaryJsonNode* optionNodes = options ? options->getChildArray(reader) : nullptr;
            for (int i = 0; optionNodes && i < optionCount; ++i) {
                if (std::strcmp(optionNodes[i].getName(reader), "customProperty") == 0) {
                    custom = optionNodes[i].getValue(reader);
                    break;
                }
            }
            applyCustomPropertyText(className, widget, custom);
        }
    }
    if (children && children->getType(reader) == BinaryJsonNode::kTypeArray) {
        const int childCount = children->getChildNum(reader);
        BinaryJsonNode* elements = children->getChildArray(reader);
        for (int i = 0; elements && i < childCount; ++i) {
            // Elements that are not objects are skipped, and the remaining children keep their
            // stored order.
            if (elements[i].getType(reader) != BinaryJsonNode::kTypeObject) {
                continue;
            }
            Widget* child = widgetFromBinaryNodeAtDepth(reader, &elements[i], depth + 1);
            if (child && widget) {
                attachChild(widget, child);
            }
        }
    }
    return widget;
}

void WidgetPropertiesReader0300::applyWidgetPropsFromBinary(WidgetReaderProtocol* reader, Widget* widget,
                                                            BinaryJsonReader* treeReader,
                                                            BinaryJsonNode* options) {
    if (reader && widget) {
        reader->setPropsFromBinary(widget, treeReader, options);
    }
}

} // namespace mosaic
