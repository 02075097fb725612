// Remote-control links: a character standing at a remote-control (techno)
// gizmo drives the gizmo's target, named in the gizmo's data: a character,
// a gizmo or a special of the level scene. These routines resolve the
// target, turn the operator's controller into the drive value each frame,
// keep the operator at its stand point and answer who operates what.
//
// The operator is in the state kCharStateTechno while it operates; its
// state block holds the gizmo (TechnoStateBlock). Every operation does
// nothing (or answers 0 or null) for a null gizmo or character.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;
struct QoHSpecial;
struct TechnoGizmo;
struct WorldInfo;

// charFlags bit: the character is held by a remote control.
constexpr uint32_t kCharFlagTechnoLocked = 1u << 29;

// The Techno state's fields in the operator's state block.
struct TechnoStateBlock {
    TechnoGizmo* gizmo;  // the gizmo operated
    uint8_t aiDrive;     // an AI operator drives its target forward
};
TechnoStateBlock* TechnoLink_Block(GameObject* character);

// The gizmo's target, looked up again each call: a cached kind by its own
// kind only (a failed lookup resets the kind to 0 and returns null), else
// the name as a character (the AI system's lookup), then as a gizmo of any
// kind, then as a special of the level scene, caching the kind found. Stores
// the target in the gizmo (a special's is its targetSpecial handle); null
// when nothing has the name.
void* TechnoTarget_Resolve(WorldInfo* level, TechnoGizmo* gizmo);

// The hint shown when the action button drives backwards (the hint
// "TECHNO_BACKWARDS", 37); below 0 none.
extern int32_t TechnoLink_BackwardsHint;
// The eased analog drive of players 0 and 1.
extern float TechnoLink_Eased[2];

// Computes the drive value from the operator's controller by the gizmo's
// input mode, stores it in the gizmo and applies it to a driven gizmo
// target of the current world; ends the link when that target reports
// done. Returns the drive value.
float TechnoLink_Drive(TechnoGizmo* gizmo, GameObject* operatorChar);
// 1 when a character of the 32 player slots operates a remote control whose
// target is that special (the same handle, or the handle the target points
// at); the character and its controller are written (null when none;
// either output may be null).
int32_t TechnoLink_FindOperator(const QoHSpecial* special, PadInput** controller,
                                GameObject** character);
// The gizmo's operator while it is in the Techno state with this gizmo,
// else null.
GameObject* TechnoLink_GetOperator(const TechnoGizmo* gizmo);
// Keeps the operator at its gizmo: a type that holds operators still zeroes
// its velocities; otherwise its velocity on x and z is 5 x (stand point -
// position).
void TechnoLink_HoldOperator(GameObject* operatorChar);
// mask & the type's feature byte while type features are enabled, else 0.
uint32_t TechnoType_HasFlag(const TechnoGizmo* gizmo, uint32_t mask);
// Bit 29 of the character's flag word (kCharFlagTechnoLocked).
bool Char_TechnoLocked(const GameObject* character);

void RemoteControlResetForTests();
