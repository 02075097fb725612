/*
 * Drives a fixed sequence of boss attacks against the first player's character, one step per level
 * frame, and logs what came of each. BossAttackProbe_Step asks BossAttackProbe_Begin whether to
 * wait, run or finish; on Run the counted frame selects the work inside BossProbeRound. What one
 * frame starts and a later one measures is kept in the single BossProbe_state, so the steps depend
 * on the frames counting up one by one. Waves, beam and vortex start at fixed frames, while the
 * frozen wave is timed from the frame the vortex ended. BossProbeFinish closes the run and puts
 * her saved status flags back.
 */
#include "game/bosses/BossAttackProbe.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/bosses/BossBeam.h"
#include "game/bosses/BossSeams.h"
#include "game/bosses/ShockWave.h"
#include "game/bosses/Vortex.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The round's steps, in probe frames from its start.
constexpr int32_t kBossProbeSecondWave = 30;
constexpr int32_t kBossProbeWavesReport = 72;  // 2.4 s after the first wave
constexpr int32_t kBossProbeBeamStart = 80;
constexpr int32_t kBossProbeBeamReport = 90;
constexpr int32_t kBossProbeVortexStart = 100;
// At 30 frames a second this is 20 s. The test is "more than", so a vortex that still holds her is
// cut off at round frame 701.
constexpr int32_t kBossProbeVortexMost = 600;  // frames the vortex may take
constexpr int32_t kBossProbeFreezeFrames = 20;

// The base supplies the frame counting. A vortexFrame of 0 means the vortex has not ended yet,
// which is unambiguous because it cannot end before frame 101.
struct BossProbeState : BossProbeRun {
    int32_t hearts = 0;
    uint32_t savedStatus = 0;
    BeamAttackLauncher* beam = nullptr;
    QoVec4 beamFrom{}, beamAlong{};
    Vortex* vortex = nullptr;
    int32_t vortexFrame = 0;
    float lowest = 0.0f, highest = 0.0f, turns = 0.0f, lastAngle = 0.0f;
    int32_t caught = 0, thrown = 0;
    ShockWaveAttack* frozenWave = nullptr;
    int32_t freezeLeft = 0;
    float frozenRadius = 0.0f;
    int32_t frozenDraws = 0;
    int32_t savedFreeze = 0;
};
constinit BossProbeState BossProbe_state;

void BossProbeReport(const char* line) {
    // Large enough for the longest line BossProbeRound builds: 199 characters, 12 of prefix, the
    // newline and the terminator make 213.
    char text[240];
    std::snprintf(text, sizeof text, "boss probe: %s\n", line);
    QoDebugPrint(text);
}

// A horizontal direction from her in which 6 m are clear (+z when none).
QoVec4 BossProbeClearDirection(const GameObject* c) {
    const float dirs[4][2] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}};
    for (const auto& d : dirs) {
        const QoVec from{c->pos.x, c->pos.y + 0.8f, c->pos.z};
        // Rebuilt for each direction, because a cast that hits writes the shortened vector back
        // into the ray.
        QoVec ray{d[0] * 6.0f, 0.0f, d[1] * 6.0f};
        if (WorldRayCast(&from, &ray, 0.0f, nullptr, 0, 31) == kWorldRayMiss)
            return {d[0], 0.0f, d[1], 0.0f};
    }
    return {0.0f, 0.0f, 1.0f, 0.0f};
}

// The manager deletes attacks that have finished, so the pointer is looked up in the list before
// it is unlinked and deleted. The caller's own copy is not cleared here; callers null it
// themselves.
void BossProbeRemove(BigBossManager* m, BossAttack* a) {
    if (a && m->attacks.Contains(a)) {
        m->attacks.Remove(a);
        delete a;
    }
}

// Reached at the end of the round and also when the character or the manager went away in the
// middle of it, hence the null test. Setting `done` makes later Begin calls answer Wait.
void BossProbeFinish(GameObject* wren) {
    BossProbeState& s = BossProbe_state;
    s.done = 1;
    if (wren)
        wren->statusFlags = s.savedStatus;
    BossProbeReport("done");
}

