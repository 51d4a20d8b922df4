// The reader of push buttons: three state images, nine-slice insets and size, the title with its font,
// colour, outline and shadow, and the display state. The game derives its own button reader, replacing
// only the node it creates; everything here works on any Button subclass.
#pragma once

#include "editor-support/mosaic/WidgetReader.h"

namespace mosaic {

class ButtonReader : public WidgetReader {
public:
    ButtonReader() = default;
    ~ButtonReader() override = default;

    /// The singleton, made on first use; registered as "ButtonReader".
    static ButtonReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    void setPropsFromJsonDictionary(tessel::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                            BinaryJsonNode* node) override;
    /// Writes ButtonOptions with every reference, string and struct stored.
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies ButtonOptions: the nine-slice switch, images, title, display state, outline and shadow,
    /// the common options, then the size (insets before the nine-slice size).
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A new button with the table applied through the virtual setPropsWithFlatBuffers.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

} // namespace mosaic
