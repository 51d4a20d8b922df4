// One bone of an armature's skeleton: its rest transform, its parent by name and its displays.
#pragma once

#include <string>

#include "base/RefVector.h"
#include "editor-support/armature/BaseData.h"
#include "editor-support/armature/DisplayData.h"

namespace mosaic {

class BoneData : public BaseData {
public:
    static BoneData* create();

    BoneData() = default;
    ~BoneData() override = default;

    /// Returns true; changes nothing.
    virtual bool init();

    /// Appends the display (retained).
    void addDisplayData(DisplayData* displayData);
    /// The display at the index, or null outside the list.
    DisplayData* getDisplayData(int index) const;

    std::string name;
    /// Empty for a top bone.
    std::string parentName;
    tessel::RefVector<DisplayData*> displayDataList;
};

} // namespace mosaic
