/*
 * Builds a page view and hands it to the inherited setPropsWithFlatBuffers, so panel options are
 * applied by the base reader's code; a failed creation skips that step and returns null.
 */
#include "editor-support/mosaic/PageViewReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "ui/PageView.h"

namespace mosaic {

PageViewReader* PageViewReader::getInstance() {
    return readerSingleton<PageViewReader>();
}

tessel::Ref* PageViewReader::createInstance() {
    return getInstance();
}

tessel::Node* PageViewReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    tessel::ui::PageView* view = tessel::ui::PageView::create();
    if (view) {
        setPropsWithFlatBuffers(view, options);
    }
    return view;
}

} // namespace mosaic
