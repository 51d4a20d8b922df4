/*
 * Loads the key frames of one widget and turns them into motion. Both loaders make frames with the
 * values their frame object shares, sort them by kind into _frameLists and end by binding _target
 * through the action tag. Setting the unit time afterwards makes buildAction chain the frames of a
 * list into a sequence and join the sequences in _spawnAction, which play wraps and runs. gotoTime
 * goes another way: it applies single frames to the target directly and needs no built action.
 * Frames stay in the order they were added, and the durations and index queries count on that
 * order being ascending.
 */
#include "editor-support/mosaic/ActionNode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "2d/ActionInterval.h"
#include "2d/Node.h"
#include "base/Utils.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "ui/Helper.h"
#include "ui/Widget.h"

namespace mosaic {

namespace {

// The editor stores colour components as integers; only their low byte is a channel.
uint8_t lowByte(int value) {
    // The mask keeps the lowest eight bits: 300 gives 44 and -1 gives 255.
    return static_cast<uint8_t>(value & 0xFF);
}

float decimalOf(const char* text) {
    return static_cast<float>(tessel::truncatedAtof(text));
}

// The values every kind of frame of one frame object shares.
struct SharedFrameValues {
    int frameIndex = 0;
    int easingType = 0;
    std::vector<float> parameters;

