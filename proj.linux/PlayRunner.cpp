/*
 * Plays a parsed script into the running game. onFrameDrawn moves the clock on once a frame and
 * calls runStep until a step needs another frame; a step that returns true lets the next one start
 * in the same frame. Steps that last several frames keep their start and the finger's state in
 * members, which runStep resets when a step begins. Touches pass through touch to the GL view,
 * while checks search the running scene. fail and finish both stop the application, and status
 * tells them apart by the failure text.
 */
#include "PlayRunner.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "Screenshot.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/TextJoin.h"
#include "platform/Application.h"
#include "platform/GLView.h"

using namespace tessel;

namespace {

// The one finger a script has.
constexpr intptr_t kFingerId = 1;

EventKeyboard::KeyCode keyCode(const std::string& name) {
    using Code = EventKeyboard::KeyCode;
    // These names must match kKeyNames in PlayScript.cpp: the parser lets a script through by that
    // list, and a name missing here would be sent as Code::None.
    const std::pair<const char*, Code> codes[] = {
        {"back", Code::Back},           {"menu", Code::Menu},      {"escape", Code::Escape},
        {"enter", Code::Enter},         {"tab", Code::Tab},        {"space", Code::Space},
        {"backspace", Code::Backspace}, {"left", Code::LeftArrow}, {"right", Code::RightArrow},
        {"up", Code::UpArrow},          {"down", Code::DownArrow}};
    for (const auto& [known, code] : codes) {
        if (name == known) {
            return code;
        }
    }
    return Code::None;
}

// Every node named `names[at]` anywhere under `under`, and so on down the names; the ends in tree order.
void collectPath(Node* under, const std::vector<std::string>& names, size_t at, std::vector<Node*>* outEnds) {
    // Names may skip levels, since the search for the same name goes on below each child, matched
    // or not. A node can therefore be collected twice: with "a/b" and an a inside an a, a b under
    // the inner one is found through both. findPath takes a single node, so this does no harm
    // there.
    for (Node* child : under->getChildren()) {
        if (child->getName() == names[at]) {
            if (at + 1 == names.size()) {
                outEnds->push_back(child);
            } else {
                collectPath(child, names, at + 1, outEnds);
            }
        }
        collectPath(child, names, at, outEnds);
    }
}

// Every node at the name path under root; none for a path with an empty name ("a//b", "/a").
std::vector<Node*> nodesAtPath(Node* root, const std::string& path) {
    std::vector<std::string> names;
    size_t begin = 0;
    for (;;) {
        const size_t slash = path.find('/', begin);
        names.push_back(path.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin));
        // An empty name would match nodes that have no name, so the whole path is refused; "a/"
        // ends in one too, and so does an empty path.
        if (names.back().empty()) {
            return {};
        }
        if (slash == std::string::npos) {
            break;
        }
        begin = slash + 1;
    }
    std::vector<Node*> ends;
    if (root) {
        collectPath(root, names, 0, &ends);
    }
    return ends;
}

// Whether the scene, or a node on it, is of that class (a scene usually holds its screen's layer).
bool sceneIs(Scene* scene, const std::string& name) {
    // Looks at the scene and its direct children only, whether visible or not. findShowingOfClass,
    // used for the layer checks, goes through the whole tree but skips what is hidden.
    if (PlayRunner::className(*scene) == name) {
        return true;
    }
    for (Node* child : scene->getChildren()) {
        if (PlayRunner::className(*child) == name) {
            return true;
        }
    }
    return false;
}

// "Scene (StartScene, MessageBoxLayer)": the scene's class and those of the layers on it.
std::string sceneDescription(Scene* scene) {
    if (!scene) {
        return "no scene";
    }
    std::string layers;
    for (Node* child : scene->getChildren()) {
        const std::string name = PlayRunner::className(*child);
        // Every scene has its default camera: naming it says nothing.
        if (name != "Camera") {
            layers += tessel::joinText((layers.empty() ? "" : ", "), name);
        }
    }
    return PlayRunner::className(*scene) + (layers.empty() ? "" : tessel::joinText(" (", layers, ")"));
}

} // namespace

PlayRunner::PlayRunner(PlayScript script, std::string name)
    : _script(std::move(script)), _name(std::move(name)) {}

// typeid on the reference gives the class of the object itself, not Node. __cxa_demangle returns
// memory from malloc, so std::free releases it; when it fails, the raw name is returned instead.
std::string PlayRunner::qualifiedClassName(const Node& node) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : typeid(node).name();
}

