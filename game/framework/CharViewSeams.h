// The camera views that steer characters, as far as the view set exists:
// the two-view mode with each player's view, the split-screen view set with
// the index it gives each player slot, the default view, and the split-screen
// weight of the two-player camera. All off or empty at start.
#pragma once

#include <cstdint>

struct GameView;

constexpr int32_t kCharViewSlots = 32;

extern uint8_t CharViews_TwoViewMode;
extern GameView* CharViews_PlayerViews[2];  // null: the player has none
extern uint8_t CharViews_SplitSetActive;
extern int8_t CharViews_SlotSplitIndex[kCharViewSlots];  // -1 none
// The view of split-screen index `index`: a player view record of the game
// camera state; null outside its records.
GameView* CharViews_SplitView(int32_t index);
// The default view (never null).
GameView* CharViews_DefaultView();
// 1.0 while the second player has a current character, else 0.
extern float CharViews_SplitWeight;

void CharViewSeamsResetForTests();
