// What the on-foot control (CharOnFoot.h) asks of character code that is
// not built yet: the state aim hooks
// of the target-facing rules, the ability hooks of a fixed character, the
// arcade manager's speed and the camera-focus slot. Each call notes itself
// in the seam log (davade/qocore/qoseams.h); the answers come from
// CharOnFootSeams_Record, which tests may script.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;

// The aim hooks of the target-facing rules. A hook may write targetHeading;
// its result is kOnFootAimDone when it has finished the rule (the turn is
// skipped, or for the gizmo hooks nothing else changes the target). The
// scream's hook is Scream_Steer; the others are not built yet.
enum : int32_t {
    kOnFootAimSonar,
    kOnFootAimMagicPushed,
    kOnFootAimSlide,
    kOnFootAimSuperCarry,
    kOnFootAimBuilder,
    kOnFootAimPushState,
    kOnFootAimBuildIt,
    kOnFootAimSpellIt,
    kOnFootAimStackEm,
    kOnFootAimGizItem,
    kOnFootAimInBarrel,
    kOnFootAimCount
};
constexpr int32_t kOnFootAimDone = 0x1;
int32_t CharOnFoot_AimHook(int32_t hook, GameObject* character, uint16_t stickYaw, float speed);

// The ability steps a fixed character (modeFlags 0x40000) runs from its
// control: the carried items, the special move, the take-over, the magic
// hook, the terrain hook and, in "Ledge" with an object, the ledge search.
enum : int32_t {
    kOnFootHookCarriedItems,
    kOnFootHookSpecialMove,
    kOnFootHookTakeOver,
    kOnFootHookMagic,
    kOnFootHookTerrain,
    kOnFootHookLedge,
    kOnFootHookCount
};
void CharOnFoot_AbilityHook(int32_t hook, GameObject* character);

// The arcade manager's speed for the pair (character, pad owner).
float ArcadeManager_PairSpeed(const GameObject* character, const GameObject* owner);

// The player slot the camera blends point the facing at (-1 none).
extern int32_t GameCam_FocusSlot;

struct CharOnFootSeamsRecord {
    int32_t aimAnswer = 0;         // what every aim hook answers
    uint16_t aimYaw = 0;           // written by a hook that answers kOnFootAimDone
    float arcadeSpeed = 0.0f;      // ArcadeManager_PairSpeed's answer
    int32_t abilityHookCalls = 0;  // CharOnFoot_AbilityHook calls
};
extern CharOnFootSeamsRecord CharOnFootSeams_Record;
void CharOnFootSeamsResetForTests();
