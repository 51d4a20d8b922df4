/*
 * Holds the tutorial as a table of steps, written with small helpers that fill ActionRecords, and
 * hands it out through buildScript as StepRecords. The table is a static built on first use and
 * not changed after, so the pointers in those records stay valid. Steps are played by index and
 * their actions in the order written here.
 */
#include "guide/GuideScript.h"

namespace guide {

namespace {

ActionRecord dialog(int number) {
    return {kDialogBox, number, 0, 0, 1.0f, 0.0f, 0.0f};
}
// The number goes into a and the slot into b, the other way round from the arguments.
ActionRecord says(int slot, int number) {
    return {kRoleBubble, number, slot, 0, 1.0f, 0.0f, 0.0f};
}
ActionRecord monsterSays(int number) {
    return {kMonsterBubble, number, 0, 0, 1.0f, 0.0f, 0.0f};
}
ActionRecord set(int row, int col, int type) {
    return {kForceCell, type, row, col, 1.0f, 0.0f, 0.0f};
}
// The partner is the cell to the left, so the column must be at least 1.
ActionRecord swapAcross(int row, int col) {
    return {kSwapArrow, 0, row, col, 1.0f, 0.0f, 0.0f};
}
// The partner is one row further up, so row + 2 must still be a row of the board.
ActionRecord swapUp(int row, int col) {
    return {kSwapArrow, 1, row, col, 1.0f, 0.0f, 0.0f};
}
ActionRecord spotBase(float x, float y, float scale) {
    return {kSpotlight, kSpotBase, 0, 0, scale, x, y};
}
ActionRecord spotTop(float x, float y, float scale) {
    return {kSpotlight, kSpotTop, 0, 0, scale, x, y};
}
ActionRecord spotCell(int row, int col, float scale) {
    return {kSpotlight, kSpotCell, row, col, scale, 0.0f, 0.0f};
}

struct ScriptStep {
    int start;
    int end;
    std::vector<ActionRecord> actions;
};

// Later steps build on earlier ones: step 6 sets row 4, columns 2 to 5, to 3, 2, 1, 0; step 7 puts
// 0 at (5, 4) and (4, 6); the vertical swap of step 8 at (4, 4) then brings 0, 0, 0 into columns 4
// to 6 of row 4. Dialog 12 is not used, so from step 12 on the dialog number is the index plus
// one.
const std::vector<ScriptStep>& script() {
    static const std::vector<ScriptStep> steps = {
        {0, 0, {dialog(0)}},
        {0, 0, {dialog(1), spotBase(105, 50, 1)}},
        {0, 0, {dialog(2), spotBase(120, 20, 1)}},
        {0, 0, {dialog(3), spotTop(480, -40, 1.5f)}},
        {0, 0, {dialog(4), spotBase(485, 82, 1)}},
        {0, 0, {dialog(5)}},
        {0, 0, {dialog(6), spotCell(4, 4, 2), set(3, 2, 3), set(3, 3, 2), set(3, 4, 1), set(3, 5, 0)}},
        {0, 0, {dialog(7), set(4, 4, 0), set(3, 6, 0)}},
        {0, 1, {says(0, 8), swapUp(3, 4)}},
        {1, 1, {says(2, 9), set(4, 4, 2), set(2, 4, 2), swapAcross(3, 4)}},
        {1, 1, {says(1, 10), set(4, 2, 1), set(4, 3, 0), set(4, 4, 1), swapUp(3, 3)}},
        {2, 2, {monsterSays(11)}},
        {1, 1, {says(1, 13), set(4, 3, 1), set(3, 4, 1), set(2, 3, 1), swapAcross(3, 4)}},
        {1, 1, {says(3, 14), set(4, 4, 3), set(3, 3, 3), swapUp(3, 4)}},
        {1, 0, {dialog(15)}},
        {0, 0, {dialog(16), set(2, 2, 0), set(2, 3, 0), set(2, 4, 1), set(2, 5, 0)}},
        {0, 1, {says(0, 17), swapUp(2, 4)}},
        {1, 1, {says(0, 18), set(3, 3, 0), set(3, 4, 1), set(3, 5, 0), swapUp(2, 4)}},
        {1, 1, {says(1, 19), set(3, 2, 1), set(3, 3, 1), set(3, 4, 0), set(3, 5, 1), swapUp(2, 4)}},
        {1, 1, {says(1, 20), set(2, 2, 1), set(2, 3, 1), set(2, 4, 0), set(2, 5, 1), swapUp(2, 4)}},
        {1, 1, {says(1, 21), set(3, 2, 1), set(3, 3, 1), set(3, 4, 0), set(3, 5, 1), swapUp(2, 4)}},
        {1, 0, {dialog(22), set(2, 3, 2), set(2, 5, 2), set(2, 6, 2), set(3, 4, 2), set(4, 4, 2)}},
        {0, 1, {says(2, 23), swapAcross(2, 4)}},
        {1, 1, {says(2, 24), set(3, 3, 2), set(1, 3, 2), swapAcross(2, 4)}},
        {1,
         1,
         {says(3, 25), set(3, 4, 3), set(2, 3, 3), set(2, 5, 3), set(2, 6, 3), set(1, 4, 3),
          swapAcross(2, 4)}},
        {1, 1, {says(3, 26), set(3, 4, 3), set(2, 5, 3), set(2, 4, 0), swapAcross(2, 5)}},
        {1, 0, {dialog(27), set(3, 4, 0), set(2, 2, 0), set(2, 4, 2), set(2, 6, 0)}},
        {0, 1, {says(0, 28), swapUp(2, 4)}},
        {1, 0, {dialog(29), set(2, 3, 0)}},
        {0, 1, {says(0, 30), swapAcross(2, 4)}},
        {1, 0, {dialog(31)}},
    };
    return steps;
}

} // namespace

std::vector<StepRecord> buildScript() {
    std::vector<StepRecord> steps;
    // By reference, here and in the inner loop: copies would leave the stored addresses dangling.
    for (const ScriptStep& step : script()) {
        StepRecord record{step.start, step.end, {}};
        for (const ActionRecord& action : step.actions) {
            record.actions.push_back(&action);
        }
        steps.push_back(std::move(record));
    }
    return steps;
}

} // namespace guide
