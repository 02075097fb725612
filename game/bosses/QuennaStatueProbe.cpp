/*
 * Plays one stage of the statue fight without a human by stepping through a small state machine,
 * one case per level frame. Each case waits for the boss to reach a certain state, then writes the
 * player's action straight into the boss, companion or gizmo and moves to the next step. All
 * progress sits in one static state object that lasts between calls. Nothing is undone on the way,
 * so the steps run strictly forward until the last one, or the frame limit, sets the done flag.
 */
#include "game/bosses/QuennaStatueProbe.h"

#include "davade/pc/qoreport.h"
#include "game/bosses/BigBossManager.h"
#include "game/bosses/QuennaStatueBoss.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/GizObstacle.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kQuennaProbeGiveUp = 3000;

// frames counts only frames with a statue present, idleFrames those without, so waiting for the
// fight does not use up the limit. The pad lives here because the companion may keep a pointer to
// it after the call returns.
struct QuennaProbeState {
    uint8_t decided = 0;
    uint8_t on = 0;
    uint8_t done = 0;
    int32_t frames = 0;
    int32_t idleFrames = 0;
    int32_t step = 0;
    int32_t wait = 0;
    PadInput pad = {};
};
constinit QuennaProbeState QuennaProbe_state;

// The buffer leaves room for 144 characters after the prefix; longer text is cut.
void QuennaProbeReport(const char* line) {
    char text[160];
    std::snprintf(text, sizeof text, "statue probe: %s\n", line);
    QoDebugPrint(text);
}

}  // namespace

