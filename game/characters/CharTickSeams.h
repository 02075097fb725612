// What the characters' frame asks of the character code that is not built
// yet: the attachments of a skipped frame, the hub services' frame steps,
// and the control, support, size, ability and party steps the
// passes run for each character. Each call notes itself in the seam log
// (davade/qocore/qoseams.h); answers come from CharTickSeams_Record, which
// tests may script. (The move step is the real Char_UpdateMovement,
// CharMotion.h.)
#pragma once

#include <cstdint>

struct GameCamera;
struct GameObject;
struct WorldInfo;

// ---- Later passes of the frame ----
// A creature runs Char_UpdateAttachments (CharSupport.h) on a frame it is
// not stepped (with Char_FrameReset, CharFrameReset.h, and
// Char_PostActionStep, CharActionHandlers.h).
// The hub services' frame steps are PurchaseSys_Update (game/ai/PurchaseSys.h)
// and HubCreatures_Update (game/ai/HubCreatures.h); the after-move step is
// Char_AfterMoveStep (CharAnimUpdate.h); the path-follower step and the
// party's after-move step are Char_MoveAlongPath and Char_KeepOnScreen
// (CharInput.h), the size refresh Char_UpdateSizes and
// Char_UpdateCollisionSize (CharPlacement.h), and a slot's power-up is
// PowerUp_IsActive (Boosts.h).

// ---- Per-character steps ----
// The control step: notes its call, pushes the character out of moving
// objects (PushOut_Character, PushOut.h), then runs the character's input step
// (Char_ReadInput, CharInput.h), which reads its pad or its AI's virtual pad
// and runs its control.
void Char_ControlStep(GameObject* character);
void Char_UpdateSupport(GameObject* character);
void Char_AbilityFrame(GameObject* character);
// The vehicle step of a party character (0 lets the control step run):
// answers rideAnswer.
int32_t Char_RideStep(GameObject* vehicle, WorldInfo* world, float dt);
// Whether a ridden object's animation moved the character: false.
bool Char_RideAnimStep(GameObject* character);
// The camera of the character's view: in split screen (two views, or the
// split-screen view set) the split-view camera of its player slot 0 or 1,
// else the main game camera (no camera belongs to a position yet).
GameCamera* Char_GetViewCamera(const GameObject* character);

// ---- Party steps ----
void Party_PlayerFrame(GameObject* character);
void Player_AbilityFrame(GameObject* character);
void Players_EndFrame();
// The party's combined ability mask: the record's answer (0 at start).
uint32_t Party_AbilityMask();
// The second word of the party's ability bits (0x8: freezing shots leave
// its players alone): the record's answer (0 at start).
uint32_t Party_AbilityMaskHigh();
// Non-zero while AI party members are active (game-driven party characters
// then run the character switch step); 0 at start.
extern int32_t Party_AIMembersActive;

struct CharTickSeamsRecord {
    int32_t rideAnswer = 0;
    uint32_t abilityMask = 0;
    uint32_t abilityMaskHigh = 0;
    int32_t controlSteps = 0;
    GameObject* lastControlled = nullptr;
};
extern CharTickSeamsRecord CharTickSeams_Record;

void CharTickSeamsResetForTests();
