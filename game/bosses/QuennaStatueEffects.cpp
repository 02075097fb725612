// The statue fight's gizmos, arms, heat, key-frame effects, points and
// camera (the state machines are in QuennaStatueBoss.cpp).
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/Locators.h"
#include "game/bosses/BossSeams.h"
#include "game/bosses/QuennaStatueBoss.h"
#include "game/bosses/QuennaStatueSettings.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharBossPieces.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/LevelPhysics.h"
#include "game/levels/PropGroups.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemaths.h"
#include "physics/dynamics/controller.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// 16-bit angle units per radian, 65536 / (2 * pi), so a quarter turn of pi / 2 comes out as about
// 16384.
constexpr float kQuennaFxAngPerRad = 10430.378f;

// Entry i fills scenery[i] in UpdateScenery, whose loop runs over exactly 19 slots, so the table,
// the array and the loop must change together.
const char* const kQuennaFxScenery[19] = {
    "nine",       "ten",      "eleven", "twelve", "one",      "two",      "three",
    "bird_1",     "ibird_11", "ibird",  "bird_2", "ibird_11", "ibird_12", "crate_right",
    "left_crate", "ileafs1",  "ileafs", "leafs",  "ileafs2",
};
// Locator index of the stump of each arm, in arm order, which is not locator order: arm 0 uses 33
// and arm 1 uses 31. RemoveArm and UpdateHeat must both go through this table so the lava stays on
// the right shoulder.
constexpr int32_t kQuennaFxStump[4] = {33, 31, 32, 34};
// Each arm's physics pieces, by body name (null: none).
const char* const kQuennaFxArmBodies[4][9] = {
    {"RightArm", "RightForeArm", "RightForeArmRoll", "RightHand"},
    {"LeftArm", "LeftForeArm", "LeftForeArmRoll", "LeftHand"},
    {"LeftArm_B", "LeftArmRoll_B", "LeftForeArm_B", "LeftHand_B", "LeftArm_C", "LeftArmRoll_C",
     "LeftForeArm_C", "LeftHand_C"},
    {"RightArm_B", "RightForeArm_B", "RightForeArmRoll_B", "RightHand_B", "RightArm_C",
     "RightArmRoll_C", "RightForeArm_C", "RightHand_C", "RightWeapon_C"},
};

// A boss without a world of its own falls back to the current one; with neither the result is
// null, which callers have to check.
GizmoSet* QuennaStatueEffects_gizmos(const QuennaStatueBoss* boss) {
    WorldInfo* w = boss->worldInfo ? boss->worldInfo : WorldInfo_Current;
    return w ? w->gizmos : nullptr;
}

// An active class gizmo of that name, null none.
GizmoBase* QuennaStatueEffects_find(const QuennaStatueBoss* boss, const char* name) {
    GizmoSet* set = QuennaStatueEffects_gizmos(boss);
    GizmoBase* g = set ? Gizmos_FindObjectByName(set, -1, name) : nullptr;
    // An inactive gizmo counts as not found, so callers that leave their slot empty pick it up on
    // a later call, once it is active.
    return g && (g->flags & kGizmoActive) ? g : nullptr;
}

// Matrices here hold their translation in row 3, and row 2 is the local z axis used as the facing.
QoVec QuennaStatueEffects_pos(const QoMtx& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// Heading of the matrix's z axis in the ground plane. The step through int32_t lets negative
// angles wrap: -pi / 2 gives about -16384, which becomes about 49152. A negative float cast
// straight to uint16_t would be undefined.
uint16_t QuennaStatueEffects_yaw(const QoMtx& m) {
    return uint16_t(int32_t(std::atan2(m.m[2][0], m.m[2][2]) * kQuennaFxAngPerRad));
}

// Gives -1 when there is no effects system or the definition is negative, the same value the
// handle fields use for "no effect".
int32_t QuennaStatueEffects_vfxStart(int32_t def, const QoMtx* m) {
    VfxThing* vfx = VfxThing::Current();
    return vfx && def >= 0 ? vfx->Start(def, m, -1, 0) : -1;
}

// For effects that follow a moving locator: it is called again with the same handle and a fresh
// matrix, and the handle is updated in place. The handle stays untouched when there is nothing to
// start.
void QuennaStatueEffects_vfxKeep(int32_t* handle, int32_t def, const QoMtx* m) {
    VfxThing* vfx = VfxThing::Current();
    if (vfx && def >= 0)
        vfx->StartOrUpdate(handle, def, m);
}

}  // namespace

