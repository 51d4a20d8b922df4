// The reader of list views: a scroll view with a list direction, an item gravity and an item margin.
#pragma once

#include "editor-support/mosaic/ScrollViewReader.h"

namespace mosaic {

class ListViewReader : public ScrollViewReader {
public:
    /// The singleton, made on first use; registered as "ListViewReader".
    static ListViewReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    void setPropsFromJsonDictionary(tessel::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tessel::ui::Widget* widget, BinaryJsonReader* reader,
                            BinaryJsonNode* node) override;
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies ListViewOptions: the direction and gravity come from directionType and the gravity texts
    /// (field 13 is not read); an empty directionType is a horizontal list.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    ListViewReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
