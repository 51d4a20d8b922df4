// One image rectangle of a sprite sheet as armature data describes it: its size, its anchor point as
// a fraction of the size, and its collision contours.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/RefVector.h"
#include "editor-support/armature/ContourData.h"

namespace mosaic {

class TextureData : public tessel::Ref {
public:
    static TextureData* create();

    TextureData() = default;
    ~TextureData() override = default;

    /// Returns true; changes nothing.
    virtual bool init();

    /// Appends the contour (retained).
    void addContourData(ContourData* contourData);
    /// The contour at the index, or null outside the list.
    ContourData* getContourData(int index) const;

    float height = 0.0f;
    float width = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    tessel::RefVector<ContourData*> contourDataList;
};

} // namespace mosaic
