// The context hints of the running game variant: the hint table the hint
// system runs on (game/hud/HintSystem.h), the hint-id variables through which
// shared game code shows particular hints, the ability test the hint gizmos
// ask, the per-frame hook that asks for the vehicle and sword hints, and the
// tests of variant 2's own hints.
#pragma once

#include "game/hud/HintSystem.h"

#include <cstdint>

struct GameObject;

// Variant 2's table: 58 rows, ids 1 to 58; the count is one more than the
// largest id.
constexpr int32_t kVariant2HintRows = 58;
constexpr int32_t kVariant2HintCount = 59;
extern const GameHintDef Variant2_HintTable[kVariant2HintRows];

// The hint-id variables: 0 when the running variant has no such hint.
extern int32_t HintId_Paddle;
extern int32_t HintId_BuildIt;
extern int32_t HintId_Wheelie;
extern int32_t HintId_FreeplayToggle;
extern int32_t HintId_FirstTag;
extern int32_t HintId_SecondTag;
extern int32_t HintId_Dig;
extern int32_t HintId_DigNeg;
extern int32_t HintId_DigTool;
extern int32_t HintId_DigToolNeg;
extern int32_t HintId_TechnoFindHandle;
extern int32_t HintId_TechnoAttachHandle;
extern int32_t HintId_TechnoWindHandle;
extern int32_t HintId_Switch;
extern int32_t HintId_HighJump;
extern int32_t HintId_Scream;
extern int32_t HintId_TeleportUsable;
extern int32_t HintId_TeleportNotUsable;
extern int32_t HintId_PuzzleNeedsItem;
extern int32_t HintId_PuzzleReady;
extern int32_t HintId_PuzzleHowItWorks;
extern int32_t HintId_PushBlock;
extern int32_t HintId_PushObstacle;
extern int32_t HintId_Phobia;
extern int32_t HintId_GetInVehicles;
extern int32_t HintId_GetOutOfVehicles;
extern int32_t HintId_RideBeasts;
extern int32_t HintId_GetInCranes;
extern int32_t HintId_OperateCranes;
extern int32_t HintId_CarryRide;
extern int32_t HintId_MudRide;
extern int32_t HintId_Buck;
extern int32_t HintId_DrivingTrucks;
extern int32_t HintId_LargeVehicle;
extern int32_t HintId_ItemCanPickUp;
// The number of hint records, and the ability-mask words of the running
// variant (0 where it has none).
extern int32_t GameHints_Count;
extern uint32_t HintMask_AllAbilities;  // 0x40000 in variant 2
extern uint32_t HintMask_Negate;        // 0x1 in variant 2
// The pad bits that count as the hint button for the vehicle hook.
extern uint32_t Hints_ButtonMask;
// The character state that counts as driving for the truck hint (-1: none
// known, the test answers 0).
extern int32_t GameHints_DrivingStateId;

// Start-up: chooses the table by GameVariant (2: variant 2's rows, the
// ability test and the vehicle hook; 3: the same rows without those two; 1:
// its table is not part of this game's data, so no rows; any other value the
// table passed in with its count), sets the variables, then builds the hint
// records from the arena.
void InitGameHintSys(uintptr_t* cursor, uintptr_t* end, const GameHintDef* defaultTable = nullptr,
                     int32_t defaultCount = 0);

// 1 when the character (or, with mask bit 0x20000, the players together)
// has the abilities the hint gizmo's mask asks for, as HintMask_Compare
// decides; 0 otherwise.
int32_t HintAbilityTest(GameObject* character, uint32_t mask);
// With the all-abilities bit: asked == held. Otherwise the lowest asked bit
// decides (held has it); nothing asked gives 0. The negate bit inverts all
// but the nothing-asked answer.
int32_t HintMask_Compare(uint32_t mask, uint32_t asked, uint32_t held);

// Each frame before the hint system looks for a hint: the vehicle-type and
// sword hints of players who press the hint button.
void Hints_VehicleHook();

// Variant 2's own tests.
int32_t HintTest_Paddle(HintRecord* record);
int32_t HintTest_Truck(HintRecord* record);
int32_t HintTest_PickUp(HintRecord* record);
int32_t HintTest_VehicleAbility(HintRecord* record);
int32_t HintTest_VehicleType(HintRecord* record);
int32_t HintTest_Sword(HintRecord* record);
int32_t HintTest_Never(HintRecord* record);

// Whether the current level (flag 0x400) or its state record (0x40) blocks
// hints.
bool GameHints_Blocked();

void GameHintsResetForTests();
