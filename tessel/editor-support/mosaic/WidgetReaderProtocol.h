// The interface of the widget readers' two older inputs: a widget's dictionary in a JSON layout and its
// node in the binary layout tree.
#pragma once

#include <rapidjson/document.h>

namespace tessel::ui {
class Widget;
}

namespace mosaic {

class BinaryJsonNode;
class BinaryJsonReader;

class WidgetReaderProtocol {
public:
    virtual ~WidgetReaderProtocol() = default;

    /// Applies the widget's JSON object. A null widget does nothing.
    virtual void setPropsFromJsonDictionary(tessel::ui::Widget* widget, const rapidjson::Value& options) = 0;
    /// Applies the widget's node of the binary tree read by reader. A null argument does nothing.
    virtual void setPropsFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                                    BinaryJsonNode* node) = 0;
};

} // namespace mosaic
