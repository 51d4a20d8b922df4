/*
 * Reads and writes plain nodes by handing all the work to the node reader; the code here only adds
 * and removes the SingleNodeOptions wrapper around the common options.
 */
#include "editor-support/mosaic/SingleNodeReader.h"

#include "2d/Node.h"
#include "base/ObjectFactory.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace mosaic {

namespace {}

SingleNodeReader* SingleNodeReader::getInstance() {
    return readerSingleton<SingleNodeReader>();
}

tessel::Ref* SingleNodeReader::createInstance() {
    return getInstance();
}

flatbuffers::Offset<flatbuffers::Table>
SingleNodeReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                               flatbuffers::FlatBufferBuilder* builder) {
    // The inner table must be finished before the wrapper is started, since the builder can't nest
    // tables.
    const auto nodeOptions = NodeReader::writeNodeOptions(element, builder, false);
    return flatbuffers::Offset<flatbuffers::Table>(lyt::CreateSingleNodeOptions(*builder, nodeOptions).o);
}

void SingleNodeReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    if (!node || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::SingleNodeOptions*>(options);
    // A wrapper without field 0 passes null on, so the node reader has to accept that.
    NodeReader::getInstance()->setPropsWithFlatBuffers(
        node, reinterpret_cast<const flatbuffers::Table*>(table->nodeOptions()));
}

tessel::Node* SingleNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    // The result needs no check here: setPropsWithFlatBuffers returns at once for a null node, and
    // null is then returned.
    tessel::Node* node = tessel::Node::create();
    setPropsWithFlatBuffers(node, options);
    return node;
}

} // namespace mosaic
