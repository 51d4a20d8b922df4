/*
 * Finds the key frame that governs a frame index, enters it and applies the progress towards the
 * next one. gotoFrame searches the whole list and suits jumps, while stepToFrame walks on from the
 * last position and can enter key frames it passes. Both share the current key frame, its index,
 * the duration to the next one and the from and to positions, so either can follow the other. The
 * searches rely on frames in ascending index order.
 */
#include "editor-support/timeline/Timeline.h"

#include <new>

namespace mosaic::timeline {

namespace {

unsigned int indexOf(const Frame* frame) {
    return frame->getFrameIndex();
}

} // namespace

Timeline* Timeline::create() {
    auto* timeline = new (std::nothrow) Timeline();
    if (timeline) {
        timeline->autorelease();
    }
    return timeline;
}

Timeline::~Timeline() = default;

void Timeline::gotoFrame(unsigned int frameIndex) {
    if (_frames.empty()) {
        return;
    }
    binarySearchKeyFrame(frameIndex);
    apply(frameIndex);
}

void Timeline::stepToFrame(unsigned int frameIndex) {
    if (_frames.empty()) {
        return;
    }
    updateCurrentKeyFrame(frameIndex);
    apply(frameIndex);
}

// Frames are appended as they come, without sorting, so the caller has to add them in ascending
// frame index.
void Timeline::addFrame(Frame* frame) {
    if (!frame) {
        return;
    }
    _frames.pushBack(frame);
    frame->setTimeline(this);
}

void Timeline::insertFrame(Frame* frame, int index) {
    // An index equal to the size is valid and appends.
    if (!frame || index < 0 || static_cast<size_t>(index) > _frames.size()) {
        return;
    }
    _frames.insert(static_cast<size_t>(index), frame);
    frame->setTimeline(this);
}

void Timeline::removeFrame(Frame* frame) {
    if (!frame || !_frames.contains(frame)) {
        return;
    }
    // Cleared so that apply does not use a frame that has left the list.
    if (_currentKeyFrame == frame) {
        _currentKeyFrame = nullptr;
    }
    // The back pointer is cleared while the list still holds the frame.
    frame->setTimeline(nullptr);
    _frames.eraseObject(frame);
    // Positions past the end would index outside the frames on the next step.
    const int count = static_cast<int>(_frames.size());
    if (_fromIndex >= count || _toIndex >= count) {
        _fromIndex = 0;
        _toIndex = 0;
    }
}

void Timeline::setNode(tessel::Node* node) {
    for (Frame* frame : _frames) {
        frame->setNode(node);
    }
}

// Copies the tag and the frames but not the play position. A frame whose clone is null is skipped
// by addFrame, which leaves the copy shorter.
Timeline* Timeline::clone() {
    Timeline* timeline = create();
    if (!timeline) {
        return nullptr;
    }
    timeline->setActionTag(_actionTag);
    for (Frame* frame : _frames) {
        timeline->addFrame(frame->clone());
    }
    return timeline;
}

void Timeline::apply(unsigned int frameIndex) {
    if (!_currentKeyFrame) {
        return;
    }
    // With key frames at 10 and 30, frame 15 gives (15 - 10) / 20 = 0.25. A duration of 0, as on
    // the last key frame, gives 0 and avoids a division by zero.
    const auto between = static_cast<unsigned int>(_betweenDuration);
    const float percent =
        between == 0 ? 0.0f
                     : static_cast<float>(frameIndex - static_cast<unsigned int>(_currentKeyFrameIndex)) /
                           static_cast<float>(between);
    _currentKeyFrame->apply(percent);
}

void Timeline::binarySearchKeyFrame(unsigned int frameIndex) {
    Frame* from = nullptr;
    Frame* to = nullptr;
    bool enterAnew = false;
    const int count = static_cast<int>(_frames.size());
    Frame* first = _frames.at(0);
    Frame* last = _frames.at(static_cast<size_t>(count - 1));

    if (frameIndex < indexOf(first)) {
        // The first key frame may already be current, entered towards the second one. Coming back
        // in front of it, it is entered again with itself as the target, or it would keep moving
        // towards the second.
        enterAnew = static_cast<unsigned int>(_currentKeyFrameIndex) >= indexOf(first);
        _fromIndex = _toIndex = 0;
        from = to = first;
        _currentKeyFrameIndex = 0;
        _betweenDuration = static_cast<int>(indexOf(first));
    } else if (frameIndex >= indexOf(last)) {
        _fromIndex = count - 1;
        // A following step starts its walk at the first key frame, which suits a loop back to the
        // start.
        _toIndex = 0;
        from = to = last;
        _currentKeyFrameIndex = static_cast<int>(indexOf(last));
        _betweenDuration = 0;
    } else {
        // With key frames at 0, 10, 20 and 30 and frame 25, mid is 1 first; 10 to 20 does not hold
        // 25, so low becomes 2, and mid 2 matches with 20 to 30.
        int target = -1;
        int low = 0;
        int high = count - 1;
        while (low <= high) {
            const int mid = (low + high) / 2;
            if (mid + 1 < count && frameIndex >= indexOf(_frames.at(size_t(mid))) &&
                frameIndex < indexOf(_frames.at(size_t(mid + 1)))) {
                target = mid;
                break;
            }
            if (indexOf(_frames.at(size_t(mid))) > frameIndex) {
                high = mid - 1;
            } else {
                low = mid + 1;
            }
        }
        // Frames out of order can defeat the search; the first key frame stands in rather than a
        // position outside the list.
        if (target < 0) {
            target = 0;
        }
        _fromIndex = target;
        _toIndex = count > 1 ? target + 1 : target;
        from = _frames.at(size_t(_fromIndex));
        to = _frames.at(size_t(_toIndex));
        // The reverse case: before its own index the first key frame was entered towards itself,
        // so it is entered again, now towards the second one.
        enterAnew = target == 0 && static_cast<unsigned int>(_currentKeyFrameIndex) < indexOf(from);
        _currentKeyFrameIndex = static_cast<int>(indexOf(from));
        _betweenDuration = static_cast<int>(indexOf(to) - indexOf(from));
    }

    if (enterAnew || _currentKeyFrame != from) {
        _currentKeyFrame = from;
        _currentKeyFrame->onEnter(to, static_cast<int>(frameIndex));
    }
}

void Timeline::updateCurrentKeyFrame(unsigned int frameIndex) {
    const auto current = static_cast<unsigned int>(_currentKeyFrameIndex);
    // Still between the current key frame and the next: nothing to enter, and apply alone moves
    // the node on.
    if (frameIndex >= current && frameIndex < current + static_cast<unsigned int>(_betweenDuration)) {
        return;
    }
    const int count = static_cast<int>(_frames.size());
    Frame* first = _frames.at(0);
    Frame* last = _frames.at(static_cast<size_t>(count - 1));
    Frame* from = nullptr;
    Frame* to = nullptr;
    unsigned int enteredAt = frameIndex;

    if (frameIndex < indexOf(first)) {
        from = to = first;
        _currentKeyFrameIndex = 0;
        _betweenDuration = static_cast<int>(indexOf(first));
    } else {
        unsigned int target = frameIndex;
        // Past the end the last key frame's index stands in: with the last at 30, frame 35 is
        // handled as 30. Once the current index has reached it, the step changes nothing, so the
        // last key frame is not entered again on every step.
        if (target >= indexOf(last)) {
            target = indexOf(last);
            enteredAt = target;
            if (static_cast<unsigned int>(_currentKeyFrameIndex) >= target) {
                return;
            }
        }
        if (_toIndex < 0 || _toIndex >= count) {
            _toIndex = 0;
        }
        // Ascending frames find the target within one lap; the bound keeps frames out of order from
        // walking forever.
        for (int visited = 0; visited < count; ++visited) {
            // With key frames at 0, 10, 20 and 30, _toIndex 1 and a step to 25, the walk passes 10
            // and stops at 20. The one at 10 is entered only if it asks to be entered when passed,
            // and then with its own index rather than 25.
            _fromIndex = _toIndex;
            from = _frames.at(size_t(_fromIndex));
            _currentKeyFrameIndex = static_cast<int>(indexOf(from));
            _toIndex = _fromIndex + 1 >= count ? 0 : _fromIndex + 1;
            to = _frames.at(size_t(_toIndex));
            if (target == indexOf(from) || (target > indexOf(from) && target < indexOf(to))) {
                break;
            }
            if (from->isEnterWhenPassed()) {
                from->onEnter(to, static_cast<int>(indexOf(from)));
            }
        }
        // After the last position _toIndex wraps to 0. Taking the frame itself as the target gives
        // a duration of 0, where the first one's lower index would give a negative one.
        if (_fromIndex == count - 1) {
            to = from;
        }
        _betweenDuration = static_cast<int>(indexOf(to) - indexOf(from));
    }

    _currentKeyFrame = from;
    _currentKeyFrame->onEnter(to, static_cast<int>(enteredAt));
}

} // namespace mosaic::timeline
