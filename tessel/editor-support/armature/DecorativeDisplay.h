// One display slot of a bone: the node shown, the display data it was made from, and the collider
// detector of its contours (when its texture has any).
#pragma once

#include "base/Ref.h"

namespace tessel {
class Node;
}

namespace mosaic {

class ColliderDetector;
class DisplayData;

class DecorativeDisplay : public tessel::Ref {
public:
    /// A new autoreleased, empty slot.
    static DecorativeDisplay* create();

    DecorativeDisplay() = default;
    /// Releases the node, the data and the detector.
    ~DecorativeDisplay() override;
    DecorativeDisplay(const DecorativeDisplay&) = delete;
    DecorativeDisplay& operator=(const DecorativeDisplay&) = delete;

    virtual bool init() { return true; }

    // Each setter retains the new object and releases the old one.
    virtual void setDisplay(tessel::Node* display);
    virtual tessel::Node* getDisplay() const { return _display; }
    virtual void setDisplayData(DisplayData* data);
    virtual DisplayData* getDisplayData() const { return _displayData; }
    virtual void setColliderDetector(ColliderDetector* detector);
    virtual ColliderDetector* getColliderDetector() const { return _colliderDetector; }

private:
    tessel::Node* _display = nullptr;
    DisplayData* _displayData = nullptr;
    ColliderDetector* _colliderDetector = nullptr;
};

} // namespace mosaic
