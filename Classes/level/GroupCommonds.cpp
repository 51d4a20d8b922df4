/*
 * Runs the held lines in order within one call and then finishes once for the whole group, so they
 * all appear together.
 */
#include "level/GroupCommonds.h"

#include <new>

#include "level/PlayerSayCommond.h"

GroupCommonds* GroupCommonds::create(const tessel::RefVector<PlayerSayCommond*>& lines) {
    auto* group = new (std::nothrow) GroupCommonds();
    if (group) {
        group->_children = lines;
        group->autorelease();
    }
    return group;
}

void GroupCommonds::execute() {
    for (PlayerSayCommond* line : _children) {
        line->execute();
    }
    finish();
}