    // The frame comes back with its creation reference, which the caller releases after addFrame.
    // It copies the values held at this moment, so later changes to the shared values do not reach
    // it.
    template <class Frame> Frame* make() const {
        auto* frame = new Frame();
        frame->setFrameIndex(frameIndex);
        frame->setEasingType(easingType);
        frame->setEasingParameters(parameters);
        return frame;
    }
};

} // namespace

ActionNode::ActionNode() = default;

ActionNode::~ActionNode() {
    // _target is not released here, since it was never retained.
    TS_SAFE_RELEASE(_runningAction);
    TS_SAFE_RELEASE(_spawnAction);
}

void ActionNode::addFrame(ActionFrame* frame) {
    const int kind = frame->getFrameType();
    // The kind serves as the array index, so a frame of a kind outside 0 to 4 is not stored, and
    // the caller's release then frees it.
    if (kind >= 0 && kind < kKeyframeMax) {
        _frameLists[kind].pushBack(frame);
    }
}

void ActionNode::loadFromJson(const rapidjson::Value& nodeObject, tessel::Ref* root) {
    DictionaryHelper* dic = DictionaryHelper::getInstance();
    _actionTag = dic->getIntValue(nodeObject, "ActionTag");
    const int frameCount = dic->getArrayCount(nodeObject, "actionframelist");
    for (int i = 0; i < frameCount; ++i) {
        const rapidjson::Value& frameObject =
            dic->getSubDictionaryFromArray(nodeObject, "actionframelist", i);
        // HasMember below may be called on objects only, so other entries are skipped.
        if (!frameObject.IsObject()) {
            continue;
        }
        // Fresh for every entry, so easing parameters do not pile up from one frame object to the
        // next.
        SharedFrameValues shared;
        shared.frameIndex = dic->getIntValue(frameObject, "frameid");
        shared.easingType = dic->getIntValue(frameObject, "tweenType");
        const int parameterCount = dic->getArrayCount(frameObject, "tweenParameter");
        for (int p = 0; p < parameterCount; ++p) {
            shared.parameters.push_back(dic->getFloatValueFromArray(frameObject, "tweenParameter", p));
        }
        // A key counts when the member is there, whatever its value.
        auto has = [&frameObject](const char* key) { return frameObject.HasMember(key); };
        // The tests are independent of each other: an entry with both "positionx" and "opacity"
        // yields a move frame and a fade frame with the same index and easing.
        if (has("positionx")) {
            auto* frame = shared.make<ActionMoveFrame>();
            frame->setPosition(tessel::Vec2(dic->getFloatValue(frameObject, "positionx"),
                                            dic->getFloatValue(frameObject, "positiony")));
            addFrame(frame);
            // The list keeps its own reference; this drops the one from make.
            frame->release();
        }
        if (has("scalex")) {
            auto* frame = shared.make<ActionScaleFrame>();
            frame->setScaleX(dic->getFloatValue(frameObject, "scalex"));
            frame->setScaleY(dic->getFloatValue(frameObject, "scaley"));
            addFrame(frame);
            frame->release();
        }
        if (has("rotation")) {
            auto* frame = shared.make<ActionRotationFrame>();
            frame->setRotation(dic->getFloatValue(frameObject, "rotation"));
            addFrame(frame);
            frame->release();
        }
        if (has("opacity")) {
            auto* frame = shared.make<ActionFadeFrame>();
            frame->setOpacity(dic->getIntValue(frameObject, "opacity"));
            addFrame(frame);
            frame->release();
        }
        if (has("colorr")) {
            auto* frame = shared.make<ActionTintFrame>();
            frame->setColor(tessel::ColorRGB(lowByte(dic->getIntValue(frameObject, "colorr")),
                                             lowByte(dic->getIntValue(frameObject, "colorg")),
                                             lowByte(dic->getIntValue(frameObject, "colorb"))));
            addFrame(frame);
            frame->release();
        }
    }
    // Comes last, because the widget is looked up by the tag read above.
    bindToRoot(root);
}

void ActionNode::loadFromBinary(BinaryJsonReader* reader, BinaryJsonNode* nodeObject, tessel::Ref* root) {
    BinaryJsonNode* frameList = nullptr;
    const int childCount = nodeObject ? nodeObject->getChildNum(reader) : 0;
    BinaryJsonNode* children = nodeObject ? nodeObject->getChildArray(reader) : nullptr;
    for (int i = 0; children && i < childCount; ++i) {
        const char* name = children[i].getName(reader);
        if (std::strcmp(name, "ActionTag") == 0) {
            _actionTag = std::atoi(children[i].getValue(reader));
        } else if (std::strcmp(name, "actionframelist") == 0) {
            // Only noted here and read after the loop. If the name occurs twice, the later list is
            // used.
            frameList = &children[i];
        }
    }
    const int frameCount = frameList ? frameList->getChildNum(reader) : 0;
    BinaryJsonNode* frameObjects = frameList ? frameList->getChildArray(reader) : nullptr;
    for (int f = 0; frameObjects && f < frameCount; ++f) {
        BinaryJsonNode& frameObject = frameObjects[f];
        SharedFrameValues shared;
        float positionX = 0.0f;
        float scaleX = 0.0f;
        // Green and blue stay at 255 when their members are not met before "colorr" closes the
        // tint.
        int green = 255;
        int blue = 255;
        const int memberCount = frameObject.getChildNum(reader);
        BinaryJsonNode* members = frameObject.getChildArray(reader);
        // Members are taken in stored order: a frame is made when the member that closes it is met, from
        // the values read before it.
        for (int m = 0; members && m < memberCount; ++m) {
            const char* key = members[m].getName(reader);
            const char* value = members[m].getValue(reader);
            ActionFrame* made = nullptr;
            if (std::strcmp(key, "frameid") == 0) {
                shared.frameIndex = std::atoi(value);
            } else if (std::strcmp(key, "tweenType") == 0) {
                shared.easingType = std::atoi(value);
            } else if (std::strcmp(key, "tweenParameter") == 0) {
                const int parameterCount = members[m].getChildNum(reader);
                BinaryJsonNode* parameters = members[m].getChildArray(reader);
                for (int p = 0; parameters && p < parameterCount; ++p) {
                    shared.parameters.push_back(decimalOf(parameters[p].getValue(reader)));
                }
            } else if (std::strcmp(key, "positionx") == 0) {
                // Held until "positiony" closes the move: 3 read here and 5 there give the
                // position (3, 5). Without a "positiony" no move frame is made.
                positionX = decimalOf(value);
            } else if (std::strcmp(key, "positiony") == 0) {
                auto* frame = shared.make<ActionMoveFrame>();
                frame->setPosition(tessel::Vec2(positionX, decimalOf(value)));
                made = frame;
            } else if (std::strcmp(key, "scalex") == 0) {
                scaleX = decimalOf(value);
            } else if (std::strcmp(key, "scaley") == 0) {
                auto* frame = shared.make<ActionScaleFrame>();
                frame->setScaleX(scaleX);
                frame->setScaleY(decimalOf(value));
                made = frame;
            } else if (std::strcmp(key, "rotation") == 0) {
                auto* frame = shared.make<ActionRotationFrame>();
                frame->setRotation(decimalOf(value));
                made = frame;
            } else if (std::strcmp(key, "opacity") == 0) {
                auto* frame = shared.make<ActionFadeFrame>();
                frame->setOpacity(std::atoi(value));
                made = frame;
            } else if (std::strcmp(key, "colorb") == 0) {
                blue = std::atoi(value);
            } else if (std::strcmp(key, "colorg") == 0) {
                green = std::atoi(value);
            } else if (std::strcmp(key, "colorr") == 0) {
                // Red closes the tint, so blue and green count only if they are stored before it.
                auto* frame = shared.make<ActionTintFrame>();
                frame->setColor(tessel::ColorRGB(lowByte(std::atoi(value)), lowByte(green), lowByte(blue)));
                made = frame;
            }
            // Members that only store a value leave made null; the others hand their frame over
            // here.
            if (made) {
                addFrame(made);
                made->release();
            }
        }
    }
    bindToRoot(root);
}

void ActionNode::bindToRoot(tessel::Ref* root) {
    // A root that is null or not a widget leaves the earlier target in place, and so does a tag
    // that is not found.
    auto* widget = dynamic_cast<tessel::ui::Widget*>(root);
    if (widget == nullptr) {
        return;
    }
    if (tessel::ui::Widget* found = tessel::ui::Helper::seekWidgetByActionTag(widget, _actionTag)) {
        _target = found;
    }
}

void ActionNode::setUnitTime(float seconds) {
    _unitTime = seconds;
    // Durations are fixed when the steps are built, so a new unit time takes effect only through a
    // rebuild. Frames and target must be in place by now to be part of it.
    buildAction();
}

tessel::Node* ActionNode::getTargetNode() const {
    return dynamic_cast<tessel::Node*>(_target);
}

// Each frame after a list's first becomes a step lasting the index gap times the unit time:
// indexes 0, 10 and 25 at 0.1 give steps of 1 and 1.5 seconds. The first frame gets no step of its
// own, so a list with a single frame adds nothing. Without a target the method returns before
// touching actions built earlier.
tessel::Spawn* ActionNode::buildAction() {
    if (_target == nullptr) {
        return nullptr;
    }
    tessel::RefVector<tessel::FiniteTimeAction*> sequences;
    for (const tessel::RefVector<ActionFrame*>& frames : _frameLists) {
        if (frames.empty()) {
            continue;
        }
        tessel::RefVector<tessel::FiniteTimeAction*> steps;
        for (size_t i = 1; i < frames.size(); ++i) {
            ActionFrame* previous = frames.at(i - 1);
            ActionFrame* frame = frames.at(i);
            const float duration = float(frame->getFrameIndex() - previous->getFrameIndex()) * _unitTime;
            if (tessel::ActionInterval* step = frame->getActionFrom(duration, previous)) {
                steps.pushBack(step);
            }
        }
        if (!steps.empty()) {
            if (tessel::Sequence* sequence = tessel::Sequence::create(steps)) {
                sequences.pushBack(sequence);
            }
        }
    }
    // Both go together, since the sequence last played wraps the old spawn.
    TS_SAFE_RELEASE_NULL(_runningAction);
    TS_SAFE_RELEASE_NULL(_spawnAction);
    if (!sequences.empty()) {
        _spawnAction = tessel::Spawn::create(sequences);
        // The node keeps the spawn for later calls of play, so it takes a reference of its own.
        TS_SAFE_RETAIN(_spawnAction);
    }
    return _spawnAction;
}

void ActionNode::play() {
    if (_target == nullptr || _spawnAction == nullptr) {
        return;
    }
    TS_SAFE_RELEASE_NULL(_runningAction);
    // stop and isDone work on this wrapper, not on the spawn, which stays available for the next
    // play.
    _runningAction = tessel::Sequence::create(_spawnAction);
    TS_SAFE_RETAIN(_runningAction);
    runOnTarget();
}

void ActionNode::runOnTarget() {
    tessel::Node* node = getTargetNode();
    if (node && _runningAction) {
        node->runAction(_runningAction);
    }
}

void ActionNode::stop() {
    tessel::Node* node = getTargetNode();
    if (node && _runningAction) {
        node->stopAction(_runningAction);
    }
}

// Having no sequence counts as done, so a rebuild, which drops the sequence, also turns this true.
bool ActionNode::isDone() const {
    return _runningAction == nullptr || _runningAction->isDone();
}

// Starts the destination's action on the target and moves it once to the fraction, so the state is
// set at once and the action is not left running. The action starts from the widget's present
// state, so the caller has to put the widget into the source's state first; passing source here
// matters only to frames that build from it, such as rotations.
void ActionNode::applyFrame(float durationSeconds, float fraction, ActionFrame* source,
                            ActionFrame* destination) {
    if (destination == nullptr) {
        return;
    }
    tessel::ActionInterval* action = destination->getActionFrom(durationSeconds, source);
    tessel::Node* node = getTargetNode();
    if (action && node) {
        action->startWithTarget(node);
        action->update(fraction);
    }
}

// Each list is decided on its own, in the order of the kinds, and each decision overwrites result.
// A time past a list's last frame runs through the loop without touching the widget or result.
bool ActionNode::gotoTime(float timeSeconds) {
    bool result = false;
    for (const tessel::RefVector<ActionFrame*>& frames : _frameLists) {
        for (size_t i = 0; i < frames.size(); ++i) {
            ActionFrame* frame = frames.at(i);
            const float frameTime = float(frame->getFrameIndex()) * _unitTime;
            if (frameTime == timeSeconds) {
                applyFrame(1.0f, 1.0f, nullptr, frame);
                result = true;
                break;
            }
            if (frameTime > timeSeconds) {
                // Before the first frame there is nothing to start from, so the widget takes that
                // frame's full state.
                if (i == 0) {
                    applyFrame(1.0f, 1.0f, nullptr, frame);
                    result = false;
                } else {
                    ActionFrame* previous = frames.at(i - 1);
                    const float duration =
                        float(frame->getFrameIndex() - previous->getFrameIndex()) * _unitTime;
                    const float previousTime = float(previous->getFrameIndex()) * _unitTime;
                    // The widget is first put fully into the previous frame's state, from which
                    // the partial step then starts. With frames at 10 and 20, a unit time of 0.1
                    // and a time of 1.25, the duration is 1 and the fraction is (1.25 - 1) / 1 =
                    // 0.25. The divisor is not zero, because this point is reached only when the
                    // previous frame's time lies below timeSeconds and this frame's time above it.
                    applyFrame(duration, 1.0f, nullptr, previous);
                    applyFrame(duration, (timeSeconds - previousTime) / duration, previous, frame);
                    result = true;
                }
                break;
            }
        }
    }
    return result;
}

int ActionNode::getFirstFrameIndex() const {
    int first = 99999;
    bool any = false;
    for (const tessel::RefVector<ActionFrame*>& frames : _frameLists) {
        if (!frames.empty()) {
            any = true;
            // The front entry stands for the list's smallest index, which holds while frames were
            // added in ascending order.
            first = std::min(first, frames.front()->getFrameIndex());
        }
    }
    return any ? first : 0;
}

int ActionNode::getLastFrameIndex() const {
    int last = -1;
    bool any = false;
    for (const tessel::RefVector<ActionFrame*>& frames : _frameLists) {
        if (!frames.empty()) {
            any = true;
            // The back entry stands for the list's largest index. Lists running from 0 to 10 and
            // from 5 to 30 give 30 here and 0 as the first index.
            last = std::max(last, frames.back()->getFrameIndex());
        }
    }
    return any ? last : 0;
}

} // namespace mosaic
