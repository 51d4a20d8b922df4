/*
 * Writes one line per drawn frame into a buffered file. open makes the record and listenTo hangs
 * it on two director events: at a frame's start the clock and the left-out total are stamped, and
 * after the swap frameSwapped takes the differences and hands them to line. The walk over the
 * scene graph that finds the top screen comes after the clock is read, so it adds nothing to the
 * cost it is written beside. A failed write stops further lines, and close reports it.
 */
#include "FrameTimeRecord.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "2d/Layer.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "PlayRunner.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/TextJoin.h"
#include "math/Vec2.h"
#include "renderer/Renderer.h"
#include "ui/Layout.h"

using namespace tessel;

namespace {

// A steady clock cannot jump when the system time is set, so a difference of two readings is a
// true duration.
int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A class of the game's own, not of the engine's libraries (their nodes are parts of screens, never one).
bool isGameClass(const Node& node) {
    // rfind with position 0 tests only the start of the name: "tessel::ui::Button" is turned down,
    // "MainLayer" is kept.
    const std::string name = PlayRunner::qualifiedClassName(node);
    return name.rfind("tessel::", 0) != 0 && name.rfind("mosaic::", 0) != 0;
}

bool isGameScreen(Node* node) {
    return (dynamic_cast<Layer*>(node) != nullptr || dynamic_cast<ui::Layout*>(node) != nullptr) &&
           isGameClass(*node);
}

bool holds(Node* node, const Vec2& worldPoint) {
    // In the node's own space the box is a plain rectangle from (0, 0) to the content size; points
    // on its edges count as inside.
    const Vec2 local = node->convertToNodeSpace(worldPoint);
    const Size& size = node->getContentSize();
    return local.x >= 0.0f && local.y >= 0.0f && local.x <= size.width && local.y <= size.height;
}

// Walks the showing nodes in drawing order (children below z 0, the node, the rest), so that the last
// screen found is the one drawn over the others.
void findTopScreen(Node* node, const Vec2& middle, Node** outTop) {
    // A hidden node hides what is under it, so the whole branch is left out.
    if (!node->isVisible()) {
        return;
    }
    // The first loop stops at the first child whose z is not negative, so the children must be in
    // z order before it runs.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) {
        findTopScreen(children.at(i), middle, outTop);
    }
    if (isGameScreen(node) && holds(node, middle)) {
        *outTop = node;
    }
    for (; i < children.size(); ++i) {
        findTopScreen(children.at(i), middle, outTop);
    }
}

} // namespace

std::unique_ptr<FrameTimeRecord> FrameTimeRecord::open(const std::string& path, std::string* outWhy) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        *outWhy = std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<FrameTimeRecord>(new FrameTimeRecord(file, path));
}

// setvbuf has to come before any other use of the stream, hence here and not at the first write.
FrameTimeRecord::FrameTimeRecord(std::FILE* file, std::string path) : _file(file), _path(std::move(path)) {
    // Lines are written between frames: buffered, so that the disk is not part of any frame.
    std::setvbuf(_file, nullptr, _IOFBF, 1 << 16);
}

FrameTimeRecord::~FrameTimeRecord() {
    close();
}

void FrameTimeRecord::listenTo(Director* director) {
    EventDispatcher* events = director->getEventDispatcher();
    events->addCustomEventListener(Director::kEventBeforeFrame, [this](EventCustom*) {
        // leaveOut's function gives a running total, so the total at the frame's start is kept to
        // find this frame's share.
        _leftOutAtStart = _leftOut ? _leftOut() : 0;
        _frameStartNanoseconds = steadyNanoseconds();
    });
    events->addCustomEventListener(Director::kEventAfterSwap, [this](EventCustom* event) {
        frameSwapped(static_cast<Director*>(event->getUserData()));
    });
}

void FrameTimeRecord::frameSwapped(Director* director) {
    // If the total was 5 ms at the start and is 12 ms now, 7 ms are taken off, and a frame that
    // lasted 23 ms is written as 16.000.
    const int64_t leftOut = _leftOut ? _leftOut() - _leftOutAtStart : 0;
    const double milliseconds = double(steadyNanoseconds() - _frameStartNanoseconds - leftOut) / 1e6;
    ++_frame;
    if (!_file || _writeFailed) {
        return;
    }
    Scene* scene = director->getRunningScene();
    const Vec2 origin = director->getVisibleOrigin();
    const Size size = director->getVisibleSize();
    const Vec2 middle(origin.x + size.width / 2, origin.y + size.height / 2);
    const std::string text = line(_frame, sceneClass(scene), topScreenClass(scene, middle), milliseconds,
                                  director->getRenderer()->getDrawnBatches());
    if (std::fwrite(text.data(), 1, text.size(), _file) != text.size()) {
        _writeFailed = true;
    }
}

bool FrameTimeRecord::close() {
    if (!_file) {
        return !_writeFailed;
    }
    // Buffered lines may meet a full disk only now, so the flush is checked as well as each write.
    // fclose runs whatever the flush said, to release the file.
    const bool flushed = std::fflush(_file) == 0 && std::ferror(_file) == 0;
    const bool closed = std::fclose(_file) == 0;
    _file = nullptr;
    if (_writeFailed || !flushed || !closed) {
        std::fprintf(stderr, "game: --frame-times '%s' could not be written whole\n", _path.c_str());
        // Kept so that a later call, which finds no open file, gives the same answer.
        _writeFailed = true;
        return false;
    }
    return true;
}

std::string FrameTimeRecord::line(long frame, const std::string& scene, const std::string& screen,
                                  double milliseconds, uint64_t drawCalls) {
    char cost[32];
    std::snprintf(cost, sizeof(cost), "%.3f", milliseconds);
    return tessel::joinText(frame, '\t', scene, '\t', screen, '\t', cost, '\t', drawCalls, '\n');
}

std::string FrameTimeRecord::sceneClass(Node* scene) {
    if (!scene) {
        return "none";
    }
    if (isGameClass(*scene)) {
        return PlayRunner::className(*scene);
    }
    // A plain engine scene says nothing about the screen, so its direct children are tried in
    // order; deeper nodes are not looked at.
    for (Node* child : scene->getChildren()) {
        if (isGameClass(*child)) {
            return PlayRunner::className(*child);
        }
    }
    return PlayRunner::className(*scene);
}

std::string FrameTimeRecord::topScreenClass(Node* scene, const Vec2& middle) {
    if (!scene) {
        return "none";
    }
    Node* top = nullptr;
    findTopScreen(scene, middle, &top);
    return top ? PlayRunner::className(*top) : sceneClass(scene);
}
