// Runs a play script against the running game, one frame at a time: touches go in through the GL
// view's handleTouches* exactly as the window host sends them, keys through the event dispatcher, and
// checks read the director's scene graph. Time is the game clock (the director's frame times), so that
// with a fixed step a script repeats frame for frame.
#pragma once

#include <cstdint>
#include <string>

#include "PlayScript.h"

namespace tessel {
class Node;
} // namespace tessel

class PlayRunner {
public:
    /// How long an expect line waits for what it expects (a node to show, or to go), in seconds of game
    /// time.
    static constexpr double kExpectSeconds = 20.0;
    /// How long a whole script may run, in seconds of game time.
    static constexpr double kScriptSeconds = 1800.0;

    /// `name` names the script in messages.
    PlayRunner(PlayScript script, std::string name);

    /// One frame, after it is drawn (before the buffers are swapped, so a screenshot reads it). Stops
    /// the application when the script ends, quits or fails.
    void onFrameDrawn();
    /// Whether the script has ended (quit, its last line, or a failure).
    bool finished() const { return _finished; }
    /// The time the screenshots have taken to be read and written so far: the tester's own work inside
    /// the frames it was done in.
    int64_t screenshotNanoseconds() const { return _screenshotNanoseconds; }
    /// 0 after quit or the last line; 1 after a failure, or when the run ended before the script did.
    int status() const;
    /// The failure's message ("play: FILE:LINE: ..."); empty while none.
    const std::string& failure() const { return _failure; }

    /// The name of a node's class as the scripts write it: unqualified ("MainLayer").
    static std::string className(const tessel::Node& node);
    /// The same with its namespaces ("tessel::ui::Button").
    static std::string qualifiedClassName(const tessel::Node& node);
    /// The node at a name path under root ("a/b": a node named b anywhere under one named a anywhere
    /// under root): the first in tree order that shows, else the first that exists, else null. Every
    /// node named a is looked under, so a screen's "main_bg/x" is found beside other screens' "main_bg".
    static tessel::Node* findPath(tessel::Node* root, const std::string& path);
    /// Whether the node and every parent up to the scene are visible.
    static bool showsOnScreen(tessel::Node* node);
    /// A node of that class (as className names it) that shows, root or anywhere under it; or null.
    static tessel::Node* findShowingOfClass(tessel::Node* root, const std::string& name);

private:
    // Runs the current step; true when it is done and the next may run in the same frame.
    bool runStep(const PlayStep& step);
    void fail(const PlayStep& step, const std::string& why);
    void finish();
    // Touches in design points, as the window host would send them in screen pixels. False (and a
    // failure) when the point lies outside the view.
    bool touch(const PlayStep& step, int phase, float x, float y);

    PlayScript _script;
    std::string _name;
    size_t _index = 0;
    double _clock = 0.0;
    long _frame = 0;
    // The current step's state: when it began (clock and frame) and, for taps and drags, whether the
    // finger is down.
    bool _stepStarted = false;
    double _stepClock = 0.0;
    long _stepFrame = 0;
    bool _fingerDown = false;
    bool _finished = false;
    int64_t _screenshotNanoseconds = 0;
    std::string _failure;
};
