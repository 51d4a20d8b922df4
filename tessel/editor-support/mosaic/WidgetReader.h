// The reader of plain widgets and the base of every per-widget reader: the properties every widget has,
// read from any of the editor's three outputs (a JSON layout's dictionary, a node of the binary layout
// tree, a layout file's options table), and the writer of that table from the editor's XML.
#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"
#include "base/Types.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"
#include "editor-support/mosaic/WidgetReaderProtocol.h"
#include "math/Vec2.h"
#include "ui/Widget.h"

namespace mosaic {

class BinaryJsonReader;

class WidgetReader : public tessel::Ref, public WidgetReaderProtocol, public NodeReaderProtocol {
public:
    /// The singleton, made on first use; registered as "WidgetReader".
    static WidgetReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    /// The keys every widget has, in the editor's order, the layout parameter last. Colours, opacity,
    /// anchor and flips come from setColorPropsFromJsonDictionary.
    void setPropsFromJsonDictionary(tessel::ui::Widget* widget, const rapidjson::Value& options) override;
    /// Opacity (when present), colour (255 per absent component), anchor (a missing coordinate keeps the
    /// widget's) and both flips (false when absent).
    virtual void setColorPropsFromJsonDictionary(tessel::ui::Widget* widget, const rapidjson::Value& options);
    /// The basic keys of the widget's node between captureBasicProperties and applyBasicProperties.
    void setPropsFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                            BinaryJsonNode* node) override;

    /// The node reader's writer, keeping "CallBackType" and "CallBackName" as well.
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies a NodeOptions table to a widget: every field but frameEvent, each setter unconditionally
    /// (absent structs are skipped). Leaves ignore size off with the size driven by the layout component.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* nodeOptions) override;
    /// A new widget with the table applied.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* nodeOptions) override;

    /// The scratch protocol of a binary read: capture takes the widget's position, opacity and anchor
    /// (and makes it white); apply writes the scratch fields back in the editor's order.
    void captureBasicProperties(tessel::ui::Widget* widget);
    void applyBasicProperties(tessel::ui::Widget* widget);

    /// The image path of a JSON key: texture type 0 (a file) is prefixed with the JSON layout's folder,
    /// 1 (a sprite frame) is used as it is, anything else or an absent key gives "".
    std::string resolveResourcePath(const rapidjson::Value& options, const char* key, int textureType) const;
    /// The same for a node of the binary tree, whose first child holds the text; a text of two characters
    /// or fewer gives "".
    std::string resolveResourcePath(BinaryJsonReader* reader, BinaryJsonNode* node, int textureType) const;

    /// Conversions of the binary tree's value texts: integers as atoi reads them (clamped to the int
    /// range), true only for an integer reading of 1, decimals cut 7 digits after the point.
    std::function<int(const std::string&)> toInt;
    std::function<bool(const std::string&)> toBool;
    std::function<float(const std::string&)> toFloat;

    /// An image named by an older layout: the resolved path ("" for none) and its texture type.
    struct SourcedImage {
        std::string path;
        int type = 0;
        tessel::ui::Widget::TextureResType textureType() const { return textureTypeOf(type); }
    };
    /// A layout's resource type as the widgets load it: 1 is a sprite frame, anything else a file.
    static tessel::ui::Widget::TextureResType textureTypeOf(int type) {
        return type == 1 ? tessel::ui::Widget::TextureResType::PLIST
                         : tessel::ui::Widget::TextureResType::LOCAL;
    }
    /// The JSON resource object under key: "resourceType" (0 when absent) and its "path" resolved for it.
    SourcedImage jsonImage(const rapidjson::Value& options, const char* key) const;
    /// A resource node of the binary tree: path from its first child, type from its third. A node with
    /// fewer than three children names no image.
    SourcedImage binaryImage(BinaryJsonReader* reader, BinaryJsonNode* node) const;

protected:
    WidgetReader();
    template <class Reader> friend Reader* readerSingleton();

    /// One key of the basic group of a binary read; false when the key is not one of them. Per-widget
    /// readers call it, then setColorPropertyFromBinary, then try their own keys.
    bool setBasicPropertyFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                                    BinaryJsonNode* child, const std::string& key, const std::string& value);
    /// One key of the colour group; false when the key is not one of them.
    bool setColorPropertyFromBinary(tessel::ui::Widget* widget, const std::string& key,
                                    const std::string& value);
    /// Walks the node's children once: the basic and colour groups first, every other key goes to
    /// own(child, key, value).
    template <class Own>
    void walkBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node, Own&& own) {
        BinaryJsonNode* children = node->getChildArray(reader);
        const int count = children ? node->getChildNum(reader) : 0;
        for (int i = 0; i < count; ++i) {
            BinaryJsonNode* child = &children[i];
            const std::string key = child->getName(reader);
            const std::string value = child->getValue(reader);
            if (!setBasicPropertyFromBinary(widget, reader, child, key, value) &&
                !setColorPropertyFromBinary(widget, key, value)) {
                own(child, key, value);
            }
        }
    }

    // Scratch of one binary read. Not reset between widgets: a key missing from a node keeps the value
    // the previous widget read through this reader left, as the editor's files expect.
    float _sizePercentX = 0.0f;
    float _sizePercentY = 0.0f;
    tessel::Vec2 _positionPercent;
    float _width = 0.0f;
    float _height = 0.0f;
    tessel::ColorRGB _color{0, 0, 0};
    uint8_t _opacity = 255;
    tessel::Vec2 _position;
    bool _isAdaptScreen = false;
    tessel::Vec2 _savedAnchorPoint;

private:
    void setLayoutParameterFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                                      BinaryJsonNode* parameterNode);
    static void setLayoutParameterFromJson(tessel::ui::Widget* widget, const rapidjson::Value& options);
};

} // namespace mosaic
