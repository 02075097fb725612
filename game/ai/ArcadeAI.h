// The arcade AI as the rest of the game sees it: creating and destroying the
// two teams, characters joining them, and what the game's script actions
// feed in (goals, goto areas, avoid areas, safe positions, triggered areas
// and their switches, defence points, the capture-the-flag goal). Team ids,
// areas, characters and goal names that do not exist make the calls do
// nothing, and so does a call while the arcade AI does not exist.
#pragma once

#include <cstdint>

struct AIAREA;
struct AILOCATOR;
struct GIZMO;
struct GameObject;
class AITeamMember;
class Team;

// Type flags of characters that never join a team (taken over, vehicles).
constexpr uint32_t kArcadeTypeNoMember = 0x20000000u | 0x2000u;

// The engine timer in seconds: the arcade AI's "now".
float ArcadeAI_Now();
// Whether the character is inside the AI trigger area: the area's bit in the
// character's area mask; false for a null character or area and for an area
// past the mask's 64 bits.
bool ArcadeAI_InArea(const GameObject* character, const AIAREA* area);
// The manager's team of that index (0 or 1); null none.
Team* ArcadeAI_GetTeam(int32_t index);

// The manager with team 0 and team 1, from the framework pool (which becomes
// ArcadeAI_Pool); nothing is created when any of them cannot be. A manager
// made before is destroyed first.
void ArcadeAI_Create();
void ArcadeAI_Destroy();
// While the arcade AI flag is on and the manager exists, a character whose
// type has neither of kArcadeTypeNoMember joins the side its type selects.
void ArcadeAI_AddCharacter(GameObject* character);
AITeamMember* ArcadeAI_FindMember(const GameObject* character);
// One of "AvoidObject", "MeleeAttack", "TakeOverObject",
// "ExitTakeOverObject", "MoveToArea", "AvoidArea", "Wander", "Defend" and
// "AreaTrigger" (without regard to case) as a candidate of the character's
// member's main goal; at most kMainGoalCandidates are kept: a
// goal past them is not made.
void ArcadeAI_AddGoal(const GameObject* character, const char* goalName);
void ArcadeAI_SetGotoArea(const GameObject* character, const AIAREA* area, const AILOCATOR* locator,
                          bool critical);
void ArcadeAI_SetTeamGotoArea(int32_t teamId, const AIAREA* area, const AILOCATOR* locator,
                              bool critical);
// These three do nothing when an owner is given.
void ArcadeAI_AddAvoidArea(const GameObject* owner, const AIAREA* area, bool fatal);
void ArcadeAI_AddSafePosition(const GameObject* owner, const AIAREA* area,
                              const AILOCATOR* locator);
void ArcadeAI_DisableAvoidArea(const GameObject* owner, const AIAREA* area);
void ArcadeAI_AddTriggeredArea(const AIAREA* area);
void ArcadeAI_AddAreaSwitch(const AIAREA* area, GIZMO* gizmo);
void ArcadeAI_AddDefendPos(int32_t teamId, const AILOCATOR* locator);
void ArcadeAI_SetCTFlagGoal(int32_t teamId, int32_t enemyTeamId, const AILOCATOR* base,
                            const AILOCATOR* flag);
