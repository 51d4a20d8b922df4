// The sprite display of a bone: a textured quad placed by the bone's transform inside the armature and
// the skin's own offset, scale and rotation from the armature data. The armature rebuilds the quad (in
// armature space, straight into its batch) and queues it itself every frame; a skin is never visited as
// a node child.
#pragma once

#include <string>

#include "2d/Sprite.h"
#include "editor-support/armature/BaseData.h"
#include "math/Mat4.h"
#include "renderer/QuadCommand.h"

namespace mosaic {

class Armature;
class Bone;

class Skin : public tessel::Sprite {
public:
    /// A skin without a frame (the white image); autoreleased, null when init fails.
    static Skin* create();
    /// A skin of the cached sprite frame of that name; null (logged) when the cache has no such frame.
    static Skin* createWithSpriteFrameName(const std::string& frameName);

    ~Skin() override = default;

    bool initWithSpriteFrameName(const std::string& frameName) override;
    bool initWithFile(const std::string& fileName) override;

    /// Queues the quad with the blend function the armature chose, under the director's model-view
    /// matrix (the armature's, loaded by its visit).
    void draw(tessel::Renderer* renderer, const tessel::Mat4& transform, uint32_t flags) override;
    /// Rebuilds the quad in armature space from the node-to-parent transform; an invisible skin becomes a
    /// degenerate quad at the origin.
    void updateTransform() override;
    /// Writes the quad updateTransform would build straight into `out`: the armature's draw builds its
    /// batch with it, so the skin's own quad keeps the vertices of its last updateTransform.
    void writeArmatureQuad(tessel::TexturedQuad* out) const;
    /// The armature's node-to-world transform after the skin's own.
    tessel::Mat4 getNodeToWorldTransform() const override;

    /// The skin's place inside its bone (position, skews in radians, scales).
    virtual void setSkinData(const BaseData& data);
    virtual const BaseData& getSkinData() const { return _skinData; }
    /// Stores the bone and, when it has one, its armature.
    virtual void setBone(Bone* bone);
    virtual Bone* getBone() const { return _bone; }
    /// The frame name or file name the skin was made from.
    virtual const std::string& getDisplayName() const { return _displayName; }

    /// Asks the cache for what the armature's draw reads of the skin: its transform, quad and material.
    void prefetchDraw() const {
        __builtin_prefetch(&_transform);
        __builtin_prefetch(&_transformDirty);
        __builtin_prefetch(&_quad.tl);
        __builtin_prefetch(&_quad.tr);
        __builtin_prefetch(&_texture);
        __builtin_prefetch(&_offsetPosition);
    }
    /// Asks the cache for what updateArmatureTransform reads and writes: bone, skin transform and the
    /// node's cached transform and marks. The bone pass calls it a bone ahead.
    void prefetchArmatureTransform() const {
        __builtin_prefetch(&_bone);
        __builtin_prefetch(&_skinTransformIsAffine);
        __builtin_prefetch(&_transformDirty);
        __builtin_prefetch(&_transform.m[0]);
        __builtin_prefetch(&_transform.m[15]);
    }
    /// Asks the cache for what setColorAndOpacity reads and writes: the node's colours and links, the
    /// sprite's colour state and the quad's vertex colours. The tween pass calls it a tween ahead.
    void prefetchColor() const {
        __builtin_prefetch(&_displayedColor);
        __builtin_prefetch(&_parent);
        __builtin_prefetch(&_children);
        __builtin_prefetch(&_batchNode);
        __builtin_prefetch(&_polygon);
        __builtin_prefetch(&_quad.bl.colors);
        __builtin_prefetch(&_quad.tr.colors);
    }
    /// The node's transform becomes the bone's node-to-armature transform after the skin's own.
    void updateArmatureTransform();
    /// setColor and setOpacity at once: the bone sets both every frame, and a skin that neither has a
    /// parent nor children then writes its vertex colours once instead of twice.
    void setColorAndOpacity(const tessel::ColorRGB& color, uint8_t opacity);

protected:
    Skin() = default;

private:
    BaseData _skinData;
    Bone* _bone = nullptr;
    Armature* _armature = nullptr;
    tessel::Mat4 _skinTransform;
    bool _skinTransformIsAffine = true;
    std::string _displayName;
    tessel::QuadCommand _quadCommand;
};

} // namespace mosaic
