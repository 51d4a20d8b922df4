/*
 * Supplies the node for the inherited reading steps: a new SkeletonNode goes to applyOptions
 * together with the table, and createInstance hands out the shared reader.
 */
#include "editor-support/timeline/SkeletonNodeReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/timeline/SkeletonNode.h"

SkeletonNodeReader* SkeletonNodeReader::getInstance() {
    return mosaic::readerSingleton<SkeletonNodeReader>();
}

tessel::Ref* SkeletonNodeReader::createInstance() {
    return getInstance();
}

tessel::Node* SkeletonNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    return applyOptions(mosaic::timeline::SkeletonNode::create(), options);
}
