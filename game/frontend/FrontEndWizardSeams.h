// What the front-end wizard asks of the game before the hub's background
// work, the creators, the text menu layer's flags, the save buffer's box
// bytes and the user-level lists exist: globals tests set and bodies that
// note their calls in the seam log.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// The save buffer's current-box byte and opened-boxes byte (bit per box).
extern uint8_t SaveBuffer_CurrentBox;
extern uint8_t SaveBuffer_OpenedBoxes;
// Which party the next level starts with (2: the story party, 0: the start
// screen's).
extern int32_t PartySource_Party;
// The hub whose story was completed last (1 to 6); 0 once the camera has
// reached the box wall.
extern int32_t HubCompleteState;
// The text menu layer's hold and return flags, and its level and
// game-loaded flag.
extern int32_t ApiMenu_HoldFlag;
extern int32_t ApiMenu_ReturnFlag;
extern int32_t ApiMenu_Level;
extern int32_t ApiMenu_GameLoaded;
// The free-play level the free-play menus hold (-1: none), and the box
// wall's level-select mark.
extern int32_t FrontEnd_PendingFreeplayLevel;
extern int32_t FrontEnd_LevelSelectMark;
// The HUD's save-icon request, set every frame while a level file is copied.
extern int32_t Hud_SaveIconRequest;
// The GUI's selection marker; the level start lifts its third coordinate.
extern QoVec GUI_SelectionMarker;
// The front-end camera position the game's camera follows.
extern QoVec FrontEnd_CameraEye;
// The user level a Copy marked (-1: none).
extern int32_t UserLevelCopySource;
// Non-zero: a hub's background work (and its settle frames) has finished.
extern int32_t Game_HubWorkDone;

// The hub's background work starts. Noted in the seam log.
void Game_StartHubWork();
bool Game_IsHubWorkDone();
// A creator sub-box dive: the call is noted in the seam log and kept.
struct CreatorDiveCall {
    int32_t box;
    int32_t quadrant;
    int32_t open;
};
extern CreatorDiveCall Creator_LastDive;
void Creator_DiveIntoBox(int32_t box, int32_t quadrant, int32_t open);
// The controller text entry's set-up. Noted in the seam log.
void TextEntry_SetUp();
// The render-trigger gizmos of the level named so fire. Noted in the seam log.
void RenderTrigger_Fire(const char* name);
// The user-level index of the level "UserBuilder" followed by n (n - 1);
// -1 when no such level exists or n is outside 1 to 87.
int32_t UserLevel_IndexOf(int32_t n);
// The user-level records (87) until the save buffer holds them, and the
// record of a user-level index (null outside 0 to 86).
struct UserLevelRecord;
extern UserLevelRecord* UserLevel_Records;
UserLevelRecord* UserLevel_Record(int32_t index);
// The user-level index of a level record "UserBuilder<n>"; -1 for another.
struct LevelData;
int32_t UserLevel_IndexOfLevel(const LevelData* level);

// The save's done and total counts of an area's progress (-1: the whole
// game's); 0 and 0 until the progress tables count them.
void SaveGame_AreaDoneCounts(int32_t area, int32_t* done, int32_t* total);

void FrontEndWizardSeamsResetForTests();
