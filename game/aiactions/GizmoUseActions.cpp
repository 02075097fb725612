/*
 * Drives a script's character through the use of switches, magic objects, technos, grapples,
 * ledges and a held gadget, one update at a time. On the first call an action reads its words and
 * keeps the gizmo, goal and route in the script instance's scratch fields; later updates work from
 * those fields, so two actions must not share one instance at once. An update then sets a move
 * target, tests the distance and, close enough, sets the face point, button bits or AI action
 * request that other systems act on. UseTriggerSet picks a set and hands over to HelpWithTriggers,
 * which reads the slot afresh on each update.
 */
#include "game/aiactions/GizmoUseActions.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AITriggerSets.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GroundHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizSwitch.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/gizmomanager.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kGizmoUseArrivedSq = 0.01f;  // closer than 0.1 (squared XZ)
// Serves twice: as the move range towards a slot's standing point, and as the height difference
// below which a helper on a grapple gets no new direction.
constexpr float kGizmoUseTriggerRange = 0.05f;
constexpr float kGizmoUseLeverRadius = 0.1f;
// HelpWithTriggers works a techno slot only with a model that has this animation.
// AIAction_UseTechno does not test for it.
constexpr int32_t kGizmoUseTechnoAnim = 95;
constexpr uint8_t kGizmoUsePullParam = 2;
constexpr uint8_t kGizmoUseTechnoParam = 1;
constexpr uint8_t kGizmoUseGrappleParam = 50;
constexpr uint8_t kGizmoUseGadgetParam = 2;
constexpr int32_t kGizmoUseMoveMode = 1;
// Radians to 16-bit heading units, 65536 / (2 * pi). A quarter turn of 1.5708 gives 16384.
constexpr float kGizmoUseAngleScale = 10430.378f;
constexpr uint8_t kGizmoUseHelpingMode = 5;
constexpr uint8_t kGizmoUseIgnoreRadius = 0x2;
constexpr float kGizmoUseFollowRange = 0.1f;
// Squared XZ distance to the grapple itself, not to the character that carries it.
constexpr float kGizmoUseGrabReachSq = 1.0f;

// Scratch of the actions: work[0..3] the goal point, work[4..5] the route
// record, work[6..7] the face point; actionTimer the cycle countdown (or the
// freeze gun's elapsed time); scratchLocator the gizmo; scratchFloat the
// radius or duration; scratchCounters[0] a flag byte; scratchWord a heading.
float* GizmoUse_goal(AIScriptInst* instance) {
    return reinterpret_cast<float*>(&instance->work[0]);
}
const void* GizmoUse_route(const AIScriptInst* instance) {
    const void* route = nullptr;
    // The pointer is copied byte by byte because the scratch words are not declared as a pointer;
    // reading them through a cast would break the aliasing rules.
    std::memcpy(&route, &instance->work[4], sizeof route);
    return route;
}
void GizmoUse_setRoute(AIScriptInst* instance, const void* route) {
    std::memcpy(&instance->work[4], &route, sizeof route);
}
QoVec GizmoUse_goalPoint(AIScriptInst* instance) {
    const float* g = GizmoUse_goal(instance);
    return {g[0], g[1], g[2]};
}
void GizmoUse_setGoal(AIScriptInst* instance, const QoVec& p) {
    float* g = GizmoUse_goal(instance);
    g[0] = p.x, g[1] = p.y, g[2] = p.z, g[3] = 1.0f;
}

// The point lowered (or raised) to the ground below it, when there is
// ground within the probe range.
QoVec GizmoUse_snapToGround(GameObject* c, QoVec p) {
    const float ground = ProbeGroundHeight(c, &p, Game_GroundProbeRange, -1);
    if (ground != kNoGroundHeight)
        p.y = ground;
    return p;
}

// The goal and route record from the AI system's route, from the point.
void GizmoUse_routeFrom(AISys* sys, AIScriptInst* instance, const QoVec& from) {
    // The target starts as the point itself, so without a system or its path mode the goal is that
    // point and the route is null. Both are stored each time, which clears a route left by earlier
    // use of the scratch.
    QoVec target = from;
    const void* route = nullptr;
    if (sys && sys->pathMode)
        AISys_RouteTargetFrom(sys, &from, &route, &target, nullptr);
    GizmoUse_setGoal(instance, target);
    GizmoUse_setRoute(instance, route);
}

