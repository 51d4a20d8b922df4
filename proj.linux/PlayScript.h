// The shell's play scripts: one action or check a line, read whole before the run starts so that a
// malformed line is reported (with its number) before the game has done anything.
//
//   wait SECONDS               let the game run that long (game clock)
//   frames N                   let the game run N frames
//   tap X Y                    press and release at a point
//   drag X1 Y1 X2 Y2 SECONDS   press at the first point, move to the second over that time, release
//   key NAME                   press and release a key (back, menu, escape, enter, tab, space,
//                              backspace, left, right, up, down)
//   expect-scene CLASS         the running scene, or a layer on it, is of that class within a bound
//   expect-node PATH           a node of that name path ("a/b": b somewhere under a) exists and shows
//   expect-no-node PATH        no node of that name path shows (gone or hidden) within a bound
//   expect-layer CLASS         a node of that class shows anywhere on the running scene within a bound
//   expect-no-layer CLASS      no node of that class shows on the running scene within a bound
//   screenshot FILE            write the frame just drawn as a PNG
//   quit                       end the run with status 0
//
// "#" starts a comment. Points are in design coordinates: x from 0 to 640 left to right, y from 0 at
// the bottom up to the top of the view.
#pragma once

#include <string>
#include <vector>

struct PlayStep {
    enum class Kind {
        Wait,
        Frames,
        Tap,
        Drag,
        Key,
        ExpectScene,
        ExpectNode,
        ExpectNoNode,
        ExpectLayer,
        ExpectNoLayer,
        Screenshot,
        Quit
    };
    Kind kind = Kind::Quit;
    int line = 0;
    // wait and drag: seconds; frames: the count.
    double seconds = 0.0;
    long frames = 0;
    // tap: the point in x1, y1; drag: from (x1, y1) to (x2, y2).
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    // key: its name; expect-scene, expect-layer and expect-no-layer: the class; expect-node and
    // expect-no-node: the path; screenshot: the file.
    std::string text;
};

struct PlayScript {
    /// The longest wait or drag one line may ask for, in seconds.
    static constexpr double kMaxSeconds = 600.0;
    /// The most frames one line may ask for.
    static constexpr long kMaxFrames = 36000;
    /// The design width points lie within.
    static constexpr float kDesignWidth = 640.0f;
    /// The highest y a point may have; the run checks it against the view's real height too.
    static constexpr float kMaxDesignHeight = 4096.0f;

    std::vector<PlayStep> steps;

    /// Reads a script's text; false with "line N: what is wrong" in outError at the first bad line.
    static bool parse(const std::string& text, PlayScript* outScript, std::string* outError);
    /// Reads a script file; false with the reason (a missing file, or a bad line) in outError.
    static bool load(const std::string& path, PlayScript* outScript, std::string* outError);

    /// Whether the key name is one a script may press.
    static bool isKeyName(const std::string& name);
};
