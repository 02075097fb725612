/*
 * Holds the party globals and gives the character steps bodies that do no game work. Calling a
 * step only passes its name to QoSeamCall; no step body touches the globals, which other code and
 * tests set directly. CharacterSeamsResetForTests returns the globals to their starting zeros
 * between tests.
 */
#include "game/characters/CharacterSeams.h"

#include "davade/qocore/qoseams.h"

constinit int32_t Player2_Active = 0;
constinit GameObject* Party_Members[kPlayerSlots] = {};
constinit int32_t Party_Count = 0;
constinit int32_t Party_SlotWords[kPlayerSlots] = {};
constinit int32_t Party_StartMode = 0;
constinit uint8_t Party_CopyValid = 0;
constinit int32_t Party_PendingSlots[kPlayerSlots] = {};
constinit int32_t Party_ResetSwitch = 0;

// #name turns the step's own name into the logged string. The variadic part carries parameter
// types alone, so arguments stay unnamed and unused.
#define CHARACTERSEAMS_STEP(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
CHARACTERSEAMS_STEP(PartyHelpers_Reset)
CHARACTERSEAMS_STEP(Party_Refresh)
CHARACTERSEAMS_STEP(Party_RefreshStates)
CHARACTERSEAMS_STEP(Party_Restore)
CHARACTERSEAMS_STEP(Party_RosterStep)
CHARACTERSEAMS_STEP(Party_ReleaseRecord, GameObject*)
CHARACTERSEAMS_STEP(Chars_ResetSlots)
CHARACTERSEAMS_STEP(CharStateHelpers_Reset)
CHARACTERSEAMS_STEP(Chars_BoundingBoxes)
CHARACTERSEAMS_STEP(Chars_ModeStep)
CHARACTERSEAMS_STEP(Chars_MovementModes)
CHARACTERSEAMS_STEP(CharHit_SetLevelFlag, int32_t)
CHARACTERSEAMS_STEP(CharReactions_Update)
CHARACTERSEAMS_STEP(Chars_CreatureAttackFollowUp)
CHARACTERSEAMS_STEP(CharBehaviour_CleanUp)
CHARACTERSEAMS_STEP(AbilityEffects_Update, WorldInfo*)
CHARACTERSEAMS_STEP(Chars_ControlRoutine)
CHARACTERSEAMS_STEP(InputHelpers_Reset)
CHARACTERSEAMS_STEP(Char_CutsceneControl, GameObject*)
CHARACTERSEAMS_STEP(PushStates_Update)
CHARACTERSEAMS_STEP(WallShuffle_Update)
CHARACTERSEAMS_STEP(Game_LateFrameHook)
#undef CHARACTERSEAMS_STEP

void CharacterSeamsResetForTests() {
    // The slots have their own clearing call, as their storage is not among these globals.
    Players_ClearSlots();
    Player2_Active = 0;
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        Party_Members[i] = nullptr;
        Party_SlotWords[i] = 0;
        Party_PendingSlots[i] = 0;
    }
    Party_Count = 0;
    Party_StartMode = 0;
    Party_CopyValid = 0;
    Party_ResetSwitch = 0;
}
