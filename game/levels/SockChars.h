// The characters inside camera socks: the pick of a character's sock (the
// socks of the other camera mode set aside), the push that keeps characters
// inside their sock, the push along a sock, and the per-level table that
// forbids a restricted sock for given levels and ranges. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct SockResult;
struct SockSet;
struct WorldInfo;

// A row of the level camera table; the table ends with a null level name.
struct LevelCameraRow {
    const char* level;
    int16_t levelIndex;  // resolved by GameCam_SetLevelCameraTable
    int16_t sock;
    float min, max;  // of the character's sock position value
};

// The sock reporter: told the result of a pick.
using SockReporter = void (*)(GameObject* ch, const SockResult* result);

// The level's sock set (null when it has none).
SockSet* GameCam_SockList();

bool GameCam_IsSideViewChar(const GameObject* ch, const WorldInfo* world);
// Picks the character's sock among the enabled socks of its own mode; the
// result goes into out (may be null) and to the reporter (may be null).
// Returns the sock index, -1 none; the character's sockIndex is set.
int32_t GameCam_PickSock(WorldInfo* world, GameObject* ch, SockResult* out, SockReporter reporter);
// The enabled socks of the mode the players are not in; returns the count.
int32_t GameCam_CollectOtherModeSocks(const WorldInfo* world, int32_t* out);
void GameCam_SetLevelCameraTable(LevelCameraRow* table);
int32_t GameCam_SockAllowed(const SockSet* socks, const GameObject* ch, int32_t levelIndex);
float Players_AveragePushFactor();
float Char_SockPush(GameObject* ch);
void Char_SockFloorCeiling(const WorldInfo* world, GameObject* ch);
float Char_SockBounds(const WorldInfo* world, GameObject* ch);

// The type flag (flag word 4 bits) that, with "side_view", lets a riding
// character be pushed off a side-view sock's floor and ceiling; 0 (the
// start value) until the game names it: no character is pushed then.
extern uint32_t Char_SockFloorPushFlag;

void SockCharsResetForTests();