// ---- Whip switches, teleports and the access target ----

void QuennaStatueBoss::FindWhipSwitches() {
    // Slots that are already filled are kept, so a repeated call only looks up the switches still
    // absent.
    bool all = true;
    for (int32_t i = 0; i < 5; ++i) {
        if (!whipSwitch[i]) {
            char name[24];
            // The first switch has no number; the others are "iWhipSwitch1" to "iWhipSwitch4".
            if (i == 0)
                std::snprintf(name, sizeof name, "iWhipSwitch");
            else
                std::snprintf(name, sizeof name, "iWhipSwitch%d", int(i & 7));
            GizmoBase* g = QuennaStatueEffects_find(this, name);
            // A gizmo of another kind that happens to carry the name is refused, since the
            // switches are handled as obstacles.
            if (g && dynamic_cast<GizmoObstacle*>(g))
                whipSwitch[i] = g;
        }
        all = all && whipSwitch[i];
    }
    // Set only when all five are bound; until then PlaceWhipSwitches searches again on each call.
    whipSwitchesFound = all ? 1 : 0;
}

void QuennaStatueBoss::PlaceWhipSwitches() {
    if (!whipSwitchesFound)
        FindWhipSwitches();
    for (int32_t i = 0; i < 5; ++i) {
        QoMtx m;
        // Switch i rides on locator 45 + i, so 45 to 49. A switch whose locator can't be read
        // keeps its last place.
        if (!whipSwitch[i] || !Locator(bossCharacter, 45 + i, &m))
            continue;
        whipSwitch[i]->SetYaw(QuennaStatueEffects_yaw(m));
        const QoVec p = QuennaStatueEffects_pos(m);
        whipSwitch[i]->SetPosition(&p);
    }
}

// Turns a pulled switch into a lost arm. The done flag makes each switch count once, even if its
// output stays on. Switch 4 has no arm behind it: RemoveArm(4) still costs the statue a heart but
// returns before touching any layer.
void QuennaStatueBoss::CheckWhipSwitches() {
    GizmoSet* set = QuennaStatueEffects_gizmos(this);
    for (int32_t i = 0; i < 5; ++i) {
        if (!whipSwitch[i] || whipSwitchDone[i])
            continue;
        if (whipSwitch[i]->GetOutput(0, 1) != 0) {
            RemoveArm(i);
            whipSwitchDone[i] = 1;
        }
    }
    (void)set;
}

void QuennaStatueBoss::ShowWhipSwitchVfx(bool on) {
    QoMtx m;
    if (!bossCharacter)
        return;
    // One locator per phase, 24 to 28; the clamp keeps a phase past 4 on 28 instead of running
    // into unrelated locators.
    Locator(bossCharacter, 24 + std::clamp(phase, 0, 4), &m);
    QuennaStatueEffects_vfxStart(on ? whipSwitchVfx : whipSwitchOffVfx, &m);
}

void QuennaStatueBoss::FindTeleports() {
    if (!footTeleport)
        footTeleport = QuennaStatueEffects_find(this, "footteleport");
    if (!headTeleport)
        headTeleport = QuennaStatueEffects_find(this, "headteleport");
    // Both ends are needed for the flag, so PlaceTeleports keeps searching while either one is
    // absent, yet it already places the one it has.
    teleportsFound = footTeleport && headTeleport ? 1 : 0;
}

