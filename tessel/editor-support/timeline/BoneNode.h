// One bone of a timeline skeleton: a node whose children are further bones or skins (the nodes that show
// the bone's picture), kept in two lists beside the child list, with an optional kite-shaped debug shape.
// Inside a skeleton the skeleton draws the skins and the debug shapes; the bone draws neither itself.
#pragma once

#include <string>

#include "2d/Node.h"
#include "base/RefVector.h"
#include "base/Types.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "renderer/BlendProtocol.h"
#include "renderer/CustomCommand.h"

namespace mosaic::timeline {

class SkeletonNode;

class BoneNode : public tessel::Node, public tessel::BlendProtocol {
public:
    /// A new autoreleased bone (debug length 50, width 20, white), or null when it cannot be made.
    static BoneNode* create();

    void setLocalZOrder(int z) override;
    void setAnchorPoint(const tessel::Vec2& anchorPoint) override;
    void setContentSize(const tessel::Size& contentSize) override;
    void setVisible(bool visible) override;
    /// Every form of addChild ends in these two: the child enters the bone or skin list first.
    void addChildWithTag(tessel::Node* child, int localZOrder, int tag) override;
    void addChildWithName(tessel::Node* child, int localZOrder, const std::string& name) override;
    /// Takes a child of this bone out of its list, then out of the node; any other node changes nothing.
    void removeChild(tessel::Node* child, bool cleanup = true) override;
    void sortAllChildren() override;
    /// Inside a skeleton, moves the skeleton's name entry when the new name is free.
    void setName(const std::string& name) override;
    void draw(tessel::Renderer* renderer, const tessel::Mat4& transform, uint32_t flags) override;
    void visit(tessel::Renderer* renderer, const tessel::Mat4& parentTransform,
               uint32_t parentFlags) override;
    /// The visible skins' rectangle in the parent's space.
    tessel::Rect getBoundingBox() const override;
    /// Passes this bone's displayed opacity (colour) to the skins when cascading is on; child bones get
    /// nothing.
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const tessel::ColorRGB& parentColor) override;
    bool init() override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;
    /// Copies the debug colour to the shape's corners.
    void updateColor() override;

    tessel::RefVector<BoneNode*>& getChildBones() { return _childBones; }
    const tessel::RefVector<BoneNode*>& getChildBones() const { return _childBones; }
    /// The skeleton this bone belongs to (not retained), or null.
    SkeletonNode* getRootSkeletonNode() const { return _rootSkeleton; }
    /// Every bone below this one, found depth first through the bone lists (last-pushed first).
    tessel::RefVector<BoneNode*> getAllSubBones() const;

    /// Adds the skin as a child and shows or hides it.
    void addSkin(tessel::Node* skin, bool display);
    /// The same; with hideOthers, every skin held before is hidden first.
    void addSkin(tessel::Node* skin, bool display, bool hideOthers);
    /// Shows a held skin (a skin not held is not shown); with hideOthers, hides every other skin.
    void displaySkin(tessel::Node* skin, bool hideOthers);
    /// Shows every held skin of that name; with hideOthers, hides the rest.
    void displaySkin(const std::string& skinName, bool hideOthers);
    /// The visible skins in list order, retained.
    tessel::RefVector<tessel::Node*> getVisibleSkins() const;
    tessel::RefVector<tessel::Node*>& getSkins() { return _boneSkins; }
    const tessel::RefVector<tessel::Node*>& getSkins() const { return _boneSkins; }

    /// Stores a changed blend function and gives it to every skin that has one.
    void setBlendFunc(const tessel::BlendFunc& blendFunc) override;
    const tessel::BlendFunc& getBlendFunc() const override { return _blendFunc; }

    void setDebugDrawEnabled(bool enabled) { _debugDrawEnabled = enabled; }
    bool isDebugDrawEnabled() const { return _debugDrawEnabled; }
    /// Stored as a whole number of points (truncated toward zero): the editor measures bones so.
    void setDebugDrawLength(float length);
    float getDebugDrawLength() const { return float(_debugDrawLength); }
    void setDebugDrawWidth(float width);
    float getDebugDrawWidth() const { return float(_debugDrawWidth); }
    void setDebugDrawColor(const tessel::ColorRGBAF& color);
    const tessel::ColorRGBAF& getDebugDrawColor() const { return _debugDrawColor; }

    /// The union of the visible skins' bounding boxes in this bone's space (with the debug shape when it
    /// and the skeleton's debug drawing are on); (0, 0, 0, 0) when no skin counts.
    tessel::Rect getVisibleSkinsRect() const;

    /// Run by a skeleton for each of its bones: visits the bone's skins with the bone's model-view
    /// transform, recomputing their transforms.
    void visitSkins(tessel::Renderer* renderer, BoneNode* bone);
    /// Run by the skeleton that draws: appends the bone's four view-space corners and colours to that
    /// skeleton's batch (not to the bone's own skeleton, which for a nested skeleton is not drawing).
    void batchBoneDrawToSkeleton(BoneNode* bone, SkeletonNode* drawingSkeleton);

    /// The corners of the debug shape in node space and their colours, as drawn.
    const tessel::Vec2* getShapeVertices() const { return _shapeVertices; }

protected:
    BoneNode();
    ~BoneNode() override;

    void addToChildrenList(tessel::Node* child);
    void removeFromChildrenList(tessel::Node* child);
    void addToBoneList(BoneNode* bone);
    void removeFromBoneList(BoneNode* bone);
    void addToSkinList(tessel::Node* skin);
    void removeFromSkinList(tessel::Node* skin);
    virtual void updateVertices();
    virtual void onDraw(const tessel::Mat4& transform, uint32_t flags);
    /// Marks the transform changed so that the next visit recomputes the model-view matrix.
    void markShapeChanged();
    /// Sets up the shared drawing of debug shapes from client-side arrays (no array buffer bound): the
    /// node's program with its uniforms from the transform, view-space positions (3 floats) and colours
    /// (4 floats), the blend function. False when the node has no program state.
    bool useShapeArrays(const tessel::Mat4& transform, const tessel::Vec3* viewVertices,
                        const tessel::ColorRGBAF* colors);
    /// A corner in node space (at depth z) in view space, divided by w.
    static tessel::Vec3 toView(const tessel::Mat4& modelView, const tessel::Vec2& corner, float z);
    /// Sets the owning skeleton's rebuild and re-sort flags.
    void markSkeletonBonesDirty();

    tessel::CustomCommand _customCommand;
    tessel::BlendFunc _blendFunc = tessel::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _debugDrawEnabled = false;
    tessel::ColorRGBAF _debugDrawColor{1.0f, 1.0f, 1.0f, 1.0f};
    int _debugDrawLength = 50;
    int _debugDrawWidth = 20;
    tessel::RefVector<BoneNode*> _childBones;
    tessel::RefVector<tessel::Node*> _boneSkins;
    SkeletonNode* _rootSkeleton = nullptr;
    tessel::Vec2 _shapeVertices[4];
    tessel::ColorRGBAF _shapeColors[4];
    tessel::Vec3 _shapeViewVertices[4];

    friend class SkeletonNode;
};

} // namespace mosaic::timeline