std::string PlayRunner::className(const Node& node) {
    std::string name = qualifiedClassName(node);
    // Cuts after the last "::", so "tessel::ui::Button" becomes "Button"; a name without one is
    // returned whole.
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

Node* PlayRunner::findPath(Node* root, const std::string& path) {
    const std::vector<Node*> ends = nodesAtPath(root, path);
    for (Node* node : ends) {
        if (showsOnScreen(node)) {
            return node;
        }
    }
    // A hidden node is still returned, so that the caller can tell "is hidden" from "does not
    // exist" in its message.
    return ends.empty() ? nullptr : ends.front();
}

// A hidden node ends the search of its branch, so whatever is found shows as far up as root;
// root's own parents are not checked. A null root, as when no scene runs, gives null.
Node* PlayRunner::findShowingOfClass(Node* root, const std::string& name) {
    if (!root || !root->isVisible()) {
        return nullptr;
    }
    if (className(*root) == name) {
        return root;
    }
    for (Node* child : root->getChildren()) {
        if (Node* found = findShowingOfClass(child, name)) {
            return found;
        }
    }
    return nullptr;
}

bool PlayRunner::showsOnScreen(Node* node) {
    for (Node* at = node; at; at = at->getParent()) {
        if (!at->isVisible()) {
            return false;
        }
    }
    // The loop does not run for a null node, which must not count as showing.
    return node != nullptr;
}

int PlayRunner::status() const {
    // An unfinished script counts as failed, so a game that closes early does not pass for a good
    // run.
    return _finished && _failure.empty() ? 0 : 1;
}

void PlayRunner::fail(const PlayStep& step, const std::string& why) {
    _failure = tessel::joinText("play: ", _name, ":", step.line, ": ", why);
    finish();
}

void PlayRunner::finish() {
    _finished = true;
    Application::requestStop();
}

// Phase 0 puts the finger down, 1 moves it and any other lifts it. False means that the step has
// already failed and the run is ending, so callers just return it.
bool PlayRunner::touch(const PlayStep& step, int phase, float x, float y) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        fail(step, "no GL view to touch");
        return false;
    }
    const Size& design = view->getDesignResolutionSize();
    // The parser has refused negative points and those past its own limits, but the size of the
    // real view is known only here.
    if (x > design.width || y > design.height) {
        fail(step, tessel::joinText("the point (", int(x), ", ", int(y), ") is outside the view of ",
                                    int(design.width), " x ", int(design.height)));
        return false;
    }
    // Screen pixels, y down from the top, as the window host hands them over.
    const Rect& port = view->getViewPortRect();
    // Design points have y up from the bottom, so y is turned over before scaling. With a 640 x
    // 960 design, a scale of 0.5 and a viewport at (10, 0), the point (320, 240) goes in as (170,
    // 360).
    const float sx = port.origin.x + x * view->getScaleX();
    const float sy = port.origin.y + (design.height - y) * view->getScaleY();
    const intptr_t ids[] = {kFingerId};
    if (phase == 0) {
        view->handleTouchesBegin(1, ids, &sx, &sy);
    } else if (phase == 1) {
        view->handleTouchesMove(1, ids, &sx, &sy);
    } else {
        view->handleTouchesEnd(1, ids, &sx, &sy);
    }
    return true;
}