void QuennaStatueBoss::PlaceTeleports() {
    if (!teleportsFound)
        FindTeleports();
    GizmoBase* tele[2] = {footTeleport, headTeleport};
    WorldInfo* w = worldInfo ? worldInfo : WorldInfo_Current;
    for (int32_t i = 0; i < 2; ++i) {
        QoMtx m;
        // The order of the array matters: the foot end takes locator 19 and the head end locator
        // 20.
        if (!tele[i] || !Locator(bossCharacter, 19 + i, &m))
            continue;
        tele[i]->SetYaw(QuennaStatueEffects_yaw(m));
        // Set back by 0.04 along the locator's z axis, so the gizmo does not sit exactly on the
        // locator point.
        const QoVec p = {m.m[3][0] - 0.04f * m.m[2][0], m.m[3][1] - 0.04f * m.m[2][1],
                         m.m[3][2] - 0.04f * m.m[2][2]};
        tele[i]->SetPosition(&p);
        // Init comes after the yaw and position so that it works from this frame's placement.
        tele[i]->Init(w);
    }
    for (GameObject* ch : PlayerCharacters) {
        if (!ch || ch == tamsk || !(ch->charFlags & kCharFlagActive))
            continue;
        // The test against -1 matters because a character in no context also has contextId -1;
        // without it, an unregistered teleport context would match everyone idle. The companion
        // tamsk is left out above and keeps its timers.
        if (CharContextId_Teleport != -1 && ch->ctx.contextId == CharContextId_Teleport &&
            ch->ctx.ctxStage == 1) {
            ch->ctx.ctxTimer2 = ch->ctx.ctxTimer;
            ch->ctx.ctxCountdown = 0.0f;
        }
    }
}

void QuennaStatueBoss::PlaceAccessTarget() {
    // The call that binds the target only looks it up and sets its respawn time; placing starts
    // with the next call. The lookup goes to the gizmo set directly, so unlike the other finds it
    // accepts an inactive target.
    if (!accessTarget) {
        GizmoSet* set = QuennaStatueEffects_gizmos(this);
        GizmoBase* g = set ? Gizmos_FindObjectByName(set, -1, "smallaccesstarget") : nullptr;
        accessTarget = g ? dynamic_cast<BlowUp*>(g) : nullptr;
        if (accessTarget && accessTarget->data)
            accessTarget->data->respawnTime = 6.0f;
        return;
    }
    QoMtx m;
    if (!bossCharacter)
        return;
    Locator(bossCharacter, 19, &m);
    int ax = 0, ay = 0, az = 0;
    QoMtxToEulerXYZ(&m, &ax, &ay, &az);
    accessTarget->SetAngleX(uint16_t(ax));
    accessTarget->SetYaw(uint16_t(ay));
    accessTarget->SetAngleZ(uint16_t(az));
    const QoVec p = {m.m[3][0], m.m[3][1] + 0.2f, m.m[3][2]};
    accessTarget->SetPosition(&p);
    // The bounds are refreshed after the move, otherwise hits would be tested where the target
    // stood before.
    accessTarget->UpdateBounds();
    // The flag is used up here, so one bottle hit gives one effect, shown at the target's current
    // locator. A hit raised while no target is bound waits until there is one.
    if (waterBottleHitPending) {
        waterBottleHitPending = 0;
        QuennaStatueEffects_vfxStart(waterBottleHitVfx, &m);
    }
}

// ---- The arena gizmos ----

void QuennaStatueBoss::UpdateScenery() {
    if (!Player())
        return;
    // Empty slots are searched again on each call, even with no impact pending, so scenery that
    // becomes active late still joins in.
    for (int32_t i = 0; i < 19; ++i)
        if (!scenery[i])
            scenery[i] = QuennaStatueEffects_find(this, kQuennaFxScenery[i]);
    if (!sceneryPending)
        return;
    // The timer runs only while an impact is pending. Rearmed to 0.25, it delays the next reaction
    // by a quarter second, about 15 frames at 60 per second. A second impact during the wait
    // neither restarts the timer nor adds a reaction.
    sceneryTimer -= BossFrameTime;
    if (sceneryTimer > 0.0f)
        return;
    sceneryPending = 0;
    sceneryTimer = 0.25f;
    WorldInfo* w = worldInfo ? worldInfo : WorldInfo_Current;
    for (GizmoBase* g : scenery) {
        // dynamic_cast of a null pointer gives null, so empty slots fall through both branches.
        // Obstacles play their animation, blow-ups take a hit.
        if (auto* o = dynamic_cast<GizmoObstacle*>(g))
            o->PlayForward();
        else if (auto* b = dynamic_cast<BlowUp*>(g))
            b->Hit(w);
    }
}

// ---- Arms ----

