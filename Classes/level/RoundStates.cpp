#include "level/CrushAnimState.h"
#include "level/MonsterWaitState.h"

CrushAnimState* CrushAnimState::instance() {
    static CrushAnimState* s_state = new CrushAnimState();
    return s_state;
}

MonsterWaitState* MonsterWaitState::instance() {
    static MonsterWaitState* s_state = new MonsterWaitState();
    return s_state;
}