void GizmoUse_moveTo(AICreature* creature, const QoVec& point, const void* route, float range) {
    const VuVec p(point);
    AICreature_SetMoveTarget(creature, &p, 0.0f, route, kGizmoUseMoveMode, range);
}

void GizmoUse_press(GameObject* c, uint32_t buttons, bool held = false) {
    if (!c || !c->input)
        return;
    // The bits are added, so other buttons pressed in the same update stay. The held bits change
    // only on request, for uses that need the button kept down.
    c->input->pressed |= buttons;
    if (held)
        c->input->held |= buttons;
}

void GizmoUse_face(AICreature* creature, AIScriptInst* instance, const QoVec& at) {
    float* face = reinterpret_cast<float*>(&instance->work[6]);
    face[0] = at.x, face[1] = at.y, face[2] = at.z, face[3] = 1.0f;
    // The creature keeps a pointer into the instance's scratch, not a copy. The instance must stay
    // alive, and those words untouched, for as long as faceTarget is in use.
    creature->faceTarget = face;
}

// While cycling is allowed: every half second the cycle button, once.
void GizmoUse_cycleFallback(GameObject* c, AIScriptInst* instance, float dt) {
    if (!CycleAllowedFlag)
        return;
    // The timer runs only while cycling is allowed and stands still otherwise. From 0.5 with
    // updates of 0.2 it goes to 0.3, 0.1 and -0.1, so the third update presses. It is then set
    // back to the full period without the overshoot, so the real gap is slightly longer than half
    // a second.
    instance->actionTimer -= dt;
    if (instance->actionTimer < 0.0f) {
        instance->actionTimer = kGizmoUseCyclePeriod;
        GizmoUse_press(c, kGizmoUseCycleButtons);
    }
}

// With xz set the height difference is left out. The result is squared, so callers compare it with
// a squared range and need no root.
float GizmoUse_distSq(const VuVec& a, const QoVec& b, bool xz) {
    const float dx = a.x - b.x, dy = xz ? 0.0f : a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The position in the GameObjects array, which is also the key into the trigger sets'
// per-character data. Null or a pointer outside the array gives -1, which callers must test before
// indexing.
int32_t GizmoUse_charIndex(const GameObject* c) {
    if (!c || !GameObjects || c < GameObjects || c >= GameObjects + NumGameObjects)
        return -1;
    return int32_t(c - GameObjects);
}

// The helper of a trigger slot: the script's character, or the character
// that controls it.
GameObject* GizmoUse_helper(GameObject* c) {
    // Having a rider is not enough: the rider's mindOther must point back at this character,
    // otherwise the character helps by itself.
    if (c && c->rider && c->rider->mindOther == c)
        return c->rider;
    return c;
}

bool GizmoUse_inGrappleState(const GameObject* c) {
    const int32_t s = c->ctx.contextId;
    // A negative context means none. Without the first test it could equal a context id that is
    // itself negative and pass for a grapple state.
    return s >= 0 && (s == CharContextId_Grapple || s == CharContextId_GrappleBoomerang ||
                      s == CharContextId_GrappleCatch);
}

// A grapple slot: climbs the grapple with a player who hangs on one of the
// set's grapples; else walks there and jumps on.
void GizmoUse_helpGrapple(AICreature* creature, AIScriptInst* instance, GameObject* helper,
                          AITriggerSet& set, AITriggerSlot& slot, bool arrived) {
    GameObject* own = AIActionArgs_Own(creature);
    uint8_t& onIt = instance->scratchCounters[0];
    // Set once the jump has been pressed, and kept in scratch between updates. It makes the
    // following updates wait for the result of that jump instead of pressing again each time.
    if (onIt) {
        // No context yet after the jump: the request is renewed and the move target becomes the
        // grapple itself, or the standing point when the gizmo gives no position. This comes after
        // the caller's own move target, which would otherwise lead back to the standing point.
        if (helper->ctx.contextId < 0) {
            Char_SetAIAction(helper, nullptr, kGizmoUseGrappleRequest, kGizmoUseGrappleParam, 0.0f);
            const QoVec* at = Gizmo_GetPosition(slot.gizmo);
            const VuVec p(at ? *at : slot.stand);
            AICreature_SetMoveTarget(creature, &p, 0.0f, slot.route, 7, creature->goalRange);
        } else if (GizmoUse_inGrappleState(helper) || helper->ctx.ctxObject != slot.gizmo) {
            // The helper ended up on something else. Clearing the flag lets the code below try
            // again in this same update if the helper is still at the standing point. Hanging on
            // the right grapple does not get here, as the caller handles that first.
            onIt = 0;
        }
        if (onIt)
            return;
    }
    (void)own;
    (void)set;
    if (arrived) {
        onIt = 1;
        Char_SetAIAction(helper, nullptr, kGizmoUseGrappleRequest, kGizmoUseGrappleParam, 0.0f);
        GizmoUse_press(helper, kPadInputJump);
    }
}

}  // namespace

