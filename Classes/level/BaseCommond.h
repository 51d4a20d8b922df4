// One command of a story part: a line, a group of lines, a choice or a reward. The part's manager keeps
// them in file order and runs one per touch.
#pragma once

#include <functional>

#include "base/Ref.h"

class BaseCommond : public tessel::Ref {
public:
    /// Called with the command when it has finished; empty for the lines of a group.
    using Done = std::function<void(BaseCommond*)>;

    ~BaseCommond() override = default;

    /// Shows the command; calls `done` (when set) as its last step.
    virtual void execute() = 0;

    Done done;
    /// Finishing runs the next command at once (no loaded command sets it).
    bool autoContinue = false;
    int id = -1;
    /// The command after this one; -1 ends the part.
    int next = -1;

protected:
    BaseCommond() = default;
    void finish() {
        if (done) {
            done(this);
        }
    }
};
