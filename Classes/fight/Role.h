// One character of the party on the fight field. This holds what the board asks of it so far: the
// speech bubble over the character; the figure, attacks and skills come with the characters' own work.
#pragma once

#include <string>

#include "2d/Node.h"

class Role : public tessel::Node {
public:
    static Role* create();

    /// Shows the speech bubble with the text of a string key; a bubble already shown stays.
    virtual void showDialog(const std::string& textKey, int mode);
    /// Removes the bubble.
    virtual void hideDialog();

    bool hasDialog() const { return _hasDialog; }
    const std::string& getDialogText() const { return _dialogText; }

protected:
    Role() = default;

private:
    bool _hasDialog = false;
    std::string _dialogText;
};