void QuennaStatueBoss::RemoveArm(int32_t arm) {
    if (!bossCharacter)
        return;
    // The heart goes before the range check on purpose of order: the fifth switch passes arm 4,
    // which must cost a heart although there is no arm to remove.
    Char_LoseHearts(bossCharacter, 1);
    if (arm < 0 || arm > 3)
        return;
    QoMtx m;
    Locator(bossCharacter, kQuennaFxStump[arm], &m);
    // First start of the lava; from here on the handle is no longer -1 and UpdateHeat keeps the
    // effect on the stump.
    QuennaStatueEffects_vfxKeep(&armLavaHandle[arm], armLavaVfx, &m);
    const QoVec p = QuennaStatueEffects_pos(m);
    PlaySound(kQuennaSndStoneRipped, &p);
    PlaySound(kQuennaSndLavaGush, &p);
    // Layers 1 to 4 are the whole arms and 5 to 8 their loose pieces, so arm 2 swaps layer 3 for
    // layer 7.
    SetLayer(1 + arm, false);
    if (kQuennaStatuePhysicsPieces) {
        SetLayer(5 + arm, true);
        EnableArmBodies(arm);
    }
}

// Releases the arm's pieces to the physics. Until this runs OnCollision ignores them as kinematic,
// so no piece can count as landed while it is still attached.
void QuennaStatueBoss::EnableArmBodies(int32_t arm) {
    if (arm < 0 || arm > 3)
        return;
    for (Entity* e : armBody[arm])
        if (e && e->GetKind() == kPholmEntityRigidBody)
            static_cast<RigidBody*>(e)->SetKinematic(false);
}

void QuennaStatueBoss::BindArmBodies() {
    PholmWorld* w = WorldInfo_PhysicsWorld(worldInfo ? worldInfo : WorldInfo_Current);
    // The body pointers belong to one physics world, so they are looked up again only when the
    // world changes. Pieces that appear later in the same world are not picked up.
    if (w == armWorld)
        return;
    armWorld = w;
    Char_BossPiecesWorld = w;
    for (int32_t arm = 0; arm < 4; ++arm)
        for (int32_t i = 0; i < 9; ++i) {
            // Cleared before the lookup, so no pointer into the previous world survives. With a
            // null world this empties the whole table.
            armBody[arm][i] = nullptr;
            armLanded[arm][i] = 0;
            const char* name = kQuennaFxArmBodies[arm][i];
            // The lookup returns a controller that may own several bodies, so the loop below picks
            // the one whose own name matches, ignoring case.
            Controller* c = w && name ? w->FindBodyByName(name) : nullptr;
            for (int32_t b = 0; c && b < c->GetBodyCount(); ++b) {
                Entity* e = c->GetBody(b);
                if (e && e->GetName() && QoStrICmp(e->GetName(), name) == 0) {
                    armBody[arm][i] = e;
                    break;
                }
            }
        }
}

// Hides and removes an arm's pieces once all of them have touched something. An arm with three of
// four pieces down stays as it is.
void QuennaStatueBoss::DropLandedArms() {
    for (int32_t arm = 0; arm < 4; ++arm) {
        // "all" starts true, so an arm without bodies would pass it; "any" rules that out. It also
        // stops a second drop, as the slots are null after the first.
        bool any = false, all = true;
        for (int32_t i = 0; i < 9; ++i)
            if (armBody[arm][i]) {
                any = true;
                all = all && armLanded[arm][i];
            }
        if (!any || !all)
            continue;
        SetLayer(5 + arm, false);
        // Taken by reference so that the null is written back to armBody; OnCollision must not
        // match a removed body.
        for (Entity*& e : armBody[arm]) {
            if (e && e->world)
                e->world->RemoveEntity(e);
            e = nullptr;
        }
    }
}

