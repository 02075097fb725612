/*
 * Throws one grenade at the first player's character and logs its flight, landing and damage.
 * AntGrenadeProbe_Step lets BossAttackProbe_Begin decide whether a frame runs, waits or finishes;
 * a running frame goes to GrenadeProbeRound, which throws at frame 0, watches the manager's list
 * until the grenade is gone, then gives the shock wave time to act. GrenadeProbe_state carries the
 * run between frames, and GrenadeProbeFinish gives the character back the status flags that frame
 * 0 saved.
 */
#include "game/bosses/AntGrenadeProbe.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/bosses/AntGrenade.h"
#include "game/bosses/BigBossManager.h"
#include "game/bosses/BossAttackProbe.h"
#include "game/bosses/BossMaths.h"
#include "game/bosses/ShockWave.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kGrenadeProbeThrowFrom = 4.0f;  // m from her
constexpr float kGrenadeProbeThrowRise = 1.5f;  // m above her feet
constexpr float kGrenadeProbeSpeed = 4.0f;
constexpr int32_t kGrenadeProbeMostFrames = 300;  // for the flight
constexpr int32_t kGrenadeProbeAfterFrames = 60;  // the wave's run after the burst

struct GrenadeProbeState : BossProbeRun {
    int32_t hearts = 0;
    uint32_t savedStatus = 0;
    AntGrenade* grenade = nullptr;
    int32_t burstFrame = -1;
};
constinit GrenadeProbeState GrenadeProbe_state;

void GrenadeProbeReport(const char* line) {
    char text[240];
    // The 13-character prefix, a full 219-character line and the newline fit in text, so a report
    // keeps its newline.
    std::snprintf(text, sizeof text, "ant grenade: %s\n", line);
    QoDebugPrint(text);
}

// A horizontal direction from her with 5 m clear (+z when none).
QoVec4 GrenadeProbeClearDirection(const GameObject* c) {
    // Tried in the order +z, +x, -z, -x, and the first clear one wins. The 5 m test leaves 1 m
    // spare behind the throwing point.
    const float dirs[4][2] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}};
    for (const auto& d : dirs) {
        const QoVec from{c->pos.x, c->pos.y + kGrenadeProbeThrowRise, c->pos.z};
        QoVec ray{d[0] * 5.0f, 0.0f, d[1] * 5.0f};
        if (WorldRayCast(&from, &ray, 0.0f, nullptr, 0, 31) == kWorldRayMiss)
            return {d[0], 0.0f, d[1], 0.0f};
    }
    return {0.0f, 0.0f, 1.0f, 0.0f};
}

void GrenadeProbeFinish(GameObject* wren) {
    GrenadeProbeState& s = GrenadeProbe_state;
    s.done = 1;
    // Writes back the whole status word, so other bits changed during the run return to their
    // frame 0 state too.
    if (wren)
        wren->statusFlags = s.savedStatus;
    GrenadeProbeReport("done");
}

void GrenadeProbeRound(BigBossManager* m, GameObject* wren) {
    GrenadeProbeState& s = GrenadeProbe_state;
    char line[220];
    if (s.frame == 0) {
        // What the level load gives a boss level: the shared effects.
        if (m->shockWaveVfx < 0)
            m->shockWaveVfx = Vfx_FindByName("QuennaShockwave");
        if (m->antBallVfx < 0)
            m->antBallVfx = Vfx_FindByName("AntBall_01");
        if (m->antBallDustVfx < 0)
            m->antBallDustVfx = Vfx_FindByName("AntBall_Dust");
        s.hearts = wren->health;
        s.savedStatus = wren->statusFlags;
        // With the immunity left on, a count of no hearts taken would say nothing about the
        // grenade.
        wren->statusFlags &= ~uint32_t(kCharStatusImmuneByMask);
        const QoVec4 d = GrenadeProbeClearDirection(wren);
        const QoVec4 from{wren->pos.x + d.x * kGrenadeProbeThrowFrom,
                          wren->pos.y + kGrenadeProbeThrowRise,
                          wren->pos.z + d.z * kGrenadeProbeThrowFrom, 1.0f};
        const QoVec4 feet{wren->pos.x, wren->pos.y, wren->pos.z, 1.0f};
        // Her vertical speed is left out, so a jump does not shift the aim.
        const QoVec4 walk{wren->vel.x, 0.0f, wren->vel.z, 0.0f};
        QoVec4 v{}, copy{};
        const bool solved =
            BossMaths_SolveLob(&from, &feet, kGrenadeProbeSpeed, &v, &copy, &walk, -1.0f, 1.0f, 4);
        // With no swarm the flight sheds no ants, and with no thrower Impact skips
        // BossSwarm_Disturb.
        s.grenade = solved ? m->AddAntGrenade(&from, &v, nullptr, nullptr) : nullptr;
        std::snprintf(line, sizeof line,
                      "%s at her from %.1f m, %d hearts, ball effect %d, dust effect %d",
                      s.grenade ? "thrown"
                      : solved  ? "refused by the manager"
                                : "no lob",
                      double(kGrenadeProbeThrowFrom), int32_t(wren->health), int32_t(m->antBallVfx),
                      int32_t(m->antBallDustVfx));
        GrenadeProbeReport(line);
        if (!s.grenade)
            GrenadeProbeFinish(wren);
        return;
    }
    if (s.grenade) {
        AntGrenade* g = s.grenade;
        if (m->FindAttack(g)) {
            // After 300 frames, 5 seconds at 60 a second, the probe gives up; the grenade itself
            // stays with the manager.
            if (s.frame > kGrenadeProbeMostFrames) {
                GrenadeProbeReport("never landed");
                GrenadeProbeFinish(wren);
            }
            return;
        }
        // Gone: it burst (or ended below the kill height) this frame.
        s.grenade = nullptr;
        s.burstFrame = s.frame;
        const auto* wave =
            static_cast<const ShockWaveAttack*>(m->FindAttackByType(kBossAttackShockWave));
        // Impact hands the hit point's x and z to the shock wave, so this measures how far from
        // her it landed. Without a wave the distance prints as 0.00 m and means nothing.
        const float dx = wave ? wave->centre.x - wren->pos.x : 0.0f;
        const float dz = wave ? wave->centre.z - wren->pos.z : 0.0f;
        std::snprintf(line, sizeof line,
                      "burst after %d frames %.2f m from her, shock wave %s, %d hearts taken",
                      s.frame, double(std::sqrt(dx * dx + dz * dz)), wave ? "started" : "none",
                      s.hearts - int32_t(wren->health));
        GrenadeProbeReport(line);
        return;
    }
    // The wave can still reach her after the burst, hence a second total: a burst at frame 70 is
    // closed at frame 130.
    if (s.frame == s.burstFrame + kGrenadeProbeAfterFrames) {
        std::snprintf(line, sizeof line, "took %d hearts in all", s.hearts - int32_t(wren->health));
        GrenadeProbeReport(line);
        GrenadeProbeFinish(wren);
    }
}

}  // namespace

void AntGrenadeProbe_Step(WorldInfo* world, bool frozen) {
    GameObject* wren = PlayerCharacters[0];
    // A frozen frame waits.
    switch (BossAttackProbe_Begin(GrenadeProbe_state, "QO_ANT_GRENADE", frozen ? nullptr : world,
                                  wren, GrenadeProbeReport)) {
        case BossProbeStep::Run:
            GrenadeProbeRound(Game_BossManager, wren);
            break;
        case BossProbeStep::Finish:
            GrenadeProbeFinish(wren);
            break;
        case BossProbeStep::Wait:
            break;
    }
}
