// The reader of scroll views: a panel (everything of the layout reader) with an inner container size, a
// scroll direction and bouncing. The list view reader builds on it.
#pragma once

#include "editor-support/mosaic/LayoutReader.h"

namespace tessel::ui {
class ScrollView;
}

namespace mosaic {

class ScrollViewReader : public LayoutReader {
public:
    /// The singleton, made on first use; registered as "ScrollViewReader".
    static ScrollViewReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    void setPropsFromJsonDictionary(tessel::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                            BinaryJsonNode* node) override;
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies ScrollViewOptions: the panel fields, inner size, direction, bouncing, the common options,
    /// then the size.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    ScrollViewReader() = default;
    template <class Reader> friend Reader* readerSingleton();

    /// "InnerNodeSize" of the element, (200, 300) when it has none.
    static lyt::FloatPair innerSizeXml(const tinyxml2::XMLElement* element);
};

} // namespace mosaic