int32_t AIAction_UseTriggerSet(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !instance || !CurrentPlayerChar[0])
        return 0;
    AITriggerSetSys* sets = AITriggerSets_Current();
    if (firstCall) {
        // Zero stands for no set, so a missing or out-of-range "set=" makes the action do nothing
        // on each update. The number counts from 1 while the array counts from 0: "set=3" is kept
        // as 3 and selects sets[2].
        instance->scratchIndex = 0;
        if (const char* v = AIActionArgs_Find(words, count, "set=")) {
            const float n = AIActionArgs_Number(instance, creature, v);
            if (n >= 1.0f && n <= float(kAITriggerSets))
                instance->scratchIndex = uint16_t(n);
        }
    }
    const int32_t index = GizmoUse_charIndex(c);
    if (!sets || instance->scratchIndex == 0 || index < 0 || index >= kAITriggerChars)
        return 0;
    const int32_t set = instance->scratchIndex - 1;
    // Written again on each update, so the character's choice and the scripted mark hold for as
    // long as the action runs.
    sets->charSet[index] = int8_t(set);
    sets->sets[set].flags |= kAITriggerSetScripted;
    // The help below runs with this action's scratch; the chosen set stays.
    AIAction_HelpWithTriggers(sys, instance, creature, words, count, firstCall, dt);
    return 0;
}

