// The reader of sliders: bar, progress bar and ball images, the percent, a nine-slice bar's length and the
// display state.
#pragma once

#include "editor-support/mosaic/WidgetReader.h"

namespace mosaic {

class SliderReader : public WidgetReader {
public:
    /// The singleton, made on first use; registered as "SliderReader".
    static SliderReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    void setPropsFromJsonDictionary(tessel::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                            BinaryJsonNode* node) override;
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies SliderOptions: the images, the display state, the common options, then the percent.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A new widget with the table applied through the virtual setPropsWithFlatBuffers.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    SliderReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
