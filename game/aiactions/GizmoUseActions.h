// The script actions that make the script's character work a gizmo the way
// a player would: it walks there, faces it, presses the button and asks the
// gizmo's kind for the use (the character's AI action request). Each runs
// over several updates and answers 0 while it works.
//
//   "HelpWithTriggers"  the slot of the AI trigger set the helping character
//                      (the script's, or the one controlling it) was given:
//                      a switch is pulled, a techno worked, a grapple
//                      climbed. Never finishes.
//   "UseTriggerSet"    "set=" 1 to 32: the character joins that set (the set
//                      marked as worked by a script), then helps as above.
//                      Never finishes.
//   "PullLever"        "lever=", "instant", "radius=" (0.1): walks to the
//                      switch and pulls it; finishes once it pulls (or at
//                      once: no switch, a switch already down, "instant",
//                      which sets the switch moving itself).
//   "UseTechno"        "name=": walks to the station's handle and works it;
//                      finishes once it is used up (its done output on),
//                      hidden or switched off, or without a station.
//   "UseLedge"         "FALSE" (lets go of a ledge request), "name=current",
//                      "name=", "locator=", "jump_time=" (1.25),
//                      "height_factor=" (0.25), "snapto": walks to the
//                      jump-off point, big-jumps to the ledge and hangs on
//                      it ("snapto": at once). Never finishes otherwise.
//   "AttachToDynamicGrapple"  gait words, "ignore_radius", "nearest",
//                      "grapple=", "up", "down": follows the character that
//                      carries the nearest grapple and grabs it within 1 m;
//                      finishes when that grapple has no carrier or is in
//                      use, or on a grapple already without a direction.
//   "UseFreezeGun"     "spray", "time=" (4 s), "roty": aims the held gadget
//                      at the opponent, or with "spray" sweeps it twice from
//                      side to side (0x2AAA each way) about the heading;
//                      finishes when the time is up.
//
// A character that may not do the job itself asks, while CycleAllowedFlag
// (game/flow/GameFlags.h) is set, every half second to be cycled (the cycle
// button pressed once).
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

#define GIZMO_USE_ACTION(name)                                                        \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
GIZMO_USE_ACTION(HelpWithTriggers);
GIZMO_USE_ACTION(UseTriggerSet);
GIZMO_USE_ACTION(PullLever);
GIZMO_USE_ACTION(UseFreezeGun);
GIZMO_USE_ACTION(UseTechno);
GIZMO_USE_ACTION(UseLedge);
GIZMO_USE_ACTION(AttachToDynamicGrapple);
#undef GIZMO_USE_ACTION

// The buttons the actions press (control input bits).
constexpr uint32_t kGizmoUseCycleButtons = 0x0A;
constexpr uint32_t kGizmoUseMagicInput = 0x4;
// The half-second period of the cycle request.
constexpr float kGizmoUseCyclePeriod = 0.5f;
// The behaviour word B bit that lets a character pull levers ("CanPullLevers").
constexpr uint32_t kGizmoUseCanPullLevers = 1u << 29;
// The AI action request kinds.
constexpr uint8_t kGizmoUseGrappleRequest = 1;
constexpr uint8_t kGizmoUseTechnoRequest = 2;
constexpr uint8_t kGizmoUseGadgetRequest = 9;
constexpr uint8_t kGizmoUseLedgeRequest = 6;
constexpr float kGizmoUseLedgeRequestTime = 1.0f;
// "UseLedge": the default jump time and height factor, the squared XZ
// distance from the jump-off point within which it jumps, and the shortest
// flight (seconds).
constexpr float kUseLedgeJumpTime = 1.25f;
constexpr float kUseLedgeHeightFactor = 0.25f;
constexpr float kUseLedgeJumpReachSq = 0.1f;
constexpr float kUseLedgeShortestJump = 0.5f;
// "UseFreezeGun": the default time, sweeps and sweep amplitude.
constexpr float kFreezeGunTime = 4.0f;
constexpr int32_t kFreezeGunSweeps = 2;
constexpr int32_t kFreezeGunAmplitude = 0x2AAA;

struct GizmoUseActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr GizmoUseActionRow kGizmoUseActionRows[] = {
    {"HelpWithTriggers", AIAction_HelpWithTriggers},
    {"UseTriggerSet", AIAction_UseTriggerSet},
    {"UseFreezeGun", AIAction_UseFreezeGun},
    {"UseTechno", AIAction_UseTechno},
    {"UseLedge", AIAction_UseLedge},
    {"AttachToDynamicGrapple", AIAction_AttachToDynamicGrapple},
};

constexpr int32_t GizmoUseActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kGizmoUseActionRows / sizeof kGizmoUseActionRows[0]);
         ++i)
        if (AIActionArgs_SameName(kGizmoUseActionRows[i].name, name))
            return i;
    return -1;
}
