// The reader of the older editor's UI layout documents (format 0.3.0.0 and later), in JSON or as a binary
// layout tree: sprite sheets, the design size, the widget tree with each widget's reader chosen by its
// class name, and the UI actions. Callers make one per document and delete it after.
#pragma once

#include "editor-support/mosaic/WidgetPropertiesReader.h"

namespace mosaic {

class WidgetPropertiesReader0300 : public WidgetPropertiesReader {
public:
    WidgetPropertiesReader0300();
    ~WidgetPropertiesReader0300() override;

    tessel::ui::Widget* createWidgetFromJson(const rapidjson::Value& root, const std::string& folderPath,
                                             const std::string& fileName) override;
    tessel::ui::Widget* widgetFromJsonNode(const rapidjson::Value& node) override;
    void applyWidgetPropsFromJson(WidgetReaderProtocol* reader, tessel::ui::Widget* widget,
                                  const rapidjson::Value& options) override;
    void applyCustomPropsFromJson(const std::string& className, tessel::ui::Widget* widget,
                                  const rapidjson::Value& customOptions) override;
    /// Members take effect in stored order: a design size stored after "widgetTree" is not used.
    tessel::ui::Widget* createWidgetFromBinary(BinaryJsonReader* reader, BinaryJsonNode* root,
                                               const std::string& fileName) override;
    tessel::ui::Widget* widgetFromBinaryNode(BinaryJsonReader* reader, BinaryJsonNode* node) override;
    void applyWidgetPropsFromBinary(WidgetReaderProtocol* reader, tessel::ui::Widget* widget,
                                    BinaryJsonReader* treeReader, BinaryJsonNode* options) override;
    /// Binary documents carry no custom properties of their own: nothing.
    virtual void applyCustomPropsFromBinary() {}

    /// Attaches a built child: a page of a page view, an item of a list view, a child of a layout, or
    /// moved by the parent's anchor offset under any other widget.
    static void attachChild(tessel::ui::Widget* parent, tessel::ui::Widget* child);

    /// Widget nodes nested deeper than this are left out (as layout files limit theirs).
    static constexpr int kMaxWidgetDepth = 64;

private:
    tessel::ui::Widget* widgetFromJsonNodeAtDepth(const rapidjson::Value& node, int depth);
    tessel::ui::Widget* widgetFromBinaryNodeAtDepth(BinaryJsonReader* reader, BinaryJsonNode* node,
                                                    int depth);
    // Parses the custom property text (empty: an empty document) and hands it to the class's handler.
    void applyCustomPropertyText(const std::string& className, tessel::ui::Widget* widget, const char* text);
    // The design size rule shared by both forms: a stored positive size, else the window's.
    static void storeDesignSize(const std::string& fileName, float width, float height);
    static void sizeLayoutRoot(tessel::ui::Widget* root, float width, float height);
};

} // namespace mosaic
