// Builds layout files for tests with the flatbuffers builder: common node options with every struct
// stored, node entries, and the finished file's bytes.
#pragma once

#include <string>
#include <vector>

#include <flatbuffers/flatbuffers.h>

#include "base/Data.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace tessel::test {

/// The common options of one node; the defaults are those of a fresh node in the editor.
struct NodeOptionsSpec {
    std::string name;
    int tag = 0;
    int actionTag = 0;
    int zOrder = 0;
    bool visible = true;
    uint8_t alpha = 255;
    mosaic::lyt::FloatPair position{0, 0};
    mosaic::lyt::FloatPair scale{1, 1};
    mosaic::lyt::FloatPair rotationSkew{0, 0};
    mosaic::lyt::FloatPair anchorPoint{0.5f, 0.5f};
    mosaic::lyt::FloatPair size{0, 0};
    mosaic::lyt::ColorBytes color{255, 255, 255, 255}; // a, r, g, b
    std::string userData;
    bool flipX = false, flipY = false, ignoreSize = false, touchEnabled = false;
    std::string callBackType, callBackName;
    bool withLayoutComponent = false;
};

class LytFileBuilder {
public:
    using NodeOffset = flatbuffers::Offset<mosaic::lyt::NodeTree>;

    flatbuffers::FlatBufferBuilder& builder() { return _builder; }

    flatbuffers::Offset<mosaic::lyt::NodeOptions> nodeOptions(const NodeOptionsSpec& spec);
    /// A node entry whose options wrap data (the class's own table, any type; null for none).
    NodeOffset node(const std::string& className, flatbuffers::Offset<void> data,
                    const std::vector<NodeOffset>& children = {}, const std::string& customClassName = "");
    /// A plain node ("Node", NodeOptions as its data).
    NodeOffset plainNode(const NodeOptionsSpec& spec, const std::vector<NodeOffset>& children = {});
    /// A nested layout entry ("ProjectNode").
    NodeOffset projectNode(const NodeOptionsSpec& spec, const std::string& fileName,
                           const std::vector<NodeOffset>& children = {});
    using ActionOffset = flatbuffers::Offset<mosaic::lyt::TimelineAction>;
    using ClipsOffset =
        flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<mosaic::lyt::AnimationClipEntry>>>;

    /// Finishes the file around the root and returns its bytes; the builder is done with after this.
    Data finish(NodeOffset root, const std::vector<std::string>& textures = {});
    /// The same with a timeline section (either offset may be null: the field is then absent).
    Data finish(NodeOffset root, const std::vector<std::string>& textures, ActionOffset action,
                ClipsOffset clips);

private:
    flatbuffers::FlatBufferBuilder _builder;
};

} // namespace tessel::test
