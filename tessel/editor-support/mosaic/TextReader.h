// The reader of text widgets: font, size, wrapping area, alignment, outline and shadow. The editor's
// colour of a text becomes its glyph colour; the node keeps its own.
#pragma once

#include "editor-support/mosaic/WidgetReader.h"

namespace mosaic {

class TextReader : public WidgetReader {
public:
    /// The singleton, made on first use; registered as "TextReader".
    static TextReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    void setPropsFromJsonDictionary(tessel::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                            BinaryJsonNode* node) override;
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies TextOptions; ignore size is the opposite of isCustomSize.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A new widget with the table applied through the virtual setPropsWithFlatBuffers.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    TextReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
