// The contours of a shown sprite display, kept transformed into the space of the armature's parent
// while the display is shown. There is no physics engine behind it: the results are read by the game
// and by the armature's debug contour drawing.
#pragma once

#include "base/Ref.h"
#include "base/RefVector.h"

namespace tessel {
struct Mat4;
}

namespace mosaic {

class Bone;
class ColliderBody;
class ContourData;

class ColliderDetector : public tessel::Ref {
public:
    /// A new autoreleased, inactive detector of the bone with no contours; null when init fails.
    static ColliderDetector* create(Bone* bone);

    ColliderDetector() = default;
    ~ColliderDetector() override;

    /// Empties the body list.
    virtual bool init();
    virtual bool init(Bone* bone);
    virtual void setBone(Bone* bone) { _bone = bone; }
    virtual Bone* getBone() const { return _bone; }

    /// A body for the contour, its calculated vertices as many as the contour's.
    void addContourData(ContourData* contourData);
    void addContourDataList(const tessel::RefVector<ContourData*>& contourDataList);
    /// The display manager activates the detector of the slot it shows.
    void setActive(bool active) { _active = active; }
    bool getActive() const { return _active; }
    const tessel::RefVector<ColliderBody*>& getColliderBodyList() const { return _colliderBodyList; }
    /// Transforms every contour vertex by the matrix (display space to the armature's parent space);
    /// nothing while inactive.
    void updateTransform(const tessel::Mat4& transform);

private:
    tessel::RefVector<ColliderBody*> _colliderBodyList;
    Bone* _bone = nullptr;
    bool _active = false;
};

} // namespace mosaic