int32_t AIAction_HelpWithTriggers(AISys*, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !instance)
        return 0;
    // Gait words are read once and change the creature's own moveMode. The hook may be unset, and
    // then the words have no effect.
    if (firstCall)
        for (int32_t i = 0; words && i < count; ++i)
            if (AIHost_MoveModeWord && words[i])
                AIHost_MoveModeWord(words[i], &creature->moveMode);
    AITriggerSetSys* sets = AITriggerSets_Current();
    GameObject* helper = GizmoUse_helper(c);
    const int32_t index = GizmoUse_charIndex(helper);
    AITriggerSlot* slot = AITriggerSets_SlotOf(sets, index);
    // The slot is looked up on each update, so the helper follows a change of slot without a
    // restart. With no slot or no gizmo in it, the action idles and sets no new target.
    if (!slot || !slot->gizmo)
        return 0;
    AITriggerSet& set = sets->sets[sets->charSet[index]];
    // The test for a non-negative kind id, repeated in the branches below, keeps a slot with a
    // negative kind from matching a kind whose id is negative.
    const bool grapple = GizKind_Grapple >= 0 && slot->kind == GizKind_Grapple;
    // Already hanging on the slot's own grapple: this branch returns before any move target is
    // set. Both velocities are cleared on each update, and the helper is steered through
    // aiGrappleDirection alone.
    if (grapple && GizmoUse_inGrappleState(helper) && helper->ctx.ctxObject == slot->gizmo) {
        helper->aiGrappleMode = kGizmoUseHelpingMode;
        Char_SetAIAction(helper, nullptr, kGizmoUseGrappleRequest, kGizmoUseGrappleParam, 0.0f);
        helper->wantedVel = QoVec{};
        helper->vel = QoVec{};
        for (int32_t p = 0; p < kPlayerSlots; ++p) {
            // A player on a grapple of the set ("Grapple" or "GrappleBoomerang").
            const GameObject* player = PlayerCharacters[p];
            // Only these two contexts count here; a player in the GrappleCatch context, which
            // GizmoUse_inGrappleState accepts, does not.
            if (!player || player->ctx.contextId < 0 ||
                (player->ctx.contextId != CharContextId_Grapple &&
                 player->ctx.contextId != CharContextId_GrappleBoomerang))
                continue;
            // The player may hang on any grapple of the set, not just the helper's own. The first
            // match settles the direction and ends the search.
            for (int32_t k = 0; k < set.count; ++k)
                if (set.slots[k].gizmo && player->ctx.ctxObject == set.slots[k].gizmo) {
                    const GameObject* first = CurrentPlayerChar[0];
                    // The height is compared with the first current player. At 2.0 against a
                    // helper at 1.5 the difference is 0.5 and the direction becomes 1; within 0.05
                    // either way the previous direction stays, which keeps the helper from
                    // jittering around the same height. Without a first player the difference is
                    // 0.
                    const float dy = first ? first->pos.y - helper->pos.y : 0.0f;
                    if (dy > kGizmoUseTriggerRange)
                        helper->aiGrappleDirection = 1;
                    else if (dy < -kGizmoUseTriggerRange)
                        helper->aiGrappleDirection = 2;
                    return 0;
                }
        }
        return 0;
    }
    if (grapple) {
        // The grapple request is made during the approach too, not just on arrival. Only this kind
        // passes on the slot's route; the others walk without one.
        Char_SetAIAction(helper, nullptr, kGizmoUseGrappleRequest, kGizmoUseGrappleParam, 0.0f);
        GizmoUse_moveTo(creature, slot->stand, slot->route, 0.0f);
    } else {
        GizmoUse_moveTo(creature, slot->stand, nullptr, kGizmoUseTriggerRange);
    }
    // Height is ignored, so a standing point slightly above or below the ground still counts. The
    // move range of 0.05 lies within this 0.1 limit, so stopping at that range is close enough to
    // act.
    const bool arrived =
        GizmoUse_distSq(creature->position, slot->stand, true) < kGizmoUseArrivedSq;
    const QoVec* at = Gizmo_GetPosition(slot->gizmo);
    if (GizKind_Switch >= 0 && slot->kind == GizKind_Switch) {
        const GizSwitch* s = GizSwitch_From(static_cast<GizmoBase*>(slot->gizmo));
        // The pull needs both a switch that names an animation and a model that has it. Failing
        // either, the helper asks to be cycled, even while still on its way.
        if (s && s->pullAnim >= 0 && helper->model &&
            CharModel_HasAnim(helper->model, s->pullAnim)) {
            if (arrived) {
                GizmoUse_face(creature, instance, s->position);
                GizmoUse_press(helper, kPadInputCarry);
                Char_SetAIAction(helper, nullptr, kGizSwitchAIPull, kGizmoUsePullParam, 0.0f);
            }
        } else {
            GizmoUse_cycleFallback(helper, instance, dt);
        }
    } else if (GizKind_Magic >= 0 && slot->kind == GizKind_Magic) {
        if (arrived && at) {
            GizmoUse_face(creature, instance, *at);
            // Magic uses its own request bits and a target gizmo instead of a pad button. This
            // kind and the grapple have no cycling fallback.
            helper->magicRequest |= kGizmoUseMagicInput;
            helper->magicAim = slot->gizmo;
        }
    } else if (grapple) {
        GizmoUse_helpGrapple(creature, instance, helper, set, *slot, arrived);
    } else if (GizKind_Techno >= 0 && slot->kind == GizKind_Techno) {
        if (helper->model && CharModel_HasAnim(helper->model, kGizmoUseTechnoAnim)) {
            if (arrived && at) {
                GizmoUse_face(creature, instance, *at);
                Char_SetAIAction(helper, nullptr, kGizmoUseTechnoRequest, kGizmoUseTechnoParam,
                                 0.0f);
            }
        } else {
            GizmoUse_cycleFallback(helper, instance, dt);
        }
    }
    return 0;
}

