// The displays a bone can show: an image of a sprite sheet, another armature, or a particle system.
#pragma once

#include <string>

#include "base/Ref.h"
#include "editor-support/armature/BaseData.h"

namespace mosaic {

enum DisplayType {
    DISPLAY_SPRITE = 0,
    DISPLAY_ARMATURE = 1,
    DISPLAY_PARTICLE = 2,
    DISPLAY_NONE = 3,
};

class DisplayData : public tessel::Ref {
public:
    /// A new autoreleased display of type DISPLAY_NONE.
    static DisplayData* create();

    DisplayData() = default;
    ~DisplayData() override = default;

    /// Takes displayName and displayType.
    virtual void copy(const DisplayData* other);

    int displayType = DISPLAY_NONE;
    std::string displayName;
};

/// displayName is the sprite-frame name; skinData places the image relative to its bone.
class SpriteDisplayData : public DisplayData {
public:
    static SpriteDisplayData* create();

    SpriteDisplayData() { displayType = DISPLAY_SPRITE; }

    /// The base copy, then the skin's values when the other is a sprite display too.
    void copy(const DisplayData* other) override;

    BaseData skinData;
};

/// displayName is the name of the armature shown as a child.
class ArmatureDisplayData : public DisplayData {
public:
    static ArmatureDisplayData* create();

    ArmatureDisplayData() { displayType = DISPLAY_ARMATURE; }
};

/// displayName is the particle system's property-list path.
class ParticleDisplayData : public DisplayData {
public:
    static ParticleDisplayData* create();

    ParticleDisplayData() { displayType = DISPLAY_PARTICLE; }
};

} // namespace mosaic