void BossProbeRound(const WorldInfo* world, BigBossManager* m, GameObject* wren, bool frozen) {
    BossProbeState& s = BossProbe_state;
    char line[200];
    const int32_t f = s.frame;
    // In spite of the name this point is 1 m above her position.
    const QoVec4 feet{wren->pos.x, wren->pos.y + 1.0f, wren->pos.z, 1.0f};
    if (f == 0) {
        // What the level load gives a boss level: the shared shock-wave effect.
        if (m->shockWaveVfx < 0)
            m->shockWaveVfx = Vfx_FindByName("QuennaShockwave");
        s.hearts = wren->health;
        // Must be read before the immunity bit is cleared below, since BossProbeFinish writes this
        // whole word back.
        s.savedStatus = wren->statusFlags;
        wren->statusFlags &= ~uint32_t(kCharStatusImmuneByMask);
        ShockWaveAttack* w = m->AddShockWave(&feet, 3.0f, 2.0f, -1.0f, 1, 1, 0.0f, 0, false);
        std::snprintf(
            line, sizeof line,
            "shock wave at her feet %s at level frame %d, centre %.2f above her, %d hearts, "
            "effect %d",
            w ? "started" : "refused", int32_t(world->frameCounter),
            w ? double(w->centre.y - wren->pos.y) : 0.0, int32_t(wren->health),
            int32_t(m->shockWaveVfx));
        BossProbeReport(line);
    } else if (f == kBossProbeSecondWave) {
        m->AddShockWave(&feet, 3.0f, 2.0f, -1.0f, 1, 1, 0.0f, 0, false);
    } else if (f == kBossProbeWavesReport) {
        // Counted from the health at frame 0, so the figure covers both waves together.
        std::snprintf(line, sizeof line, "shock waves took %d hearts in 2.4 s",
                      s.hearts - int32_t(wren->health));
        BossProbeReport(line);
    } else if (f == kBossProbeBeamStart) {
        // With -1 for both the greatest length and the speed the beam does not grow, so the length
        // of 8 set below stays in force. The beam starts 4 m from her and points back at her;
        // unless something stops it, it ends 4 m beyond her.
        s.beam = m->AddBeamLauncher(nullptr, -1.0f, -1.0f);
        const QoVec4 d = BossProbeClearDirection(wren);
        s.beamFrom = {wren->centre.x + d.x * 4.0f, wren->centre.y, wren->centre.z + d.z * 4.0f,
                      1.0f};
        s.beamAlong = {-d.x, 0.0f, -d.z, 1.0f};
        if (s.beam) {
            s.beam->stopAtCharacters = 1;
            s.beam->length = 8.0f;
        }
    }
    // A launcher stays lit for only two updates after a Fire, so it is fired again on each frame
    // from 80 to 89. The last call still covers the reading at frame 90.
    if (s.beam && f >= kBossProbeBeamStart && f < kBossProbeBeamReport)
        s.beam->Fire(&s.beamFrom, &s.beamAlong, -1.0f);
    if (f == kBossProbeBeamReport) {
        const float dx = s.beam ? s.beam->end.x - wren->centre.x : 0.0f;
        const float dz = s.beam ? s.beam->end.z - wren->centre.z : 0.0f;
        const float off = std::sqrt(dx * dx + dz * dz);
        // Both signs are needed: the sweep reported a character, and the end lies within 1 m of
        // her in the horizontal plane. With radii adding up to 0.5 m the beam stops about 0.5 m
        // short of her axis.
        const bool stopped = s.beam && s.beam->hitCharacter && off < 1.0f;
        std::snprintf(line, sizeof line,
                      "beam fired at her %s, %.2f m long, its end %.2f m from her",
                      stopped ? "stopped at her" : "did not stop at her",
                      s.beam ? double(s.beam->hitLength) : 0.0, double(off));
        BossProbeReport(line);
        BossProbeRemove(m, s.beam);
        s.beam = nullptr;
    }
    if (f == kBossProbeVortexStart) {
        // A narrow ring and the widest orbit: she is swung out in some 2 s.
        s.vortex = m->AddVortex(0.0f, 0.05f, 20000);
        if (Vortex* v = s.vortex) {
            v->fixedOrbit = 1;
            v->position = {wren->pos.x, wren->pos.y, wren->pos.z, 1.0f};
            v->axisTarget = {v->position.x, v->position.y + 1.0f, v->position.z, 1.0f};
            const QoVec4 d = BossProbeClearDirection(wren);
            v->throwTarget = {v->position.x + d.x * 6.0f, v->position.y, v->position.z + d.z * 6.0f,
                              1.0f};
            v->throwOut = 1;
            v->on = 1;
            v->catchKinds = 2;
            // `lowest` keeps this starting height for the whole vortex, so the reported lift is
            // measured from where she stood.
            s.lowest = s.highest = wren->pos.y;
        }
    }
    if (Vortex* v = s.vortex; v && f > kBossProbeVortexStart) {
        const VortexDebris* d = v->FindDebris(wren);
        if (d) {
            s.highest = std::max(s.highest, wren->pos.y);
            const float angle =
                std::atan2(wren->pos.x - v->position.x, wren->pos.z - v->position.z);
            // Turns add up only while she is being pulled in and once an earlier frame has stored
            // an angle; the first frame she is held merely sets lastAngle.
            if (d->state == kVortexPulledIn && s.caught) {
                float step = angle - s.lastAngle;
                // Brings the step back across the seam of atan2. Going from 3.0 to -3.0 rad gives
                // -6.0, corrected to about 0.283 rad, or 0.045 of a turn. The absolute value below
                // makes either sense of rotation count.
                if (step > 3.14159265f)
                    step -= 6.2831853f;
                if (step < -3.14159265f)
                    step += 6.2831853f;
                s.turns += std::fabs(step) / 6.2831853f;
            }
            s.caught = 1;
            s.lastAngle = angle;
            // Latched, because her debris entry may be gone by the time of the report. The
            // comparison relies on the states from kVortexFalling onwards being the later ones.
            s.thrown = s.thrown || d->state >= kVortexFalling;
        }
        // Ends when she was held earlier and no longer has an entry, or when the time runs out,
        // whether or not she was ever caught.
        const bool over = (s.caught && !d) || f - kBossProbeVortexStart > kBossProbeVortexMost;
        if (over) {
            const float dx = wren->pos.x - v->position.x, dz = wren->pos.z - v->position.z;
            std::snprintf(line, sizeof line,
                          "vortex %s her, lifted her %.2f m, orbited %.2f turns, %s her %.2f m "
                          "from its axis, %s",
                          s.caught ? "caught" : "never caught", double(s.highest - s.lowest),
                          double(s.turns), s.thrown ? "threw" : "did not throw",
                          double(std::sqrt(dx * dx + dz * dz)), d ? "still held" : "let go");
            BossProbeReport(line);
            BossProbeRemove(m, v);
            s.vortex = nullptr;
            s.vortexFrame = f;
        }
    }
    // The frozen round: a wave far from her grows 5 frames, then the level
    // freezes for 20.
    if (s.vortexFrame && f == s.vortexFrame + 10) {
        const QoVec4 far{wren->pos.x + 50.0f, wren->pos.y, wren->pos.z, 1.0f};
        s.frozenWave = m->AddShockWave(&far, 1.0f, 100.0f, -1.0f, 1, 1, 0.0f, 0, true);
    }
    if (s.frozenWave && f == s.vortexFrame + 15) {
        s.savedFreeze = g_gameFlow.freezeWord;
        g_gameFlow.freezeWord = 1;
        // One more than the frames to measure: the return leaves the countdown untouched on this
        // frame, and the next one takes the starting values. Those are read at vortexFrame + 16
        // and the report comes at + 36, 20 frames apart.
        s.freezeLeft = kBossProbeFreezeFrames + 1;
        return;
    }
    if (s.freezeLeft == kBossProbeFreezeFrames + 1) {  // the first frozen frame
        s.frozenRadius = s.frozenWave->radius;
        s.frozenDraws = BossAttacks_Drawn;
    }
    // The freeze word is restored before the report. `frozen` is the caller's flag for this last
    // frame alone, while the radius and draw count compare the two ends of the stretch.
    if (s.freezeLeft > 0 && --s.freezeLeft == 0) {
        g_gameFlow.freezeWord = s.savedFreeze;
        std::snprintf(line, sizeof line,
                      "frozen %d frames: %s, wave radius %.3f -> %.3f, drawn %d times",
                      kBossProbeFreezeFrames, frozen ? "the level froze" : "the level ran",
                      double(s.frozenRadius), double(s.frozenWave->radius),
                      BossAttacks_Drawn - s.frozenDraws);
        BossProbeReport(line);
        BossProbeRemove(m, s.frozenWave);
        s.frozenWave = nullptr;
        BossProbeFinish(wren);
    }
}

}  // namespace

