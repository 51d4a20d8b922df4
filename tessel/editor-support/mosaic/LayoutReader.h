// The reader of panels: background colour (none, solid or gradient), background image (plain or
// nine-slice), clipping and layout type. The scroll, list and page view readers build on its panel part:
// their tables begin with the same twelve fields.
#pragma once

#include <string>

#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/WidgetReader.h"

namespace tessel::ui {
class Layout;
}

namespace mosaic {

class LayoutReader : public WidgetReader {
public:
    /// The singleton, made on first use; registered as "LayoutReader".
    static LayoutReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    /// The panel keys; the background colours default by the widget's class (page, list and scroll
    /// views have their own).
    void setPropsFromJsonDictionary(tessel::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                            BinaryJsonNode* node) override;
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies LayoutOptions: the panel fields, the common options, then the size (the nine-slice size
    /// when nine-slice is on).
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    LayoutReader() = default;
    template <class Reader> friend Reader* readerSingleton();

    /// The panel fields of the editor's XML, as the writers of every panel table take them.
    struct PanelXml {
        bool clipAble = false;
        bool scale9 = false;
        int colorType = 0;
        int colorOpacity = 255;
        lyt::ColorBytes single{255, 0, 0, 0}, first{255, 0, 0, 0}, end{255, 0, 0, 0};
        lyt::FloatPair colorVector{0, -0.5f};
        lyt::CapInsets capInsets{0, 0, 0, 0};
        lyt::FloatPair scale9Size{0, 0};
        xml::Resource image;
    };
    /// Reads the panel attributes and child elements; a sprite-frame image notes its sheet.
    static PanelXml readPanelXml(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder);

    /// Fields 1 to 11 of any panel table (their ids are shared), on the panel: clipping, nine-slice switch,
    /// colours, vector, colour type, opacity, background image, then the node colour and opacity of
    /// widgetOptions.
    static void applyPanelFields(tessel::ui::Layout* panel, const lyt::LayoutOptions* table);
    /// After the common options: the insets and nine-slice size, or the common size when the panel does
    /// not ignore its size.
    static void applyPanelSize(tessel::ui::Layout* panel, const lyt::LayoutOptions* table);
};

} // namespace mosaic
