// The reader of bitmap-font texts: a font description file with its glyph image, and the string.
#pragma once

#include "editor-support/mosaic/WidgetReader.h"

namespace mosaic {

class TextBMFontReader : public WidgetReader {
public:
    /// The singleton, made on first use; registered as "TextBMFontReader".
    static TextBMFontReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    void setPropsFromJsonDictionary(tessel::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                            BinaryJsonNode* node) override;
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies TextBMFontOptions: the font (when an atlas can be made of it), the string, the common options,
    /// ignore size on.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A new widget with the table applied through the virtual setPropsWithFlatBuffers.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    TextBMFontReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