void QuennaStatueBoss::OnCollision(Entity* body, Entity* other) {
    QoSeamCall("QuennaStatueBoss::OnCollision");
    ++BossSeams_Record.collisions;
    BossSeams_Record.lastRagDoll = body;
    BossSeams_Record.lastOther = other;
    for (int32_t arm = 0; arm < 4; ++arm)
        for (int32_t i = 0; i < 9; ++i) {
            // Bodies outside the table are ignored, and a piece that has landed does not repeat
            // its dust and sound when it bounces.
            if (!body || armBody[arm][i] != body || armLanded[arm][i])
                continue;
            if (body->GetKind() == kPholmEntityRigidBody &&
                static_cast<RigidBody*>(body)->IsKinematic())
                continue;  // a piece still held on the statue
            armLanded[arm][i] = 1;
            const QoMtx& bm = body->GetMatrix();
            // Only the piece's position is copied, onto an identity rotation, so the effect stays
            // upright however the piece has tumbled.
            QoMtx t = {};
            t.m[0][0] = t.m[1][1] = t.m[2][2] = t.m[3][3] = 1.0f;
            t.m[3][0] = bm.m[3][0];
            t.m[3][1] = bm.m[3][1];
            t.m[3][2] = bm.m[3][2];
            QuennaStatueEffects_vfxStart(footprintVfx, &t);
            const QoVec p = QuennaStatueEffects_pos(t);
            PlaySound(kQuennaSndQuennaWalk, &p);
        }
}

// ---- Heat and glow ----

void QuennaStatueBoss::UpdateHeat() {
    const float dt = BossFrameTime;
    // Relies on the order of the states: everything before kQuennaFreeze is hot, everything from
    // it on is cold. A state added to the enum must go on the right side.
    if (statueState < kQuennaFreeze) {
        coldness = SeekValue(coldness, 0.0f, kQuennaStatueHotSeekRate * dt);
        coldOpacity = SeekValue(coldOpacity, 0.0f, kQuennaStatueHotOpacitySeekRate * dt);
    } else {
        coldness = SeekValue(coldness, 1.0f, kQuennaStatueColdSeekRate * dt);
        coldOpacity = SeekValue(coldOpacity, 1.0f, kQuennaStatueColdOpacitySeekRate * dt);
    }
    glowCurrent = SeekValue(glowCurrent, glowTarget, 1.0f * dt);
    // The glow flickers by seeking one random target after another, and it needs to reach the
    // target exactly before a new one is drawn. Targets lie between 0.7 and 1.0 of glowRadius: r =
    // 0.5 gives 0.15 + 0.7 = 0.85.
    if (glowCurrent == glowTarget) {
        // The 15-bit generator: r stays within 0..1.
        const float r = float(QoRand15()) / float(kQoRand15Max);
        glowTarget = r * 0.3f * glowRadius + 0.7f * glowRadius;
    }
    if (!bossCharacter)
        return;
    for (int32_t i = 0; i < 4; ++i)
        if (armLavaHandle[i] != -1) {
            QoMtx m;
            Locator(bossCharacter, kQuennaFxStump[i], &m);
            QuennaStatueEffects_vfxKeep(&armLavaHandle[i], armLavaVfx, &m);
        }
    QoMtx foot;
    Locator(bossCharacter, 35, &foot);
    if (statueState < kQuennaFreeze && accessTarget && !(accessTarget->state & kBlowUpStateBlown))
        QuennaStatueEffects_vfxKeep(&footLava1Handle, footLava1Vfx, &foot);
    // A one-shot request: the effect starts once, and later frames only move it along with the
    // foot.
    if (footLava2Pending) {
        footLava2Pending = 0;
        footLava2Handle = QuennaStatueEffects_vfxStart(footLava2Vfx, &foot);
    } else if (footLava2Handle != -1) {
        VfxThing* vfx = VfxThing::Current();
        // When the effect can't be moved any more, its handle is dropped, so later frames stop
        // addressing it.
        if (!vfx || !vfx->SetMatrix(footLava2Handle, &foot))
            footLava2Handle = -1;
    }
    // Eyes and mouth keep glowing until the statue is completely cold, so they fade out later than
    // the body effect, which switches at the first trace of cold.
    if (coldness < 1.0f) {
        QoMtx e;
        Locator(bossCharacter, 43, &e);
        QuennaStatueEffects_vfxKeep(&eyeGlowHandle[0], eyeGlowVfx, &e);
        Locator(bossCharacter, 44, &e);
        QuennaStatueEffects_vfxKeep(&eyeGlowHandle[1], eyeGlowVfx, &e);
        Locator(bossCharacter, 36, &e);
        QuennaStatueEffects_vfxKeep(&mouthGlowHandle, mouthGlowVfx, &e);
    }
    // Eight body points, locators 35 to 42. A coldness of 0.01 is already enough to feed the cold
    // effects instead of the hot ones.
    for (int32_t i = 0; i < 8; ++i) {
        QoMtx b;
        Locator(bossCharacter, 35 + i, &b);
        if (coldness > 0.0f)
            QuennaStatueEffects_vfxKeep(&coldBodyHandle[i], bodyColdVfx, &b);
        else
            QuennaStatueEffects_vfxKeep(&hotBodyHandle[i], bodyHotVfx, &b);
    }
}

