// Building by characters: a character stands at a build-it pile and holds
// the build button (the action button, 0x20). It is then in the "BuildIt"
// state (row 44 of the character-state table): it stands at the spot of the
// current group of pieces, faces the current piece's built place and looks
// at the piece in the pile, and the pile places a piece each time its timer
// runs out (BuildItSequence.cpp). The state ends when the button is let go
// (0.2 s of grace), the build finishes, a hurting pile throws the builder
// out or the character is released from its gizmos. A hit while building
// takes the pile back to its last full quarter.
//
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/characters/padinput.h"

#include <cstdint>

class GizmoBuildIt;
struct GameObject;
struct HintRecord;
struct WorldInfo;

// The build button: the game's action-button mask.
constexpr uint32_t kBuildItButton = kPadInputCarry;
// The interaction-target kind of a pile.
constexpr int32_t kBuildItTargetKind = 31;
// The build animation ("build").
constexpr int32_t kBuildItAnim = 98;
// The type kind flags that forbid building.
constexpr uint32_t kBuildItForbiddenKinds = 0x2010;
// ctx.ctxBits of a builder: the build animation's alternation, toggled at
// every placed piece. ctx.ctxByte3 counts the pieces of the streak (at most
// 10), ctx.ctxTimer is the grace timer, ctx.ctxObject the pile.
constexpr uint32_t kBuildItAnimAlternate = 0x1;

// Once a frame for every character, between the build-it manager's update
// and its post-update.
void BuildIt_UpdateCharacter(GameObject* character);
// The control handler of the "BuildIt" row: the horizontal velocity pulls
// the builder to its spot (gain 3). kCharContextMoved.
int32_t BuildIt_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                             float* rates);
// The nearest pile the character stands at (mode 1: free piles only, mode
// 2: any pile); null none.
GizmoBuildIt* GizmoBuildIt_FindNearest(WorldInfo* world, GameObject* character, int32_t mode);
// The builder's spot in front of the current group, and the current piece's
// built place; either may be null. 0 when the character has no pile.
int32_t BuildIt_GetBuildSpot(GameObject* character, QoVec* spot, QoVec* pieceEnd);
// The build speed: 3.0 with the fast-build ability, else 1.0 up to 2.0
// over a streak's first and the pile's last ten pieces.
float BuildIt_GetSpeed(GameObject* character);
// Whether the character builds at the fast speed; whether a hurting pile
// spares it.
bool BuildIt_HasFastBuild(const GameObject* character);
bool BuildIt_IsProtected(const GameObject* character);
void BuildIt_LookAtPiece(GizmoBuildIt* gizmo, GameObject* character);
void BuildIt_RepelFromPile(GameObject* character, GizmoBuildIt* gizmo);
void BuildIt_RepelFromBuilt(GameObject* character);
// The builder's draw: the piece in flight with it (and its mirrored copy).
void BuildIt_DrawCarriedPiece(GameObject* character, int32_t draw);
// Leaves the "BuildIt" state and blends the camera back.
void Char_EndBuildIt(GameObject* character, int32_t finished);
// The test of the "BUILDIT" hint: a player stands at a pile nobody builds.
int32_t BuildIt_HintTest(HintRecord* hint);
// A pile that is visible and active, has a player near and is not being
// built; null none.
GizmoBuildIt* GizmoBuildIt_AnyAwaitingBuilder(const WorldInfo* world);
// A builder hit while building: its pile goes back to its last full quarter
// unless it builds at the fast speed.
void BuildIt_OnBuilderHit(GameObject* character);