// The first call resolves the switch and its goal; later calls rely on scratch alone. "instant" is
// handled before the character is tested, so that path needs no character, while the walking path
// without one keeps waiting.
int32_t AIAction_PullLever(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float dt) {
    if (!instance)
        return 1;
    GameObject* c = AIActionArgs_Own(creature);
    uint8_t& instant = instance->scratchCounters[0];
    if (firstCall) {
        instance->scratchFloat = kGizmoUseLeverRadius;
        instance->scratchLocator = nullptr;
        instant = 0;
        GizmoSet* gizmos = WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr;
        static const char* const kKeys[] = {"lever=", "instant", "radius="};
        for (int32_t i = 0; words && i < count; ++i) {
            const char* v = nullptr;
            switch (AIActionArgs_Key(words[i], kKeys, 3, &v)) {
                case 0: {
                    GizSwitch* s =
                        gizmos && GizKind_Switch >= 0
                            ? GizSwitch_From(Gizmos_FindObjectByName(gizmos, GizKind_Switch, v))
                            : nullptr;
                    if (!s)
                        break;
                    instance->scratchLocator = s;
                    // Returns in the middle of the word loop, so a switch already pulled ends the
                    // action whatever words follow.
                    if (s->switchFlags & kGizSwitchPulled)
                        return 1;
                    // The goal is the switch's marker point put on the ground, not the switch's
                    // position, which is used only for facing.
                    GizmoUse_routeFrom(sys, instance, GizmoUse_snapToGround(c, s->markerPoint));
                    break;
                }
                case 1:
                    if (AIActionArgs_Is(words[i], "instant"))
                        instant = 1;
                    break;
                case 2:
                    instance->scratchFloat = AIActionArgs_Number(instance, creature, v);
                    break;
                default:
                    break;
            }
        }
    }
    auto* s = static_cast<GizSwitch*>(instance->scratchLocator);
    if (!s)
        return 1;
    if (instant) {
        s->SetState(kGizSwitchMoving);
        return 1;
    }
    if (!c)
        return 0;
    const QoVec goal = GizmoUse_goalPoint(instance);
    GizmoUse_moveTo(creature, goal, GizmoUse_route(instance), 0.0f);
    if (c->statusFlags & kGizmoUseCanPullLevers) {
        const float r = instance->scratchFloat;
        // Unlike the trigger slots this distance includes height: with the default radius of 0.1
        // the squared limit is 0.01, and a goal 0.2 above the character is out of reach. While the
        // switch is in use the character stays on its goal and presses nothing.
        if (GizmoUse_distSq(creature->position, goal, false) < r * r &&
            !(s->switchFlags & kGizSwitchInUse)) {
            GizmoUse_face(creature, instance, s->position);
            GizmoUse_press(c, kPadInputCarry);
            Char_SetAIAction(c, nullptr, kGizSwitchAIPull, kGizmoUsePullParam, 0.0f);
        }
    } else {
        GizmoUse_cycleFallback(c, instance, dt);
    }
    // Being in the switch context is not enough: it must be for this very switch, or working
    // another one would end the action.
    return c->ctx.contextId >= 0 && c->ctx.contextId == CharContextId_GizSwitch &&
                   c->ctx.ctxObject == s
               ? 1
               : 0;
}

int32_t AIAction_UseFreezeGun(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !instance)
        return 1;
    uint8_t& spray = instance->scratchCounters[0];
    if (firstCall) {
        instance->scratchFloat = kFreezeGunTime;
        instance->scratchIndex = uint16_t(kFreezeGunSweeps);
        // The centre of the sweep is taken once. Reading the heading again on each update would
        // add the sweep's own turning to it and make the aim drift.
        instance->scratchWord = c->heading;
        instance->actionTimer = 0.0f;
        spray = 0;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w)
                continue;
            if (AIActionArgs_Is(w, "spray"))
                spray = 1;
            else if (const char* v = QoStrIStr(w, "time="))
                instance->scratchFloat = AIActionArgs_Number(instance, creature, v + 5);
            else if (const char* at = QoStrIStr(w, "roty")) {
                const float degrees =
                    AIActionArgs_Number(instance, creature, AIActionArgs_After(at, 5));
                // Goes through a signed integer so that negative angles wrap: 90 degrees gives
                // 16384, and -90 gives -16384, which becomes 49152.
                instance->scratchWord = uint16_t(int32_t(degrees * 65536.0f / 360.0f));
            }
        }
    }
    // The time advances before it is tested and whether or not the gadget is used, so a "time=" of
    // 0 ends the action on the first call without a press.
    instance->actionTimer += GameFrameTime;
    const float duration = instance->scratchFloat;
    if (instance->actionTimer >= duration)
        return 1;
    // A locked heading stops only the turning; the gadget request and the button still go out.
    const bool fixed = (c->modeFlags & kModeFlagHeadingLocked) != 0;
    if (spray) {
        if (!fixed && duration > 0.0f) {
            // One full sine wave per sweep over the whole duration. With 2 sweeps in 4 seconds,
            // 0.5 s gives 16384, a quarter wave and the full swing of about 60 degrees; 1 s gives
            // 32768, back at the centre.
            const int32_t angle = int32_t(instance->actionTimer * 65536.0f *
                                          float(instance->scratchIndex) / duration);
            c->targetHeading = uint16_t(int32_t(instance->scratchWord) +
                                        int32_t(QoSinAng(angle) * float(kFreezeGunAmplitude)));
        }
    } else {
        const AICreature* o = creature->opponent;
        // Without an opponent nothing is pressed, but the time above keeps running, so the action
        // still finishes.
        if (!o || !o->body)
            return 0;
        if (!fixed)
            c->targetHeading = uint16_t(
                int32_t(QoATan2(o->body->position.x - c->pos.x, o->body->position.z - c->pos.z) *
                        kGizmoUseAngleScale));
    }
    Char_SetAIAction(c, nullptr, kGizmoUseGadgetRequest, kGizmoUseGadgetParam, 0.0f);
    GizmoUse_press(c, kPadInputCarry, true);
    return 0;
}