void QuennaStatueBoss::Draw() {
    // The floor glow is the ground decal the effects draw under a fully hot
    // statue; its size is glowCurrent.
}

// ---- Key-frame effects ----

void QuennaStatueBoss::UpdateKeyFrameEffects() {
    GameObject* s = bossCharacter;
    if (!s)
        return;
    const auto& ops = QuennaStatueBoss_AnimOps;
    GameCamera* cam = Char_GetCamera(s);
    // The scenery is only flagged here; UpdateScenery triggers it after its delay. The flag is set
    // even without a camera to shake.
    auto impact = [&] {
        sceneryPending = 1;
        if (cam)
            GameCam_Shake(cam, 1.5f, 1.0f, 2.0f, 0);
    };
    const int32_t playing = s->ctx.ctxAnim;
    // The playing animation is compared first, so key frames are queried only for the current one.
    auto crossed = [&](int32_t anim, int32_t key) {
        return playing == anim && ops.keyFramePassed(s, anim, key);
    };
    // Animation 0 is handled as one of the walks; keys 2 and 3 are the steps that shake the
    // camera.
    for (int32_t walk : {0, 813, 814, 812})
        if (playing == walk) {
            if (crossed(walk, 2) || crossed(walk, 3)) {
                if (cam)
                    GameCam_Shake(cam, 1.4f, 0.5f, 1.4f, 0);
                PlaySound(kQuennaSndStonePlatStop, &s->pos);
                PlaySound(kQuennaSndStoneRub, &s->pos);
            }
            break;
        }
    if (crossed(816, 0) || crossed(825, 0) || crossed(825, 1))
        impact();
    for (int32_t slam : {817, 819, 818, 820, 821})
        if (playing == slam) {
            if (crossed(slam, 0))
                impact();
            break;
        }
    // Three blows shake the camera three times, but only the first disturbs the scenery. Keys
    // passed in the same frame share one shake.
    for (int32_t triple : {822, 823, 824})
        if (playing == triple) {
            if (crossed(triple, 0))
                sceneryPending = 1;
            if ((crossed(triple, 0) || crossed(triple, 1) || crossed(triple, 2)) && cam)
                GameCam_Shake(cam, 1.5f, 1.0f, 2.0f, 0);
            break;
        }
    if (crossed(826, 0))
        impact();
}

// Same shake strength as the walk's key frames; footfalls of any other character are ignored.
void QuennaStatueBoss::OnCharacterFootfall(int32_t, GameObject* character) {
    if (!character || character != bossCharacter)
        return;
    if (GameCamera* cam = Char_GetCamera(character))
        GameCam_Shake(cam, 1.4f, 0.5f, 1.4f, 0);
}

// ---- Points ----

void QuennaStatueBoss::UpdateWalkTarget() {
    GameObject* p = nullptr;
    // The first active, player-controlled character in slot order is followed. With none, the old
    // target stays.
    for (GameObject* ch : PlayerCharacters)
        if (ch && (ch->charFlags & kCharFlagActive) &&
            (ch->charFlags & kCharFlagPlayerControlled)) {
            p = ch;
            break;
        }
    if (!p)
        return;
    const QoMtx* view = GameCam_CurrentMatrix();
    walkTarget = {p->pos.x, p->pos.y, p->pos.z, 1.0f};
    if (view) {
        // Moves the target 2 units along the view's z axis, in x and z only, so it keeps the
        // player's height.
        walkTarget.x += 2.0f * view->m[2][0];
        walkTarget.z += 2.0f * view->m[2][2];
    }
    const QoMtx* keeps[4] = {&keepBehind, &keepLeft, &keepRight, &keepFront};
    for (int32_t i = 0; i < 4; ++i) {
        if (!keepFound[i])
            continue;
        const QoMtx& k = *keeps[i];
        // Signed distance to the keep plane, whose normal is row 2 (taken as unit length) and
        // whose point is row 3. A target behind it is pushed straight back onto it: normal (0, 0,
        // 1) through z = 5 and a target at z = 3 give d = -2, and z becomes 5.
        const float d = k.m[2][0] * (walkTarget.x - k.m[3][0]) +
                        k.m[2][1] * (walkTarget.y - k.m[3][1]) +
                        k.m[2][2] * (walkTarget.z - k.m[3][2]);
        if (d <= 0.0f) {
            walkTarget.x -= d * k.m[2][0];
            walkTarget.y -= d * k.m[2][1];
            walkTarget.z -= d * k.m[2][2];
        }
    }
}

