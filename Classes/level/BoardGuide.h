// The tutorial overlay sits above the battle's layer, so the battle cannot call it: the overlay derives
// from this interface, which registers it while it exists, and the board asks it through getInstance.
#pragma once

class BoardGuide {
public:
    /// The tutorial overlay now shown, or null.
    static BoardGuide* getInstance();

    /// Shows the current step when it starts on the trigger and no step is shown.
    virtual void tryStartStep(int trigger) = 0;
    /// Ends the shown step when it ends on the trigger.
    virtual void tryEndStep(int trigger) = 0;

protected:
    BoardGuide();
    virtual ~BoardGuide();
    BoardGuide(const BoardGuide&) = delete;
    BoardGuide& operator=(const BoardGuide&) = delete;
};