int32_t BossAttackProbe_ParseFrame(const char* text) {
    if (!text)
        return -1;
    char* end = nullptr;
    // The whole text must be consumed, so "12x" and an empty value are refused, while leading
    // blanks or a plus sign pass as strtol allows. A number too big for long comes back as
    // LONG_MAX and fails the upper bound.
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 100000)
        return -1;
    return int32_t(v);
}

int32_t BossAttackProbe_FrameFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        return -1;
    const int32_t frame = BossAttackProbe_ParseFrame(value);
    if (frame < 0)
        QoWarning("%s \"%s\" refused: a level frame from 0 to 100000", name, value);
    return frame;
}

BossProbeStep BossAttackProbe_Begin(BossProbeRun& run, const char* variable, const WorldInfo* world,
                                    const GameObject* player, void (*report)(const char*)) {
    if (!run.decided) {
        // Set before the variable is read, so a bad value warns once and not on every frame.
        run.decided = 1;
        run.startFrame = BossAttackProbe_FrameFromEnv(variable);
    }
    if (run.startFrame < 0 || run.done || !world)
        return BossProbeStep::Wait;
    if (run.frame < 0) {
        // "At or after" the start frame rather than exactly on it, as the character may become
        // active later than that.
        if (world->frameCounter < run.startFrame || !player ||
            !(player->charFlags & kCharFlagActive))
            return BossProbeStep::Wait;
        if (!Game_BossManager) {
            report("no boss manager");
            run.done = 1;
            return BossProbeStep::Wait;
        }
    }
    // With the round not yet begun both were just checked, so Finish can only come after frame 0
    // has run and saved her flags. The caller has to set `done` on Finish, or it would be answered
    // again on the next frame.
    if (!player || !Game_BossManager)
        return BossProbeStep::Finish;
    ++run.frame;
    return BossProbeStep::Run;
}

void BossAttackProbe_Step(WorldInfo* world, bool frozen) {
    GameObject* wren = PlayerCharacters[0];
    switch (
        BossAttackProbe_Begin(BossProbe_state, "QO_BOSS_ATTACKS", world, wren, BossProbeReport)) {
        case BossProbeStep::Run:
            BossProbeRound(world, Game_BossManager, wren, frozen);
            break;
        case BossProbeStep::Finish:
            BossProbeFinish(wren);
            break;
        case BossProbeStep::Wait:
            break;
    }
}
