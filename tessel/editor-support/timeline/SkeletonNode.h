// The root of a timeline skeleton: a bone that indexes the bones under it by name, keeps the visible ones
// sorted by z-order, draws all their skins after its children in that order, and draws every bone's debug
// shape with one batched command (its own debug shape is a cross).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "editor-support/timeline/BoneNode.h"

namespace mosaic::timeline {

class SkeletonNode : public BoneNode {
public:
    /// A new autoreleased skeleton (debug length and width 20), or null when it cannot be made.
    static SkeletonNode* create();

    void draw(tessel::Renderer* renderer, const tessel::Mat4& transform, uint32_t flags) override;
    void visit(tessel::Renderer* renderer, const tessel::Mat4& parentTransform,
               uint32_t parentFlags) override;
    /// The skins of the skeleton and of all its bones, in the parent's space; zero-sized at the origin when
    /// there are none.
    tessel::Rect getBoundingBox() const override;
    bool init() override;
    /// Its cross takes the debug colour; until setDebugDrawColor is called the cross stays transparent.
    void updateColor() override;

    /// The bone indexed under the name (the first bone of that name to join), or null.
    BoneNode* getBoneNode(const std::string& name) const;
    const std::unordered_map<std::string, BoneNode*>& getAllSubBonesMap() const { return _bonesByName; }
    /// The visible bones in drawing order, as last rebuilt.
    const tessel::RefVector<BoneNode*>& getOrderedBones() const { return _orderedBones; }
    /// Entries of the batch lists (grown 100 at a time) and the entries the last batch used.
    size_t getBatchCapacity() const { return _batchedVertices.size(); }
    int getBatchedVertexCount() const { return _batchedVertexCount; }

protected:
    SkeletonNode();
    ~SkeletonNode() override;

    void updateVertices() override;
    void onDraw(const tessel::Mat4& transform, uint32_t flags) override;

    /// Rebuilds and re-sorts the ordered bones when their flags ask for it.
    void checkSubBonesDirty();
    void updateOrderedAllBones();
    void sortOrderedAllBones();
    void batchDrawAllSubBones(const tessel::Mat4& transform);

    /// Enters the bone under its name when the name is free (retained); true when entered.
    bool indexBone(BoneNode* bone);
    /// Erases (releasing) the bone's entry under its name; true when the entry was this bone's.
    bool unindexBone(BoneNode* bone);
    /// Moves the bone's entry from the old name to the new one when the new name is free.
    void renameBone(BoneNode* bone, const std::string& oldName, const std::string& newName);

    std::unordered_map<std::string, BoneNode*> _bonesByName;
    tessel::Vec2 _crossVertices[8];
    tessel::ColorRGBAF _crossColors[8];
    tessel::Vec3 _crossViewVertices[8];
    tessel::RefVector<BoneNode*> _orderedBones;
    bool _bonesDirty = true;
    bool _bonesOrderDirty = true;
    std::vector<tessel::Vec3> _batchedVertices;
    std::vector<tessel::ColorRGBAF> _batchedColors;
    int _batchedVertexCount = 0;
    tessel::CustomCommand _batchCommand;

    friend class BoneNode;
};

} // namespace mosaic::timeline