namespace {

// Whether the character can work the station now: the station has its
// handle and nobody else works it.
bool GizmoUse_canUseTechno(const GameObject* c, const GizmoTechno* t) {
    // A station in use by this same character still counts as usable. Otherwise starting the work
    // would send the character into the cycling fallback on the next update.
    return (t->runFlags & kTechnoStationHandle) &&
           (!(t->runFlags & kTechnoStationInUse) || t->operatorChar == c);
}

// The ledge segment nearest the point, and the character hung on it with a
// ledge request.
void GizmoUse_hangOn(GameObject* c, GizmoLedge* ledge, const QoVec& near) {
    QoVec point = near;
    uint16_t angle = 0;
    int32_t endB = 0, endA = 0;
    // The point goes in by address and the grab uses it as the lookup leaves it, along with the
    // angle found. If no segment is found the character is left as it was, and the caller is not
    // told.
    GizmoLedge* segment = GizmoLedge_FindNearest(c, WorldInfo_Current, &point, nullptr, nullptr,
                                                 &angle, &endB, &endA, ledge);
    if (!segment)
        return;
    Ledge_Grab(c, segment, &point, angle);
    c->aiLedge = segment;
    Char_SetAIAction(c, nullptr, kGizmoUseLedgeRequest, 0, kGizmoUseLedgeRequestTime);
}

}  // namespace

int32_t AIAction_UseTechno(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float dt) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !instance)
        return 1;
    if (firstCall) {
        instance->scratchLocator = nullptr;
        GizmoSet* gizmos = WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr;
        const char* name = AIActionArgs_Find(words, count, "name=");
        if (name && gizmos && GizKind_Techno >= 0)
            if (GizmoTechno* t =
                    GizmoTechno_From(Gizmos_FindObjectByName(gizmos, GizKind_Techno, name))) {
                instance->scratchLocator = t;
                // The goal and route are worked out once, from where the handle stands on the
                // first call.
                GizmoUse_routeFrom(sys, instance, GizmoUse_snapToGround(c, t->handlePoint));
            }
    }
    auto* t = static_cast<GizmoTechno*>(instance->scratchLocator);
    // Used up: a script marked it complete, or its done output is on.
    if (!t || !t->Shown() || !t->Active() || (t->scriptFlags & kTechnoComplete) ||
        t->GetOutput(0, 0))
        return 1;
    const QoVec goal = GizmoUse_goalPoint(instance);
    // The move target is set before the usability test, so the character also walks to a station
    // that it cannot work at the moment.
    GizmoUse_moveTo(creature, goal, GizmoUse_route(instance), 0.0f);
    if (GizmoUse_canUseTechno(c, t)) {
        if (GizmoUse_distSq(creature->position, goal, false) < kGizmoUseArrivedSq) {
            GizmoUse_face(creature, instance, t->position);
            Char_SetAIAction(c, nullptr, kGizmoUseTechnoRequest, kGizmoUseTechnoParam, 0.0f);
        }
    } else {
        GizmoUse_cycleFallback(c, instance, dt);
    }
    return 0;
}

