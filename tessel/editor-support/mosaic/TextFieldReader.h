// The reader of text fields: placeholder, text, font, a length limit and the password mode.
#pragma once

#include "editor-support/mosaic/WidgetReader.h"

namespace mosaic {

class TextFieldReader : public WidgetReader {
public:
    /// The singleton, made on first use; registered as "TextFieldReader".
    static TextFieldReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    void setPropsFromJsonDictionary(tessel::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                            BinaryJsonNode* node) override;
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies TextFieldOptions; the field keeps the stored size and breaks lines without spaces.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A new widget with the table applied through the virtual setPropsWithFlatBuffers.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    TextFieldReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
