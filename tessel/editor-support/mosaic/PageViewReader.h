// The reader of page views: a panel read exactly as the layout reader reads one, built as a page view.
// Its pages are the node's children, which the layout loader attaches.
#pragma once

#include "editor-support/mosaic/LayoutReader.h"

namespace mosaic {

class PageViewReader : public LayoutReader {
public:
    /// The singleton, made on first use; registered as "PageViewReader".
    static PageViewReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    /// A new page view, without pages, with the PageViewOptions table (the panel's twelve fields) applied.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    PageViewReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
