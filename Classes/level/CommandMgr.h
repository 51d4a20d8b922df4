// The commands of one story part (opening, boss or ending) and the running of them: one command per
// touch, a choice waiting for the player, the end of the part reported once.
#pragma once

#include "base/RefVector.h"
#include "level/BaseCommond.h"

class CommandMgr {
public:
    static constexpr int kPartCount = 3;
    /// The part told after the last wave, whose rewards belong to the fight's outcome.
    static constexpr int kEndingPart = 2;
    /// The script file of a story: "story/story<index>.json".
    static std::string storyFile(int storyIndex);
    /// Counts a script that could not be read for the run's audit: a missing file, or a damaged story
    /// (empty, cut short, garbage, or without one of its members).
    static void noteUnreadable(const std::string& file);
    /// The part's member in a script: "story_start", "story_boss", "story_end"; null for another kind.
    static const char* partName(int kind);

    CommandMgr() = default;
    CommandMgr(const CommandMgr&) = delete;
    CommandMgr& operator=(const CommandMgr&) = delete;

    /// Clears every flag, the kind and the list.
    void reset();
    /// Reads the part of the kind from the story's script (busy and waitChoice keep their values). A
    /// missing or unreadable file leaves the part empty; a malformed command is skipped; both logged.
    /// False when the file or the part could not be read.
    bool loadStory(int storyIndex, int kind);
    void addCommand(BaseCommond* command);
    /// Runs the command named by next, or reports the end of the part (once). Nothing while a choice
    /// waits. A next that names no command ends the part (logged).
    void runNext();
    /// The `done` of every loaded command.
    void onCommandDone(BaseCommond* command);

    bool isBusy() const { return _busy; }
    bool isWaitChoice() const { return _waitChoice; }
    void setWaitChoice(bool waiting) { _waitChoice = waiting; }
    int getNext() const { return _next; }
    void setNext(int next) { _next = next; }
    bool isEnded() const { return _ended; }
    int getKind() const { return _kind; }
    const tessel::RefVector<BaseCommond*>& getCommands() const { return _commands; }

private:
    void reportEnd();

    bool _busy = false;
    bool _waitChoice = false;
    int _next = 0;
    bool _ended = false;
    int _kind = 0;
    tessel::RefVector<BaseCommond*> _commands;
};
