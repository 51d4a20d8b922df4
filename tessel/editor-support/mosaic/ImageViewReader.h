// The reader of image views: the image, the nine-slice switch, the cap insets and the nine-slice size.
#pragma once

#include "editor-support/mosaic/WidgetReader.h"

namespace mosaic {

class ImageViewReader : public WidgetReader {
public:
    /// The singleton, made on first use; registered as "ImageViewReader".
    static ImageViewReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    void setPropsFromJsonDictionary(tessel::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                            BinaryJsonNode* node) override;
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies ImageViewOptions: image, nine-slice switch, the common options, then the size (the nine-slice
    /// size before the insets).
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A new widget with the table applied through the virtual setPropsWithFlatBuffers.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    ImageViewReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
