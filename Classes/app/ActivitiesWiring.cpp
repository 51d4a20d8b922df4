/*
 * Gives the endless screen a maker for its nickname dialog, whose close button is shown or hidden
 * as the caller asks.
 */
#include "app/ActivitiesWiring.h"

#include "activities/EditNickLayer.h"
#include "scenes/EndlessMainLayer.h"
#include "ui/Button.h"

void wireActivities() {
    EndlessMainLayer::setNickDialogMaker([](bool closable) -> tessel::Node* {
        EditNickLayer* dialog = EditNickLayer::create();
        if (dialog && dialog->getCloseButton()) {
            dialog->getCloseButton()->setVisible(closable);
        }
        return dialog;
    });
}