bool PlayRunner::runStep(const PlayStep& step) {
    Director* director = Director::getInstance();
    // The first call for a step marks its start, so elapsed is 0 in that frame. onFrameDrawn
    // clears the flag when it moves to the next step.
    if (!_stepStarted) {
        _stepStarted = true;
        _stepClock = _clock;
        _stepFrame = _frame;
        _fingerDown = false;
    }
    const double elapsed = _clock - _stepClock;
    using Kind = PlayStep::Kind;
    switch (step.kind) {
    case Kind::Wait:
        // With frames of 0.04 s, a wait of 0.1 ends on the third frame after the one it began in
        // (0.12 s); a wait of 0 passes at once.
        return elapsed >= step.seconds;
    case Kind::Frames:
        return _frame - _stepFrame >= step.frames;
    case Kind::Tap:
        // Down on one frame, up on the next: a press the widgets see as one touch.
        if (!_fingerDown) {
            _fingerDown = touch(step, 0, step.x1, step.y1);
            return false;
        }
        _fingerDown = false;
        // The release ends the step, so the next line may run in this same frame.
        return touch(step, 2, step.x1, step.y1);
    case Kind::Drag: {
        if (!_fingerDown) {
            _fingerDown = touch(step, 0, step.x1, step.y1);
            return false;
        }
        // The share of the way covered, held at 1 so that a long frame cannot overshoot the end.
        // From x 100 to 300 in 0.5 s, 0.2 s after the press gives t = 0.4 and x = 180. A drag of 0
        // s goes straight to the end on the frame after the press, without a division by zero.
        const double t = step.seconds > 0.0 ? std::min(1.0, elapsed / step.seconds) : 1.0;
        const float x = step.x1 + float(t) * (step.x2 - step.x1);
        const float y = step.y1 + float(t) * (step.y2 - step.y1);
        if (!touch(step, 1, x, y)) {
            return false;
        }
        // Once t is 1 the move above has reached the end point, and the finger is lifted there in
        // the same frame.
        if (t < 1.0) {
            return false;
        }
        _fingerDown = false;
        return touch(step, 2, step.x2, step.y2);
    }
    case Kind::Key: {
        // Press and release go out in one frame, so a key cannot be held by a script.
        EventKeyboard press(keyCode(step.text), true);
        director->getEventDispatcher()->dispatchEvent(&press);
        EventKeyboard release(keyCode(step.text), false);
        director->getEventDispatcher()->dispatchEvent(&release);
        return true;
    }
    case Kind::ExpectScene: {
        Scene* scene = director->getRunningScene();
        if (scene && sceneIs(scene, step.text)) {
            return true;
        }
        // The time is looked at only after the check has failed, so what turns up on the last
        // frame allowed still passes. The other expect steps keep the same order.
        if (elapsed > kExpectSeconds) {
            fail(step, tessel::joinText("expected the scene ", step.text, ", but after ", int(kExpectSeconds),
                                        " s the running scene is ", sceneDescription(scene)));
        }
        return false;
    }
    case Kind::ExpectNode: {
        Scene* scene = director->getRunningScene();
        Node* node = scene ? findPath(scene, step.text) : nullptr;
        if (node && showsOnScreen(node)) {
            return true;
        }
        if (elapsed > kExpectSeconds) {
            fail(step,
                 tessel::joinText("expected the node '", step.text, "' to show, but after ",
                                  int(kExpectSeconds), " s it ", (node ? "is hidden" : "does not exist"),
                                  " in ", sceneDescription(scene)));
        }
        return false;
    }
    case Kind::ExpectNoNode: {
        Scene* scene = director->getRunningScene();
        Node* node = scene ? findPath(scene, step.text) : nullptr;
        // findPath prefers a node that shows, so a hidden result means that none at this path
        // does. The step passes on its first look if nothing shows yet; it does not watch for a
        // node that appears later.
        if (!node || !showsOnScreen(node)) {
            return true;
        }
        if (elapsed > kExpectSeconds) {
            fail(step,
                 tessel::joinText("expected the node '", step.text, "' to be gone, but after ",
                                  int(kExpectSeconds), " s it still shows in ", sceneDescription(scene)));
        }
        return false;
    }
    case Kind::ExpectLayer:
    case Kind::ExpectNoLayer: {
        Scene* scene = director->getRunningScene();
        // Without a running scene nothing shows, so expect-no-layer passes and expect-layer waits.
        const bool shows = findShowingOfClass(scene, step.text) != nullptr;
        const bool wanted = step.kind == Kind::ExpectLayer;
        if (shows == wanted) {
            return true;
        }
        if (elapsed > kExpectSeconds) {
            fail(step,
                 tessel::joinText("expected ", std::string(wanted ? "a " : "no "), step.text,
                                  " to show, but after ", int(kExpectSeconds), " s ",
                                  (wanted ? "none" : "one still"), " shows in ", sceneDescription(scene)));
        }
        return false;
    }
    case Kind::Screenshot: {
        const auto began = std::chrono::steady_clock::now();
        FramePixels pixels;
        GLView* view = director->getOpenGLView();
        const bool written = view && readFramePixels(*view, &pixels) && writeFramePng(step.text, pixels);
        // Added before the result is looked at: a failed screenshot has taken its time out of the
        // frame as well.
        _screenshotNanoseconds +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - began)
                .count();
        if (!written) {
            fail(step, tessel::joinText("cannot write the screenshot '", step.text, "'"));
            return false;
        }
        return true;
    }
    case Kind::Quit:
        // False keeps onFrameDrawn from moving past this step; the finished flag is what ends the
        // run.
        finish();
        return false;
    }
    return true;
}

void PlayRunner::onFrameDrawn() {
    if (_finished) {
        return;
    }
    // An empty script ends well at once, and the size() - 1 below can then count on at least one
    // step.
    if (_script.steps.empty()) {
        finish();
        return;
    }
    Director* director = Director::getInstance();
    // The clock moves before the steps run, so they see this frame's time as already passed.
    _clock += double(director->getDeltaTime());
    ++_frame;
    // Checked ahead of the steps, so the bound holds whatever the current one is waiting for. The
    // message names the line the script had reached.
    if (_clock > kScriptSeconds) {
        const PlayStep& at = _script.steps[std::min(_index, _script.steps.size() - 1)];
        fail(at, tessel::joinText("the script ran past its bound of ", int(kScriptSeconds), " s"));
        return;
    }
    // Checks that hold at once use up no frames: the loop goes on until a step has to wait, fails
    // or quits.
    while (!_finished && _index < _script.steps.size()) {
        if (!runStep(_script.steps[_index])) {
            return;
        }
        ++_index;
        _stepStarted = false;
    }
    if (!_finished) {
        // The last line done: the script ends as a quit would.
        finish();
    }
}
