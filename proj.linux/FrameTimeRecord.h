// The shell's --frame-times: one line per drawn frame, so that a tester can read what each screen of the
// running game really costs. A line is, tab-separated: the frame's number (1 for the first frame drawn),
// the running scene's class, the topmost screen's class on it, the frame's cost in milliseconds from its
// start to its buffer swap (a paced run's wait for the frame's time is not part of it, nor the time a
// play script's screenshot takes to be written), and its draw calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace tessel {
class Director;
class Node;
struct Vec2;
} // namespace tessel

class FrameTimeRecord {
public:
    /// Creates (or empties) the file; null, with the reason in outWhy, when it cannot.
    static std::unique_ptr<FrameTimeRecord> open(const std::string& path, std::string* outWhy);
    /// Closes the file if close() has not.
    ~FrameTimeRecord();

    FrameTimeRecord(const FrameTimeRecord&) = delete;
    FrameTimeRecord& operator=(const FrameTimeRecord&) = delete;

    /// Records every frame the director draws from now on, through its frame events. The record must
    /// outlive the director's event dispatcher or the director's purge.
    void listenTo(tessel::Director* director);
    /// The tester's own work inside frames, left out of their costs: `nanoseconds` tells how much of it
    /// has been done so far (the play runner's screenshots).
    void leaveOut(std::function<int64_t()> nanoseconds) { _leftOut = std::move(nanoseconds); }
    /// Writes what is buffered and closes the file; false (with a message on stderr) when the file
    /// could not be written whole.
    bool close();

    /// One record's line, with its line feed.
    static std::string line(long frame, const std::string& scene, const std::string& screen,
                            double milliseconds, uint64_t drawCalls);
    /// The running scene's class as the play scripts' expect-scene reads it: the scene's own class, or,
    /// for a plain scene, the class of the first of the game's own nodes on it (the screen it was made
    /// for); "none" without a scene.
    static std::string sceneClass(tessel::Node* scene);
    /// The class of the topmost screen on the scene: of the game's own layers and layouts that show, the
    /// last drawn whose box holds `middle` (world space; the record gives the middle of the visible area):
    /// a dialog over the map, the level screen slid up over it, a page of the menu. sceneClass when none
    /// does.
    static std::string topScreenClass(tessel::Node* scene, const tessel::Vec2& middle);

private:
    FrameTimeRecord(std::FILE* file, std::string path);
    void frameSwapped(tessel::Director* director);

    std::FILE* _file;
    std::string _path;
    bool _writeFailed = false;
    int64_t _frameStartNanoseconds = 0;
    std::function<int64_t()> _leftOut;
    int64_t _leftOutAtStart = 0;
    long _frame = 0;
};
