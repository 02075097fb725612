// The script actions that hurt, stun, zap and push characters, hand them
// detonators, start and end special moves, spread an alert, record who hit
// whom and tune how many enemies attack at once.
//
// Every action acts on its first call and finishes (1), except
// "ZapOpponent" while it waits for its zap animation in free play. Words
// are read in order and each is tested against the keys in the order
// listed; keys without "=" take their value one character after the key.
//   "TakeDamage"        "character=", "hitter=", "damage=",
//                       "PlayersInTriggerArea=", "PlayersInRange=",
//                       "opponent", "set="; the first that applies of: every
//                       character of the set, the players in the trigger
//                       area, the players whose squared distance is below the
//                       range value, the victim (the own character).
//   "ZapOpponent"       "target=", "duration=" (1.5 s; whole seconds).
//   "StunOpponent"      "stun_time" (5 s), "stun_player", "nearest", "me".
//   "ThrowDetonator"    "opponent=last_attacker", "opponent=opponent",
//                       "opponent=", "blowup=", "explode_on_impact",
//                       "targettable=FALSE".
//   "SetForceBack"      "character=", "locator=", "tgtLoc=", "radius=",
//                       "sight_only", "FALSE" (takes every zone down),
//                       "type=CHOKE" 1, "type=MEKKIN" 2, "type=ComboOpponent"
//                       3, "type=Prefect" 5, "type=Troll" 6, "type=Absolute" 7.
//   "SetLastAttacker"   "victim=", "attacker=opponent", "attacker=", "NULL".
//   "AlertCreatures"    "character=".
//   "StartSpecialMove"  "opponent=myopponent", "opponent", "button=ACTION",
//                       "button=SPECIAL", "AIFORCEOVERRIDE", "DontAlterFacing".
//   "SpecialMoveReleaseVictim" "character=", "releaseBoth".
//   "SetAO_MaxAttackers" "max" (0 to 4), "SetAO_AttackersPerRow" "num",
//   "SetAO_RowDist" and "SetAO_InitRowDist" "Dist" (none below 0).
//   "SetGenericGoon"    "type=", "no_gun".
//   "ResetContextAIAnimation" ends a scripted animation state.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

#define HIT_ACTION(name)                                                              \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
HIT_ACTION(TakeDamage);
HIT_ACTION(ZapOpponent);
HIT_ACTION(StunOpponent);
HIT_ACTION(ThrowDetonator);
HIT_ACTION(SetForceBack);
HIT_ACTION(SetLastAttacker);
HIT_ACTION(AlertCreatures);
HIT_ACTION(StartSpecialMove);
HIT_ACTION(SpecialMoveReleaseVictim);
HIT_ACTION(SetAO_MaxAttackers);
HIT_ACTION(SetAO_AttackersPerRow);
HIT_ACTION(SetAO_RowDist);
HIT_ACTION(SetAO_InitRowDist);
HIT_ACTION(SetGenericGoon);
HIT_ACTION(ResetContextAIAnimation);
#undef HIT_ACTION

// The zap animation, the zapped animation of a model without it, and the
// three detonator throws (weapon in, weapon drawn, thrown-weapon mode).
constexpr int32_t kHitZapAnim = 316;
constexpr int32_t kHitZappedAnim = 5;
constexpr int32_t kHitThrowIn = 105, kHitThrowOut = 114, kHitThrowMode = 115;

struct HitActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr HitActionRow kHitActionRows[] = {
    {"TakeDamage", AIAction_TakeDamage},
    {"ZapOpponent", AIAction_ZapOpponent},
    {"StunOpponent", AIAction_StunOpponent},
    {"ThrowDetonator", AIAction_ThrowDetonator},
    {"SetForceBack", AIAction_SetForceBack},
    {"SetLastAttacker", AIAction_SetLastAttacker},
    {"AlertCreatures", AIAction_AlertCreatures},
    {"StartSpecialMove", AIAction_StartSpecialMove},
    {"SpecialMoveReleaseVictim", AIAction_SpecialMoveReleaseVictim},
    {"SetAO_MaxAttackers", AIAction_SetAO_MaxAttackers},
    {"SetAO_AttackersPerRow", AIAction_SetAO_AttackersPerRow},
    {"SetAO_RowDist", AIAction_SetAO_RowDist},
    {"SetAO_InitRowDist", AIAction_SetAO_InitRowDist},
    {"SetGenericGoon", AIAction_SetGenericGoon},
    {"ResetContextAIAnimation", AIAction_ResetContextAIAnimation},
};

// The index of the row of that action name (exact spelling), -1 for none.
constexpr int32_t HitActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kHitActionRows / sizeof kHitActionRows[0]); ++i)
        if (AIActionArgs_SameName(kHitActionRows[i].name, name))
            return i;
    return -1;
}
