// The displays of one bone: its slots, the slot shown (at most one; -1 shows none), and the node being
// shown. Key frames switch slots by index unless the game pinned one with the force flag. Main thread
// only.
#pragma once

#include "base/Ref.h"
#include "base/RefVector.h"
#include "editor-support/armature/DisplayData.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace tessel {
class Node;
}

namespace mosaic {

class Bone;
class BoneData;
class DecorativeDisplay;

class DisplayManager : public tessel::Ref {
public:
    DisplayManager() = default;
    /// Clears the slots and takes the shown node out of its parent.
    ~DisplayManager() override;
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    /// Called by the bone: stores it (not retained) and builds the slots of its bone data.
    bool init(Bone* bone);

    /// One slot per display of the data, each with its node made (an empty list without data).
    virtual void initDisplayList(BoneData* boneData);
    /// Shows the slot's node (null shows nothing); the previous node leaves its parent.
    virtual void setCurrentDecorativeDisplay(DecorativeDisplay* slot);
    virtual DecorativeDisplay* getCurrentDecorativeDisplay() const { return _currentDecoDisplay; }
    /// The slot at the index; null (logged) outside the list.
    virtual DecorativeDisplay* getDecorativeDisplayByIndex(int index) const;

    /// Shows or hides the shown node; nothing when none is shown.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }
    /// Whether the world point falls on the shown skin's rectangle, edges included.
    virtual bool containPoint(const tessel::Vec2& point) const;
    virtual bool containPoint(float x, float y) const { return containPoint(tessel::Vec2(x, y)); }

    virtual void setForceChangeDisplay(bool force) { _forceChangeDisplay = force; }
    virtual bool isForceChangeDisplay() const { return _forceChangeDisplay; }

    /// Puts a ready node into the slot at the index, or into a new slot at the end when the index is
    /// outside the list; a replaced shown slot shows the new node at once.
    void addDisplay(tessel::Node* display, int index);
    /// Shows slot index (-1: none); force pins it against the key frames. An index past the slots is
    /// logged and changes nothing.
    void changeDisplayWithIndex(int index, bool force);
    tessel::Node* getDisplayRenderNode() const { return _displayRenderNode; }
    /// The display type of the shown slot, DISPLAY_NONE when nothing is shown.
    int getDisplayRenderNodeType() const { return _displayType; }
    int getCurrentDisplayIndex() const { return _displayIndex; }
    const tessel::RefVector<DecorativeDisplay*>& getDecorativeDisplayList() const { return _decoDisplayList; }
    /// The shown node's bounding box, or the zero rectangle.
    tessel::Rect getBoundingBox() const;

private:
    tessel::RefVector<DecorativeDisplay*> _decoDisplayList;
    tessel::Node* _displayRenderNode = nullptr;
    int _displayType = DISPLAY_NONE;
    DecorativeDisplay* _currentDecoDisplay = nullptr;
    int _displayIndex = -1;
    bool _forceChangeDisplay = false;
    bool _visible = true;
    Bone* _bone = nullptr;
    int _refusedIndex = -1; // the last index outside the slots, logged once
};

} // namespace mosaic