void QuennaStatueProbe_Step(WorldInfo*) {
    QuennaProbeState& s = QuennaProbe_state;
    // The environment is read on the first call only; setting the variable later has no effect
    // until the state is reset.
    if (!s.decided) {
        s.decided = 1;
        s.on = std::getenv("QO_STATUE_FIGHT") != nullptr;
    }
    if (!s.on || s.done)
        return;
    QuennaStatueBoss* boss = Game_BossManager && Game_BossManager->boss
                                 ? Game_BossManager->boss->AsQuennaStatueBoss()
                                 : nullptr;
    if (!boss || !boss->bossCharacter) {
        // Compared for equality so the reason is logged once, at the 300th frame without a statue,
        // while the probe goes on waiting.
        if (++s.idleFrames == 300)
            QuennaProbeReport(!Game_BossManager ? "no boss manager"
                              : !boss           ? "no statue boss"
                                                : "the statue boss has no statue");
        return;
    }
    // Frame 3000 still runs; the one after it ends the probe.
    if (++s.frames > kQuennaProbeGiveUp) {
        QuennaProbeReport("gave up");
        s.done = 1;
        return;
    }
    GameObject* tamsk = boss->tamsk;
    GameObject* wren = QuennaStatueBoss::Player();
    char line[240];
    if (s.frames == 1) {
        std::snprintf(line, sizeof line,
                      "fight: statue %s, rider %s, companion %s, access target %s, player %s",
                      boss->bossCharacter ? "yes" : "no", boss->vashtor ? "yes" : "no",
                      tamsk ? "yes" : "no", boss->accessTarget ? "yes" : "no", wren ? "yes" : "no");
        QuennaProbeReport(line);
    }
    if (s.frames % 600 == 0) {
        const GameObject* st = boss->bossCharacter;
        std::snprintf(
            line, sizeof line,
            "frame %d: state %d, statue %.2f %.2f, walk target %.2f %.2f, access target %s, "
            "companion %d (anim %d, left %.2f, context %d), rider %d",
            int(s.frames), int(boss->statueState), double(st->pos.x), double(st->pos.z),
            double(boss->walkTarget.x), double(boss->walkTarget.z),
            boss->accessTarget ? "yes" : "no", int(boss->tamskState),
            tamsk ? int(tamsk->ctx.ctxAnim) : -1, tamsk ? double(tamsk->ctx.ctxTimer) : 0.0,
            tamsk ? int(tamsk->ctx.contextId) : -1, int(boss->vashtorState));
        QuennaProbeReport(line);
    }
    switch (s.step) {
        case 0:  // Wren walks up to the statue, until the punch has landed
            if (wren && s.frames > 30 && boss->statueState == kQuennaMovement) {
                const QoVec4& t = boss->walkTarget;
                QoVec p = wren->pos;
                // Shifts Wren by the gap between the statue and the walk target, since the target
                // moves with the player. With Wren at x 4, the target at 6 and the statue at 10,
                // Wren goes to 8 and the next target falls on the statue, unless a keep plane or a
                // turned view shifts it.
                p.x += boss->bossCharacter->pos.x - t.x;
                p.z += boss->bossCharacter->pos.z - t.z;
                Char_SetPosition(wren, &p);
            }
            if (boss->statueState == kQuennaSlamAttackFinish) {
                QuennaProbeReport("punched");
                s.step = 1;
            }
            break;
        case 1:  // a thrown item hits the access target while it walks
            if (boss->statueState == kQuennaMovement && boss->accessTarget) {
                // Sets the blown bit directly in place of a real throw; UpdateHeat reads the same
                // bit to stop feeding the first foot lava.
                boss->accessTarget->state |= kBlowUpStateBlown;
                QuennaProbeReport("access target hit");
                s.step = 2;
            }
            break;
        case 2:  // the companion goes into the foot teleport
            if (boss->statueState == kQuennaFreeze && tamsk && CharContextId_Teleport != -1) {
                Char_EnterContext(tamsk, CharContextId_Teleport, -1);
                // Stage 1 is forced by hand, so the boss finds the companion inside the teleport;
                // step 3 holds this for 10 frames.
                tamsk->ctx.ctxStage = 1;
                s.wait = 10;
                QuennaProbeReport("companion in the foot teleport");
                s.step = 3;
            }
            break;
        case 3:  // and comes out on the statue's head
            if (--s.wait <= 0 && tamsk) {
                // -1 means no context, which ends the teleport.
                tamsk->ctx.contextId = -1;
                s.step = 4;
            }
            break;
        case 4:  // ready: the attack press, until it is taken
            if (tamsk && boss->tamskState == 6) {
                // A companion without an input gets the probe's own pad, otherwise there would be
                // nowhere to press. The bit is set again each frame until the state moves past 6.
                if (!tamsk->input)
                    tamsk->input = &s.pad;
                tamsk->input->pressed |= 0x80;
            } else if (tamsk && boss->tamskState > 6) {
                // The press is released once it was taken, so it can't count again later.
                if (tamsk->input)
                    tamsk->input->pressed &= ~0x80u;
                QuennaProbeReport(boss->tamskState == 9 ? "companion too late"
                                                        : "companion attacks");
                s.step = 5;
            }
            break;
        case 5:
            if (boss->statueState == kQuennaWhipSwitchVulnerable) {
                if (auto* g = dynamic_cast<GizmoObstacle*>(boss->whipSwitch[0])) {
                    g->obstacleFlags |= kObstSwitchedOff;  // the whip's pull
                    QuennaProbeReport("whip switch pulled");
                } else {
                    QuennaProbeReport("no whip switch");
                }
                // Moves on even when no switch was found; the phase then may not change, and the
                // frame limit ends the run.
                s.step = 6;
            }
            break;
        case 6:
            if (boss->phase >= 1) {
                std::snprintf(line, sizeof line, "phase %d, statue hearts %d", int(boss->phase & 7),
                              int(boss->bossCharacter->health));
                QuennaProbeReport(line);
                QuennaProbeReport("done");
                s.done = 1;
            }
            break;
        default:
            break;
    }
}

// Also clears the cached environment check, so the next step reads the variable again.
void QuennaStatueProbeResetForTests() { QuennaProbe_state = QuennaProbeState{}; }
