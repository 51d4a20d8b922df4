// The key frames of one widget in a UI action of the older editor, in one list per frame kind, and the
// action built from them: a spawn of one sequence per kind, played on the widget found by its action tag
// under the layout's root. gotoTime puts the widget straight into the state of any moment.
#pragma once

#include <rapidjson/document.h>

#include "base/Ref.h"
#include "base/RefVector.h"
#include "editor-support/mosaic/ActionFrame.h"

namespace tessel {
class Action;
class Node;
class Spawn;
} // namespace tessel

namespace mosaic {

class BinaryJsonNode;
class BinaryJsonReader;

class ActionNode : public tessel::Ref {
public:
    ActionNode();
    ~ActionNode() override;

    /// Puts the target into the state at timeSeconds (frame index times unit time). True when the last
    /// frame list that decided lay on or between its frames, false before a list's first frame.
    virtual bool gotoTime(float timeSeconds);
    /// Runs a new sequence around the built spawn on the target; nothing without either.
    virtual void play();
    /// Stops the sequence last played on the target.
    virtual void stop();
    /// "ActionTag" and "actionframelist" of a JSON node object; then binds to the root.
    virtual void loadFromJson(const rapidjson::Value& nodeObject, tessel::Ref* root);
    /// The same from a node of the binary layout tree, whose frames are closed by their last member.
    virtual void loadFromBinary(BinaryJsonReader* reader, BinaryJsonNode* nodeObject, tessel::Ref* root);
    /// Whether the sequence last played is done; true before any play.
    virtual bool isDone() const;
    /// The bound widget as a node, or null.
    virtual tessel::Node* getTargetNode() const;
    /// Builds the spawn of one sequence per frame list (null without a target or without steps); it drops
    /// the sequence last played.
    virtual tessel::Spawn* buildAction();
    virtual void runOnTarget();
    /// Binds the widget under the root (the root first, then depth first) whose action tag matches.
    virtual void bindToRoot(tessel::Ref* root);
    /// Puts the target at the fraction (0 to 1) of the step from source (null: none) to destination.
    virtual void applyFrame(float durationSeconds, float fraction, ActionFrame* source,
                            ActionFrame* destination);

    /// Seconds per frame-index step; rebuilds the action.
    void setUnitTime(float seconds);
    float getUnitTime() const { return _unitTime; }
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    /// The smallest first index of the non-empty lists, 0 when all are empty.
    int getFirstFrameIndex() const;
    /// The largest last index of the non-empty lists, 0 when all are empty.
    int getLastFrameIndex() const;
    /// Appends the frame to the list of its kind.
    void addFrame(ActionFrame* frame);
    const tessel::RefVector<ActionFrame*>& getFrames(int frameType) const { return _frameLists[frameType]; }
    tessel::Spawn* getSpawnAction() const { return _spawnAction; }
    tessel::Action* getRunningAction() const { return _runningAction; }

private:
    float _unitTime = 0.1f;
    int _actionTag = 0;
    tessel::Spawn* _spawnAction = nullptr;
    tessel::Action* _runningAction = nullptr;
    tessel::Ref* _target = nullptr; // not retained: the widget tree owns it
    tessel::RefVector<ActionFrame*> _frameLists[kKeyframeMax];
};

} // namespace mosaic
