// The node records the model readers fill: the drawable node trees and the skeleton trees of a model,
// each node owning its parts and children. Plain data, owned by the caller.
#pragma once

#include <string>
#include <vector>

#include "math/Mat4.h"

namespace tessel {

/// One drawable part of a node: which mesh part it draws, with which material, skinned by which bones.
class ModelData {
public:
    ModelData() = default;
    ModelData(const ModelData&) = delete;
    ModelData& operator=(const ModelData&) = delete;
    virtual ~ModelData() { reset(); }

    /// Empties the bone lists; the ids stay.
    virtual void reset();

    std::string meshPartId;
    std::string materialId;
    /// The bones that skin this part, in the order its vertices' blend indices use.
    std::vector<std::string> boneNames;
    /// One per bone name, same order.
    std::vector<Mat4> inverseBindPoses;
};

/// One node of a model's node tree. Never holds a null child or part.
class NodeData {
public:
    NodeData() = default;
    NodeData(const NodeData&) = delete;
    NodeData& operator=(const NodeData&) = delete;
    virtual ~NodeData() { reset(); }

    /// Empties the id, restores the identity transform and deletes every child and part.
    virtual void reset();

    std::string id;
    /// Relative to the parent.
    Mat4 transform = Mat4::IDENTITY;
    std::vector<ModelData*> modelParts;
    /// In file order.
    std::vector<NodeData*> children;
};

/// The roots of a model's trees: the skeletons (one bone a node) and the drawable nodes.
class NodeDatas {
public:
    NodeDatas() = default;
    NodeDatas(const NodeDatas&) = delete;
    NodeDatas& operator=(const NodeDatas&) = delete;
    virtual ~NodeDatas() { reset(); }

    /// Deletes every node of both lists.
    void reset();

    std::vector<NodeData*> skeletonRoots;
    std::vector<NodeData*> modelNodes;
};

} // namespace tessel