void QuennaStatueBoss::UpdateFireAimPoint() {
    GameObject* p = Player();
    if (!p)
        return;
    // The height follows the player at once; as both ends of the blend then share it, only x and z
    // lag behind.
    fireAimPoint.y = p->centre.y;
    QoVec cur = {fireAimPoint.x, fireAimPoint.y, fireAimPoint.z};
    QoVec out = cur;
    VecLerpFrameScaled(&out, &cur, &p->centre, 2.5f);
    fireAimPoint = {out.x, out.y, out.z, 1.0f};
    const float dx = fireAimPoint.x - p->centre.x, dz = fireAimPoint.z - p->centre.z;
    const float e = std::sqrt(dx * dx + dz * dz);
    // Limits the lag to 0.5 in the ground plane. At a distance of 2, k is 0.75, which takes off
    // 1.5 and leaves 0.5.
    if (e > 0.5f) {
        const float k = (e - 0.5f) / e;
        fireAimPoint.x -= dx * k;
        fireAimPoint.z -= dz * k;
    }
}

void QuennaStatueBoss::UpdateIdealLocator() {
    if (!bossCharacter || !idealLocator)
        return;
    const QoMtx& s = bossCharacter->world;
    const QoVec4* parties[3] = {&party1Pos, &party2Pos, &party3Pos};
    // Starting below zero lets the first party position win even at distance 0. The farthest from
    // the statue is chosen, and a tie keeps the earlier one.
    float best = -1.0f;
    QoVec at = idealLocator->position;
    for (const QoVec4* q : parties) {
        const float dx = q->x - s.m[3][0], dy = q->y - s.m[3][1], dz = q->z - s.m[3][2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > best) {
            best = d2;
            at = {q->x, q->y, q->z};
        }
    }
    // From the freeze on, the party choice is overridden by a point fixed to the statue: with unit
    // axes and the statue at the origin it is (-1, 0, -1.45).
    if (statueState >= kQuennaFreeze)
        at = {s.m[3][0] - s.m[0][0] - 1.45f * s.m[2][0], s.m[3][1] - s.m[0][1] - 1.45f * s.m[2][1],
              s.m[3][2] - s.m[0][2] - 1.45f * s.m[2][2]};
    idealLocator->position = at;
}

// ---- Camera ----

void QuennaStatueBoss::AdjustCamera(int32_t* pitch, int32_t* yaw, int32_t* roll, QoVec* eye,
                                    QoMtx* matrix, GameCamera* camera) {
    GameObject* s = bossCharacter;
    if (!s)
        return;
    QoMtx r;
    // Builds a plane out in front of the statue's starting direction, facing back at it. For
    // startYaw 0 and scale 1, row 2 is (0, 0, -1), so the plane lies at z + 39. It uses the
    // starting yaw, so it doesn't swing round when the statue turns.
    QoMtxSetRotY(&r, startYaw + 0x8000);
    const float reach = s->scale * 39.0f;
    r.m[3][0] = s->pos.x - reach * r.m[2][0];
    r.m[3][1] = s->pos.y - reach * r.m[2][1];
    r.m[3][2] = s->pos.z - reach * r.m[2][2];
    r.m[3][3] = 1.0f;
    // The eye is limited first, because the aiming below works from its final position.
    BigBoss_ClampBehindPlane(&r, eye);
    BigBoss_AimCamera(this, pitch, yaw, roll, eye, matrix, camera, nullptr, 0, 0, 0);
}
