// The reader of loading bars: the image, direction and percent (and, in the older inputs, nine-slice and
// cap insets).
#pragma once

#include "editor-support/mosaic/WidgetReader.h"

namespace mosaic {

class LoadingBarReader : public WidgetReader {
public:
    /// The singleton, made on first use; registered as "LoadingBarReader".
    static LoadingBarReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    void setPropsFromJsonDictionary(tessel::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                            BinaryJsonNode* node) override;
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies LoadingBarOptions: image, direction, percent, then the common options.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A new widget with the table applied through the virtual setPropsWithFlatBuffers.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    LoadingBarReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
