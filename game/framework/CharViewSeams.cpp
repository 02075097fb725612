/*
 * Keeps the character-view state as plain globals and resolves a split-screen index to a record
 * inside GameCam, so a split view is a pointer into shared state and not a copy.
 */
#include "game/framework/CharViewSeams.h"

#include "game/flow/GameCamState.h"

constinit uint8_t CharViews_TwoViewMode = 0;
constinit GameView* CharViews_PlayerViews[2] = {};
constinit uint8_t CharViews_SplitSetActive = 0;
constinit int8_t CharViews_SlotSplitIndex[kCharViewSlots] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constinit float CharViews_SplitWeight = 0.0f;

GameView* CharViews_SplitView(int32_t index) {
    return index >= 0 && index < kGameViewRecords ? &GameCam.records[index] : nullptr;
}

GameView* CharViews_DefaultView() {
    static GameView view;
    return &view;
}

void CharViewSeamsResetForTests() {
    CharViews_TwoViewMode = 0;
    CharViews_PlayerViews[0] = CharViews_PlayerViews[1] = nullptr;
    CharViews_SplitSetActive = 0;
    // Index 0 is a real view, so an unassigned slot needs -1, which CharViews_SplitView turns into
    // null.
    for (int8_t& index : CharViews_SlotSplitIndex)
        index = -1;
    CharViews_SplitWeight = 0.0f;
}
