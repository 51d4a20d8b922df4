// The readers of the older editor's UI layout documents: WidgetPropertiesReader names the widget class
// and the widget reader of a document's class name (or of a widget's own type), and the format reader
// below builds the widget tree of a JSON document or of a binary layout tree.
#pragma once

#include <string>

#include <rapidjson/document.h>

#include "base/Ref.h"

namespace tessel::ui {
class Widget;
}

namespace mosaic {

class BinaryJsonNode;
class BinaryJsonReader;
class WidgetReaderProtocol;

class WidgetPropertiesReader : public tessel::Ref {
public:
    ~WidgetPropertiesReader() override;

    /// The root widget of a parsed document (or null); its folder prefixes sprite sheets, its file name
    /// keys the design size and the UI actions.
    virtual tessel::ui::Widget* createWidgetFromJson(const rapidjson::Value& root,
                                                     const std::string& folderPath,
                                                     const std::string& fileName) = 0;
    /// The widget of one node with its subtree, or null.
    virtual tessel::ui::Widget* widgetFromJsonNode(const rapidjson::Value& node) = 0;
    virtual void applyWidgetPropsFromJson(WidgetReaderProtocol* reader, tessel::ui::Widget* widget,
                                          const rapidjson::Value& options) = 0;
    /// A game's widget class: its registered handler gets the parsed custom properties (none: nothing).
    virtual void applyCustomPropsFromJson(const std::string& className, tessel::ui::Widget* widget,
                                          const rapidjson::Value& customOptions) = 0;
    virtual tessel::ui::Widget* createWidgetFromBinary(BinaryJsonReader* reader, BinaryJsonNode* root,
                                                       const std::string& fileName) = 0;
    virtual tessel::ui::Widget* widgetFromBinaryNode(BinaryJsonReader* reader, BinaryJsonNode* node) = 0;
    virtual void applyWidgetPropsFromBinary(WidgetReaderProtocol* reader, tessel::ui::Widget* widget,
                                            BinaryJsonReader* treeReader, BinaryJsonNode* options) = 0;

    /// The widget class of a document's class name: the older names mapped ("Panel" is "Layout", ...).
    static std::string mapWidgetClassName(const std::string& name);
    /// The mapped class name followed by "Reader".
    static std::string getReaderName(const std::string& name);
    /// The reader of the widget's nearest built-in type ("WidgetReader" for any other widget; "" for
    /// none), subclasses tested before the classes they derive from.
    static std::string getReaderNameForWidget(tessel::ui::Widget* widget);
    /// A new autoreleased widget of the mapped class, or null when the factory has none.
    static tessel::ui::Widget* createWidgetByClassName(const std::string& name);
    /// The reader the factory holds under the name, or null.
    static WidgetReaderProtocol* createReaderByName(const std::string& name);

protected:
    WidgetPropertiesReader();
};

} // namespace mosaic
