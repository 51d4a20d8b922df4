// The reader of a timeline skeleton's root ("SkeletonNodeReader"): the bone reader's table and steps on a
// skeleton node.
#pragma once

#include "editor-support/timeline/BoneNodeReader.h"

class SkeletonNodeReader : public BoneNodeReader {
public:
    /// The singleton, made on first use; registered as "SkeletonNodeReader".
    static SkeletonNodeReader* getInstance();
    static tessel::Ref* createInstance();

    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    SkeletonNodeReader() = default;
    ~SkeletonNodeReader() override = default;
    template <class Reader> friend Reader* mosaic::readerSingleton();
};