int32_t AIAction_UseLedge(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float dt) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !instance)
        return 1;
    // These names are views into scratch: the flag tells walking from flying, scratchFloat holds
    // the jump time, and faceOffset is borrowed for the height factor. Nothing else may write them
    // while the action runs.
    uint8_t& jumping = instance->scratchCounters[0];
    float* jumpTime = &instance->scratchFloat;
    float* heightFactor = &instance->faceOffset;
    if (firstCall) {
        *jumpTime = kUseLedgeJumpTime;
        *heightFactor = kUseLedgeHeightFactor;
        jumping = 0;
        instance->scratchLocator = nullptr;
        GizmoSet* gizmos = WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr;
        const AILOCATOR* locator = nullptr;
        bool snap = false;
        static const char* const kKeys[] = {"name=current",
                                            "name=", "locator=", "jump_time=", "height_factor="};
        for (int32_t i = 0; words && i < count; ++i) {
            if (AIActionArgs_Is(words[i], "FALSE")) {
                // Drops the request only if it is a ledge request, so a request of another kind is
                // left alone.
                if (c->aiActionKind == kGizmoUseLedgeRequest)
                    Char_SetAIAction(c, nullptr, 0, 0, 0.0f);
                return 1;
            }
            if (AIActionArgs_Is(words[i], "snapto")) {
                snap = true;
                continue;
            }
            const char* v = nullptr;
            switch (AIActionArgs_Key(words[i], kKeys, 5, &v)) {
                case 0:
                    // Takes the ledge the character is hanging on now. If it hangs on none, no
                    // ledge is chosen here.
                    if (CharContextId_Ledge >= 0 && c->ctx.contextId == CharContextId_Ledge)
                        instance->scratchLocator = c->ctx.ctxObject;
                    break;
                case 1:
                    if (gizmos && GizKind_Ledge >= 0)
                        if (GizmoBase* g = Gizmos_FindObjectByName(gizmos, GizKind_Ledge, v))
                            instance->scratchLocator = GizmoLedge_From(g);
                    break;
                case 2:
                    locator = AISys_GetLocatorPos(sys, v);
                    break;
                case 3:
                    *jumpTime = AIActionArgs_Number(instance, creature, v);
                    break;
                case 4:
                    *heightFactor = AIActionArgs_Number(instance, creature, v);
                    break;
                default:
                    break;
            }
        }
        auto* ledge = static_cast<GizmoLedge*>(instance->scratchLocator);
        // Acted on after the loop, so "snapto" may stand before or after the ledge's name. It
        // finishes whether or not a segment was found to hang on.
        if (ledge && snap) {
            GizmoUse_hangOn(c, ledge, ledge->position);
            return 1;
        }
        if (ledge) {
            if (locator) {
                // A locator is used exactly as placed, neither snapped to the ground nor routed.
                GizmoUse_setGoal(instance, locator->position);
                GizmoUse_setRoute(instance, nullptr);
            } else {
                QoVec at = ledge->position;
                const QoVec ground = GizmoUse_snapToGround(c, at);
                // The goal is only ever lowered. A ledge at height 3 over ground at 0.5 gives a
                // goal at 0.5 with the ledge's own X and Z, while ground found above the ledge is
                // ignored.
                if (ground.y < at.y)
                    at.y = ground.y;
                GizmoUse_routeFrom(sys, instance, at);
            }
        }
    }
    auto* ledge = static_cast<GizmoLedge*>(instance->scratchLocator);
    if (!ledge)
        return 0;
    if (!jumping) {
        // Already on the ledge: the request is timed, so it is renewed on each update to keep the
        // character hanging.
        if (CharContextId_Ledge >= 0 && c->ctx.contextId == CharContextId_Ledge &&
            c->ctx.ctxObject == ledge) {
            Char_SetAIAction(c, nullptr, kGizmoUseLedgeRequest, 0, kGizmoUseLedgeRequestTime);
            return 0;
        }
        const QoVec goal = GizmoUse_goalPoint(instance);
        GizmoUse_moveTo(creature, goal, GizmoUse_route(instance), 0.0f);
        // The limit is squared, so the jump starts within about 0.32 of the goal, with height
        // ignored.
        if (GizmoUse_distSq(creature->position, goal, true) < kUseLedgeJumpReachSq) {
            // It hangs with its top at the ledge: lowered by its body height.
            const float hangHeight = c->boxMax.y - c->boxMin.y;
            // For a ledge at height 3 and a body 1.8 tall the jump aims at 1.2.
            const QoVec target = {ledge->position.x, ledge->position.y - hangHeight,
                                  ledge->position.z};
            Char_BigJumpTo(c, &target, 0, *heightFactor, 1.0f, 0, 0);
            // The jump counts only if the character is now in the big jump context. Otherwise the
            // flag stays clear and the next update walks and tries again.
            if (CharContextId_BigJump >= 0 && c->ctx.contextId == CharContextId_BigJump) {
                jumping = 1;
                if (!(c->modeFlags & kModeFlagHeadingLocked)) {
                    // Half a turn from the ledge's angle, wrapping at 16 bits: 0xC000 becomes
                    // 0x4000. The current and previous headings are set as well, so the character
                    // faces that way at once.
                    c->targetHeading = uint16_t(ledge->angleY + 0x8000);
                    c->heading = c->prevHeading = c->targetHeading;
                }
                const float run = leap::D(c).runSpeed;
                if (*jumpTime > 0.0f && run > 0.0f) {
                    const float dx = target.x - goal.x, dy = target.y - goal.y,
                                dz = target.z - goal.z;
                    // The jump time divides, so a larger value shortens the flight. A distance of
                    // 5 at run speed 2 with 1.25 takes 5 / 2.5 = 2 seconds; a distance of 1 would
                    // give 0.4 and is raised to 0.5. If the run speed or the jump time is not
                    // positive, the duration set by the jump itself stays.
                    const float flight = std::sqrt(dx * dx + dy * dy + dz * dz) / (run * *jumpTime);
                    c->ctx.ctxDuration = std::fmax(flight, kUseLedgeShortestJump);
                }
            }
        }
        return 0;
    }
    // Waits only during stage 1 of the big jump. Any other stage or context, including an
    // interrupted jump, goes on to the grab.
    if (CharContextId_BigJump >= 0 && c->ctx.contextId == CharContextId_BigJump &&
        c->ctx.ctxStage == 1)
        return 0;
    // Searches from where the character is now, not from the ledge's position as "snapto" does.
    // The flag is cleared even if the grab finds nothing, so the next update starts again with the
    // walk.
    GizmoUse_hangOn(c, ledge, c->pos);
    jumping = 0;
    (void)dt;
    return 0;
}

int32_t AIAction_AttachToDynamicGrapple(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                        char** words, int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !instance)
        return 1;
    uint8_t& follow = instance->scratchCounters[0];
    uint8_t& direction = instance->scratchCounters[1];
    if (firstCall) {
        follow = direction = 0;
        // "grapple=" and "nearest" name what it takes anyway: the nearest.
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w || (AIHost_MoveModeWord && AIHost_MoveModeWord(w, &creature->moveMode)))
                continue;
            if (AIActionArgs_Is(w, "ignore_radius"))
                follow |= kGizmoUseIgnoreRadius;
            else if (AIActionArgs_Is(w, "up"))
                direction = 1;
            else if (AIActionArgs_Is(w, "down"))
                direction = 2;
        }
    }
    // Looked up again on each update from the character's position, so the target may change to
    // another grapple on the way.
    GizmoGrapple* g = GizmoGrapple_FindNearestMidpoint(WorldInfo_Current, &c->pos);
    const GizmoAttachment* a = g ? g->GetAttachment() : nullptr;
    auto* carrier =
        a && a->kind == kGizmoAttachCharacter ? static_cast<GameObject*>(a->target) : nullptr;
    // A grapple that is attached to no character, or is already held, ends the action before
    // anything is requested.
    if (!carrier || g->holder || (GizmoUse_inGrappleState(c) && !direction))
        return 1;
    // After the carrier, on the route when the level runs on one.
    const float radius = (follow & kGizmoUseIgnoreRadius) ? 0.0f : carrier->radius;
    const VuVec to(sys && sys->pathMode ? QoVec{carrier->ai.routePoint.x, carrier->ai.routePoint.y,
                                                carrier->ai.routePoint.z}
                                        : carrier->pos);
    AICreature_SetMoveTarget(creature, &to, 0.0f, nullptr, kGizmoUseMoveMode, radius, nullptr,
                             carrier->ai.body);
    // Written after the move target call, so that 0.1 stands whatever range that call leaves
    // behind.
    creature->goalRange = kGizmoUseFollowRange;
    const float dx = c->pos.x - g->position.x, dz = c->pos.z - g->position.z;
    // The request and button are repeated on each update within reach, because the carrier may be
    // moving.
    if (dx * dx + dz * dz < kGizmoUseGrabReachSq) {
        Char_SetAIAction(c, nullptr, kGizmoUseGrappleRequest, 0, 0.0f);
        GizmoUse_press(c, kPadInputCarry, true);
    }
    // Without "up" or "down" the character's direction is left as it was.
    if (direction)
        c->aiGrappleDirection = direction;
    return 0;
}
