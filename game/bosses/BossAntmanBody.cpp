// The ant boss's body: the skin swarm over the holder's skeleton, its
// feeding from the ground swarm, its size and anchors, the suck into the
// ground, the kill check, the five ant holes, the companion's glow and the
// rings of held ground ants.
#include "game/bosses/BossAntman.h"

#include "davade/qo3d/qocharmodel.h"
#include "davade/qocore/qonamelookup.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/FrameworkTimer.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/bosses/BigBossManager.h"
#include "game/bosses/BossJoints.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/creatures/SwarmOps.h"
#include "game/creatures/crittersystem.h"
#include "game/gizmos/GizmoPlug.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The giant's layout pairs by joint name.
constexpr const char* kBossAntmanBodyPairs[9][2] = {
    {"RightShoulder", "RightArm"}, {"Spine", "RightArm"},       {"Spine1", "RightArm"},
    {"Hips", "RightArm"},          {"RightUpLeg", "RightArm"},  {"Neck", "RightArm"},
    {"Head", "RightArm"},          {"LeftShoulder", "LeftArm"}, {"Spine", "LeftArm"},
};

const void* BossAntmanBody_model(GameObject* ch) {
    return ch && ch->charInst ? static_cast<const void*>(ch->charInst->GetModel()) : nullptr;
}

// The record lives inside the boss, slot 1 for the shark and slot 0 for any other character, so
// the pointer stays good as long as the boss does. Only the joint count is refreshed here. A
// character without an instance or without joints gets null, which makes CreateSkin put off the
// skin.
const QoAnimPose* BossAntmanBody_pose(BossAntman* boss, GameObject* ch) {
    if (!ch || !ch->charInst || ch->charInst->jointCount <= 0)
        return nullptr;
    QoAnimPose& p = boss->poses[ch == boss->shark ? 1 : 0];
    p.jointCount = ch->charInst->jointCount;
    return &p;
}

// Names are compared without regard to case and the first match wins. Null entries in the name
// table are stepped over, and a model with no character model or no names answers -1 like a
// missing joint.
int32_t BossAntmanBody_joint(GameObject* ch, const char* name) {
    const QoScene* scene = ch && ch->charInst ? ch->charInst->GetModel() : nullptr;
    const QoCharModel* m = scene ? QoSceneCharModel(scene) : nullptr;
    if (!m || !m->jointNames || !name)
        return -1;
    const int32_t n = QoSceneJointCount(scene);
    for (int32_t j = 0; j < n; ++j)
        if (m->jointNames[j] && QoStrICmp(m->jointNames[j], name) == 0)
            return j;
    return -1;
}

constexpr BossAntmanCharOps kBossAntmanDefaultCharOps = {BossAntmanBody_model, BossAntmanBody_pose,
                                                         BossAntmanBody_joint};

// A joint group's indices: entries whose joint the model lacks are left out.
int32_t BossAntmanBody_resolve(GameObject* ch, const QoNameTableEntry* table, int32_t* out,
                               int32_t most) {
    // The table ends at its first null name or after most entries. Found indices are packed to the
    // front of out, so only the first n entries mean anything and callers must pass the returned
    // count along with the array.
    int32_t n = 0;
    for (int32_t i = 0; i < most && table[i].name; ++i) {
        const int32_t j = BossAntman_CharOps.joint(ch, table[i].name);
        if (j >= 0)
            out[n++] = j;
    }
    return n;
}

// The w of 1 marks a point. A caller that wants a direction has to clear w itself, as Suck does
// for its up vector.
VuVec BossAntmanBody_vu(float x, float y, float z) {
    VuVec v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = 1.0f;
    return v;
}

// The step must not be negative. The result stops exactly on the target and never passes it, which
// is what lets UpdateGlow test for arrival with ==.
float BossAntmanBody_toward(float value, float target, float step) {
    if (value < target)
        return std::min(value + step, target);
    return std::max(value - step, target);
}

// Both ends are included, so 26, 35 covers stage 26 and stage 35.
bool BossAntmanBody_inStages(int32_t stage, int32_t lo, int32_t hi) {
    return stage >= lo && stage <= hi;
}

}  // namespace

// constinit makes the table ready before any dynamic initialiser runs, so other static set-up may
// already call through it.
constinit BossAntmanCharOps BossAntman_CharOps = kBossAntmanDefaultCharOps;
void BossAntmanCharOpsReset() { BossAntman_CharOps = kBossAntmanDefaultCharOps; }

void BossAntman::FindSwarms() {
    if (!pit)
        return;
    // Each look-up stops once it has succeeded, and a ground swarm that isn't there yet is
    // searched for again on the next call. CreateSkin waits for both results.
    if (!ground)
        ground = Swarm_FindByName(pit, kAntmanGroundName);
    if (!critterKind)
        critterKind = pit->critterKind;
}

// ---- Skin ------------------------------------------------------------------

void BossAntman::UpdateAnchors(GameObject* holder) {
    // Without a holder the skin sits at the world origin, unrotated.
    if (holder)
        skinMatrix = holder->world;
    else
        QoMtxSetIdentity(&skinMatrix);
    skinAnchor = skinMatrix;
    // Only the 3x3 part is scaled. Row 3 is the position, and scaling it would move the skin away
    // from its holder instead of resizing it.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            skinAnchor.m[r][c] *= bugSizeScale;
    // suckAmount is zero or negative, so a collapse sinks the anchor while skinMatrix keeps the
    // holder's true place.
    skinAnchor.m[3][1] += suckAmount;
}

// Builds the skin once. Every early return before the skin exists leaves the state such that a
// later call tries again, so this can be called each update until the giant, its pose, the critter
// kind and the ground swarm are all there.
void BossAntman::CreateSkin() {
    if (skin || !antman || !critterKind || !ground)
        return;
    const QoAnimPose* giantPose = BossAntman_CharOps.pose(this, antman);
    if (!giantPose)
        return;
    UpdateAnchors(antman);
    SwarmSkinRecord record{};
    record.matrix = VuMtx{skinMatrix};
    record.mostAnts = kAntSkinMostAnts;
    record.ground = ground;
    record.settings = ground->settings;
    skin = CritterKind_CreateSkin(critterKind, &record);
    if (!skin)
        return;
    skinActive = 0;
    // The giant's pairs; a pair naming a joint the model lacks is left out.
    int32_t n = 0;
    for (const auto& pair : kBossAntmanBodyPairs) {
        const int32_t a = BossAntman_CharOps.joint(antman, pair[0]);
        const int32_t b = BossAntman_CharOps.joint(antman, pair[1]);
        if (a < 0 || b < 0)
            continue;
        giantPairs[2 * n] = a;
        giantPairs[2 * n + 1] = b;
        ++n;
    }
    // The ending pair comes right after the last pair that resolved. With all nine found it takes
    // entries 18 and 19, the last two of the array.
    giantPairs[2 * n] = giantPairs[2 * n + 1] = -1;
    GameObject* chars[2] = {antman, shark};
    // Layouts are added only in this one successful pass. A character that is missing or has no
    // pose here keeps layout -1, and SwitchHolder then refuses to hand it the skin. The joint
    // pairs go to the giant alone.
    for (int32_t i = 0; i < 2; ++i) {
        const QoAnimPose* p = chars[i] ? BossAntman_CharOps.pose(this, chars[i]) : nullptr;
        if (p)
            skinLayout[i] = Swarm_AddSkinLayout(skin, BossAntman_CharOps.model(chars[i]), p,
                                                i == 0 ? giantPairs : nullptr);
    }
    Swarm_SetSkinLayout(skin, skinLayout[skinHolder]);
    leftArmJointCount = BossAntmanBody_resolve(antman, g_bossLeftArmJoints, leftArmJoints, 7);
    rightArmJointCount = BossAntmanBody_resolve(antman, g_bossRightArmJoints, rightArmJoints, 7);
    headJointCount = BossAntmanBody_resolve(antman, g_bossHeadJoints, headJoints, 2);
}

int32_t BossAntman::CountLeftArm() { return 1000; }
int32_t BossAntman::CountRightArm() {
    return Swarm_CountOnJoints(skin, rightArmJoints, rightArmJointCount);
}
int32_t BossAntman::CountHead() { return Swarm_CountOnJoints(skin, headJoints, headJointCount); }

bool BossAntman::ReleaseLeftArm(int32_t flag) {
    if (!skin || !critterKind)
        return false;
    Swarm_ReleaseFromJoints(skin, critterKind->id, leftArmJoints, leftArmJointCount, flag);
    leftFilled = 0;
    return true;
}
// Clearing rightFilled makes UpdateFilled count the arm again, so it must regain 100 ants before
// it is full. False means nothing was released and the flag is unchanged.
bool BossAntman::ReleaseRightArm(int32_t flag) {
    if (!skin || !critterKind)
        return false;
    Swarm_ReleaseFromJoints(skin, critterKind->id, rightArmJoints, rightArmJointCount, flag);
    rightFilled = 0;
    return true;
}
bool BossAntman::ReleaseHead(int32_t flag) {
    if (!skin || !critterKind)
        return false;
    // As with the right arm, the head must be counted full again afterwards, here with 125 ants in
    // UpdateHeadFilled.
    Swarm_ReleaseFromJoints(skin, critterKind->id, headJoints, headJointCount, flag);
    headFilled = 0;
    return true;
}

void BossAntman::UpdateFilled() {
    leftFilled = 1;
    // The flag latches: once the arm has held 100 ants it stays filled even if ants leave, until
    // ReleaseRightArm clears it. The skin test comes first because CountRightArm passes skin on
    // unchecked.
    if (!rightFilled && skin && critterKind)
        rightFilled = CountRightArm() >= 100;
}

void BossAntman::UpdateHeadFilled() {
    if (!headFilled && skin && critterKind)
        headFilled = CountHead() >= 125;
}

void BossAntman::UpdateSwarmValues() {
    SwarmSharedA = (arm.stage == 18 || !leftFilled || !rightFilled) ? 0.5f : 0.0f;
    SwarmSharedB = skinHolder == 1 ? 0 : 10;
}

// Turns the ground ants that reached the giant since the last call into skin ants. Arrivals times
// a rate go into bugsToAdd, which keeps fractions between updates, and whole ants are then taken
// out of it and placed on the skin.
void BossAntman::FeedSkin() {
    if (!pit)
        return;
    if (!skin || !fight.antFightActive) {
        // Ants still waiting are dropped here, so a new fight doesn't begin with a leftover
        // balance.
        bugsToAdd = 0.0f;
        return;
    }
    const int32_t stage = arm.stage;
    int32_t n = 0;
    if (ground) {
        // The arrivals are cleared even in stages 26 to 35, where they count as none. Otherwise
        // they would pile up and be fed in one lump once those stages end.
        n = BossAntmanBody_inStages(stage, 26, 35) ? 0 : ground->stateCounts[17];
        ground->stateCounts[17] = 0;
    }
    // fillScale is the value left by the previous call. With both feed rates at 1 and a half-full
    // skin, the rate is 1, then 3 for being under 0.85, then 1.5 after the halving, so ten
    // arrivals add 15 ants. fillScale is not clamped: 1536 ants give 2.0 and the blend runs on
    // past feedRateFull.
    float rate = (1.0f - fillScale) * fight.feedRateEmpty + fillScale * fight.feedRateFull;
    if (fillScale < 0.85f)
        rate *= 3.0f;
    else if (notReady)
        rate *= 2.0f;
    if (skin->skin->count > 1024)
        rate *= 0.25f;
    rate *= 0.5f;
    if (SwarmSharedC)
        rate *= 0.5f;
    bugsToAdd += float(n) * rate;
    if (fight.riderState > 3) {
        const SwarmSkin* k = skin->skin;
        const int32_t layout = k->currentLayout;
        const int32_t segments = layout >= 0 ? k->layouts[layout].segmentCount : 0;
        // Until riderState passes 3 ants are only saved up, not placed. If the swarm refuses an
        // ant the loop stops, and the balance stays for the next update.
        while (bugsToAdd >= 1.0f) {
            SwarmSkinSpawn spawn{};
            spawn.segment = 0;
            // The random fraction can be exactly 1, which with 12 segments would give index 12, so
            // it is held to 11. The giant uses segment 0 unless SwarmSharedC is set.
            if (segments > 0 && (skinHolder == 1 || SwarmSharedC))
                spawn.segment =
                    std::min(int32_t(BossAntman_Random15() * float(segments)), segments - 1);
            spawn.u = spawn.v = 0.5f;
            spawn.turn = uint16_t(BossAntman_Random15() * 65535.0f);
            if (!Swarm_AddSkinAnt(skin, &spawn))
                break;
            bugsToAdd -= 1.0f;
        }
    }
    // The cap applies after placing, so it limits what is carried over and not what one update may
    // add. It is lifted while the shark holds the skin and in stage 22.
    if (skinHolder == 0 && stage != 22)
        bugsToAdd = std::min(bugsToAdd, kAntBugsToAddCap);
    const float c = float(skin->skin->count);
    if (stage == 22 || stage == 23 || stage == 29) {
        skin->shedding = 0.0f;
    } else {
        constexpr float lo = 450.0f, hi = 768.0f;
        // Shedding grows in a straight line between 450 and 768 ants: 609 ants give 159 * 0.1 /
        // 318 = 0.05. At 450 or fewer nothing is shed, so a thin skin is left to grow.
        skin->shedding = c > hi ? 0.1f : (c > lo ? (c - lo) * 0.1f / (hi - lo) : 0.0f);
    }
    fillScale = c / kAntSkinFullCount;
}

void BossAntman::UpdateSize() {
    if (!skin)
        return;
    const float c = float(skin->skin->count);
    // The shark's scale is set at once, while the giant's eases towards a size that follows the
    // ant count: an empty skin aims for about 0.97 and 1024 ants for 1.75.
    if (skinHolder == 1)
        bugSizeScale = arm.stage == 29 ? 1.75f : 0.75f;
    else
        bugSizeScale =
            Boss_Approach(bugSizeScale, std::max((c + 1280.0f) * 1.75f / 2304.0f, 0.875f), 0.025f);
    // The anchors must follow the new scale, since UpdateAnchors multiplies it into skinAnchor,
    // which is handed to the skin just below.
    UpdateAnchors(Holder());
    // Outside a fight or a collapse the skin keeps its last matrix and no longer follows the
    // holder.
    if (fight.antFightActive || collapsing) {
        skin->skin->matrix = VuMtx{skinAnchor};
        skin->skin->matrixChanged = 0;
    }
    skin->skin->spread = Boss_Approach(skin->skin->spread, skinTarget, 0.025f);
}

void BossAntman::Suck() {
    if (!skin || !pit)
        return;
    // A new request restarts the fall from rest, even if a collapse is already running. Clearing
    // the flag keeps the fall from restarting on every update.
    if (suckRequested) {
        suckRequested = 0;
        suckRate = 0.0f;
        collapsing = 1;
        suckAmount = 0.0f;
    }
    if (!collapsing)
        return;
    // The speed is updated before the distance, so the sinking accelerates. With dt at 0.1 the
    // first update gives speed -0.245 and offset -0.0245, the second -0.49 and -0.0735.
    suckRate += -2.45f * dt;
    suckAmount += suckRate * dt;
    float a = 0.0f, b = 0.5f;
    if (arm.stage == 27)
        a = 0.75f, b = 0.9f;
    else if (arm.stage == 35)
        a = 0.5f, b = 0.9f;
    // The point comes from skinMatrix and not skinAnchor, so the place the ants are drawn to
    // doesn't sink along with the skin.
    const VuVec point =
        BossAntmanBody_vu(skinMatrix.m[3][0], skinMatrix.m[3][1], skinMatrix.m[3][2]);
    VuVec up = BossAntmanBody_vu(0.0f, 1.0f, 0.0f);
    up.w = 0.0f;
    Swarm_DrawIntoGround(skin, critterKind ? critterKind->id : 0, &point, &up, a, b);
    // The collapse ends when the last ant is gone, not after a set time. Until then collapsing
    // keeps every hole shut and KillCheck quiet.
    if (skin->skin->count == 0) {
        collapsing = 0;
        suckAmount = 0.0f;
        skinActiveTime = 0.0f;
    }
}

void BossAntman::KillCheck() {
    // A killDelay of exactly 0 turns the check off.
    if (!skin || fight.killDelay == 0.0f || collapsing || skin->skin->count <= 0)
        return;
    // killRequested latches, so one closing of the holes raises a single request and a single
    // count. With a delay of 2, the holes must have stayed closed for 2 seconds; one fully open
    // hole sets the time back to 0.
    if (!anyHoleOpen && holesClosedTime >= fight.killDelay && !fight.killRequested) {
        fight.killRequested = 1;
        ++BossAntman_Record.collapses;
    }
}

// ---- Holes -----------------------------------------------------------------

void BossAntman::UpdateHoles() {
    // Hole states are 0 closed, 1 half open and 2 open. They are worked out first because the
    // flinch, the emission and the closed time below all read them.
    for (int32_t i = 0; i < kAntHoles; ++i) {
        holeState[i] = fight.holeEnabled[i] ? 2 : 0;
        GizmoPlug* plug = GizmoPlug_From(holePlugs[i]);
        if (plug && plug->pluggedMask) {
            holeState[i] = 0;
            for (const PlugItem& item : items)
                if (item.gizmo && item.holder == holePlugs[i] && item.shake > 0.05f)
                    holeState[i] = 1;
        }
        if (collapsing)
            holeState[i] = 0;
    }
    const bool fighting = fight.antFightActive && arm.stage != 9;
    for (int32_t i = 0; i < kAntHoles; ++i) {
        // This catches the moment an enabled hole stops being fully open, so a plug that starts
        // jittering afterwards doesn't cause a second flinch. holeWasOpen is updated outside
        // fights too, so no stale change fires when one starts.
        if (fighting && fight.holeEnabled[i] && holeWasOpen[i] && holeState[i] != 2)
            arm.flinch = 1;
        holeWasOpen[i] = holeState[i] == 2;
    }
    if (pit && ground) {
        // These stages stop the emission but leave holeState alone. A hole that is open therefore
        // still counts as open for holesClosedTime, and the stage itself brings no kill closer.
        const bool allClosed = BossAntmanBody_inStages(arm.stage, 26, 35) || arm.stage == 9;
        for (int32_t i = 0; i < kAntHoles; ++i) {
            const int32_t state = allClosed ? 0 : holeState[i];
            if (state == 0) {
                if (holeEmitters[i])
                    Swarm_RemoveEmitter(ground, &holeEmitters[i]);
                continue;
            }
            if (holePlugs[i]) {
                const QoVec at = {holePlugs[i]->position.x, holePlugs[i]->position.y,
                                  holePlugs[i]->position.z};
                EmitFromHole(&at, 12.0f, i, state == 2);
            }
        }
    }
    anyHoleOpen = 0;
    for (int32_t s : holeState)
        if (s == 2)
            anyHoleOpen = 1;
    holesClosedTime = anyHoleOpen ? 0.0f : holesClosedTime + dt;
    // Bursts.
    for (int32_t i = 0; i < kAntHoles; ++i) {
        // A burst exists only while its time is above 0. Clearing the delay and the carry as well
        // keeps an ended burst from leaking into the next one.
        if (fight.holeBurstTime[i] <= 0.0f) {
            fight.holeBurstDelay[i] = fight.holeBurstTime[i] = fight.holeEmitCarry[i] = 0.0f;
            continue;
        }
        if (!(fight.holeBurstDelay[i] <= 0.0f || FrameworkTimerTick(&fight.holeBurstDelay[i])))
            continue;
        if (FrameworkTimerTick(&fight.holeBurstTime[i]))
            continue;
        GizmoPlug* plug = GizmoPlug_From(holePlugs[i]);
        if (!plug)
            continue;
        // The hole's state was already worked out above, so a hole blown free here counts as open
        // from the next update.
        if (plug->pluggedMask) {
            GizmoPlug::Unplug(plug);
            plug->SetVisible(1);
            for (PlugItem& item : items)
                if (item.holder == holePlugs[i] && item.state >= 6 && item.state <= 7)
                    item.state = 8;
        }
        // A burst gives 200 ants a second. At dt 1/60 that is 3.33: three ants now, and 0.33
        // carried to the next update.
        float k = dt * 200.0f + fight.holeEmitCarry[i];
        for (; k >= 1.0f && ground; k -= 1.0f) {
            const float s = BossAntman_Random15() * 4.8f;
            SwarmSpawn spawn{};
            QoMtxSetIdentity(&spawn.matrix);
            QoMtxSetRotY(&spawn.matrix, int32_t(BossAntman_Random15() * 65535.0f));
            spawn.matrix.m[3][0] = plug->position.x;
            spawn.matrix.m[3][1] = plug->position.y;
            spawn.matrix.m[3][2] = plug->position.z;
            spawn.matrix.m[3][3] = 1.0f;
            spawn.velocity[0] = (BossAntman_Random15() - 0.5f) * s * 0.2f;
            spawn.velocity[1] = BossAntman_Random15() * s;
            spawn.velocity[2] = (BossAntman_Random15() - 0.5f) * s * 0.2f;
            spawn.weight = 0.25f;
            Swarm_AddCritter(ground, &spawn);
        }
        // Without a ground swarm the loop takes nothing off, so only the fraction is kept and no
        // backlog builds up.
        fight.holeEmitCarry[i] = std::max(k - std::floor(k), 0.0f);
    }
    PushFromHoles();
}

void BossAntman::EmitFromHole(const QoVec* position, float rate, int32_t hole, bool open) {
    if (!ground || hole < 0 || hole >= kAntHoles)
        return;
    if (!open) {
        // The emitter goes on by itself once added, so the stored handle keeps each further update
        // from adding another.
        if (!holeEmitters[hole]) {
            SwarmEmitter e{};
            e.position = BossAntmanBody_vu(position->x, position->y, position->z);
            e.rate = rate;
            Swarm_AddEmitter(ground, &e, &holeEmitters[hole], 0);
        }
        return;
    }
    holeEmitAcc[hole] += rate * dt;
    // The loop runs while the balance is above 0, so the first ant comes at once and the balance
    // then goes negative. At rate 12 and dt 1/60 each update adds 0.2, which makes about one ant
    // every five updates.
    while (holeEmitAcc[hole] > 0.0f) {
        holeEmitAcc[hole] -= 1.0f;
        const float s = BossAntman_Random15() * 1.8f;
        SwarmSpawn spawn{};
        QoMtxSetRotY(&spawn.matrix, int32_t(BossAntman_Random15() * 65535.0f));
        spawn.matrix.m[3][0] = position->x;
        spawn.matrix.m[3][1] = position->y;
        spawn.matrix.m[3][2] = position->z;
        spawn.matrix.m[3][3] = 1.0f;
        spawn.velocity[0] = (BossAntman_Random15() - 0.5f) * s * 0.8f;
        spawn.velocity[1] = BossAntman_Random15() * s + 0.5f;
        spawn.velocity[2] = (BossAntman_Random15() - 0.5f) * s * 0.8f;
        spawn.weight = 0.25f;
        Swarm_AddCritter(ground, &spawn);
    }
}

void BossAntman::PushFromHoles() {
    for (GameObject* ch : PlayerCharacters) {
        if (!ch)
            continue;
        for (GizmoBase* plug : holePlugs) {
            if (!plug)
                continue;
            const float dx = ch->pos.x - plug->position.x, dz = ch->pos.z - plug->position.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            // Distance is measured on the ground plane only. A character exactly on the centre is
            // skipped, as there is no direction to push in and the division below would be by
            // zero.
            if (d >= 0.5f || d <= 0.0f)
                continue;
            const float nx = dx / d, nz = dz / d;
            const float along = ch->vel.x * nx + ch->vel.z * nz;
            // This sets the outward speed to exactly 1, whatever it was: a character running in at
            // 3 has along -3 and gets 4 added. Motion across that direction is kept.
            ch->vel.x += (1.0f - along) * nx;
            ch->vel.z += (1.0f - along) * nz;
        }
    }
}

void BossAntman::RegisterHoles() {
    if (!ground)
        return;
    for (int32_t i = 0; i < kAntHoles; ++i) {
        // Each hole is registered once, and one whose plug isn't found yet is tried again on the
        // next call.
        if (!holePlugs[i] || holeRingPlaced[i])
            continue;
        const VuVec at = BossAntmanBody_vu(holePlugs[i]->position.x, holePlugs[i]->position.y,
                                           holePlugs[i]->position.z);
        Swarm_AddHole(ground, &at, 1.0f);
        holeRingPlaced[i] = 1;
    }
}

// ---- Glow, marks, activity -------------------------------------------------

void BossAntman::UpdateGlow() {
    if (!brumm || !pit)
        return;
    const float step = 0.8f * dt;
    glowAlpha = BossAntmanBody_toward(glowAlpha, glowAlphaTarget, step);
    // On arrival a new random target is drawn, 0.25 to 0.40 for the alpha and 0.35 to 0.50 for the
    // size, so the glow keeps wandering.
    if (glowAlpha == glowAlphaTarget)
        glowAlphaTarget = 0.25f + BossAntman_Random15() * 0.15f;
    glowSize = BossAntmanBody_toward(glowSize, glowSizeTarget, step);
    if (glowSize == glowSizeTarget)
        glowSizeTarget = 0.35f + BossAntman_Random15() * 0.15f;
    glowBlend = BossAntmanBody_toward(glowBlend, glowBlendTarget, 2.0f * dt);
    glowBlendTarget = glowBlend > 0.5f ? 0.0f : 1.0f;
    static constexpr uint8_t kFrom[4] = {0xFF, 0x66, 0xFF, 0xE7};
    static constexpr uint8_t kTo[4] = {0xFF, 0x2C, 0xD6, 0xFF};
    for (int32_t i = 0; i < 4; ++i)
        glowColour[i] = uint8_t((1.0f - glowBlend) * kFrom[i] + glowBlend * kTo[i]);
    static constexpr float kWobble0[10] = {0.843f, 0.93f, 0.855f, 0.994f, 1.2f,
                                           1.132f, 1.18f, 1.008f, 0.968f, 1.083f};
    static constexpr float kWobble1[10] = {1.983f, 1.2f,   1.001f, 1.047f, 1.012f,
                                           1.116f, 0.842f, 0.97f,  1.117f, 0.953f};
    // The phases are 16-bit and wrap round on purpose. At 16384 a second, wobblePhase comes back
    // to its start about every four seconds.
    arm.wobblePhase = int16_t(arm.wobblePhase + int32_t(16384.0f * dt));
    for (int32_t i = 0; i < 10; ++i) {
        arm.wobble[0][i] = int16_t(arm.wobble[0][i] + int32_t(65536.0f * dt * kWobble0[i]));
        arm.wobble[1][i] = int16_t(arm.wobble[1][i] + int32_t(131072.0f * dt * kWobble1[i]));
    }
    if (ground) {
        const float speedSq = brumm->vel.x * brumm->vel.x + brumm->vel.z * brumm->vel.z;
        // The compare is on squared speed, so 0.01 means a speed of 0.1.
        const bool moving = speedSq >= 0.01f;
        const float level = moving ? 0.0f : -1.0f;
        const VuVec at = BossAntmanBody_vu(brumm->pos.x, brumm->pos.y, brumm->pos.z);
        // The point ahead is offset by the whole velocity and not by velocity times dt, so it
        // reaches further the faster the companion moves.
        const VuVec ahead = BossAntmanBody_vu(
            brumm->pos.x + brumm->vel.x, brumm->pos.y + brumm->vel.y, brumm->pos.z + brumm->vel.z);
        Swarm_Disturb(ground, &at, 1.5f, 0.1f, level);
        Swarm_Disturb(ground, &ahead, 1.0f, 0.1f, level);
        const auto near = [this](const GameObject* ch) {
            const float dx = ch->pos.x - brumm->pos.x, dz = ch->pos.z - brumm->pos.z;
            return ch != brumm && dx * dx + dz * dz < 1.5f * 1.5f;
        };
        for (GameObject* ch : PlayerCharacters) {
            if (!ch || !near(ch))
                continue;
            Swarm_Disturb(ground, &at, 1.5f, 0.1f, level);
            const VuVec p =
                BossAntmanBody_vu(ch->pos.x + brumm->vel.x, ch->pos.y, ch->pos.z + brumm->vel.z);
            Swarm_Disturb(ground, &p, 0.75f, 0.1f, level);
        }
        Swarm_Disturb(ground, &at, 0.75f, 0.1f, 1.0f);
        if (moving)
            for (GameObject* ch : PlayerCharacters)
                if (ch && near(ch)) {
                    const VuVec p = BossAntmanBody_vu(ch->pos.x, ch->pos.y, ch->pos.z);
                    Swarm_Disturb(ground, &p, 0.75f, 0.1f, 1.0f);
                }
    }
    brumm->animOverrideKind[3] = 2;
    brumm->animOverride[3] = 231;
}

void BossAntman::MarkGiantFeet() {
    // Only the giant marks the ground; while the shark holds the skin nothing is disturbed here.
    if (!fight.antFightActive || collapsing || skinHolder != 0 || !antman || !ground)
        return;
    const VuVec at = BossAntmanBody_vu(antman->pos.x, antman->pos.y, antman->pos.z);
    Swarm_Disturb(ground, &at, 1.5f, -1.0f, 0.0f);
}

void BossAntman::UpdateSkinActivity() {
    skinActive = skin && skin->skin->count > 0;
    skinActiveTime = skinActive ? skinActiveTime + dt : 0.0f;
}

void BossAntman::UpdateSwarmLimits() {
    if (!skinActive)
        return;
    // skinActiveTime comes from UpdateSkinActivity, which sets it to 0 when the skin is empty. The
    // limit is 0 for the first 5 seconds, int(7.5) = 7 at 10 seconds and 15 from 15 seconds on.
    // With no active skin both limits keep their last values.
    const float b = std::clamp((skinActiveTime - 5.0f) / 10.0f, 0.0f, 1.0f);
    SwarmWalkerLimit1 = int32_t(15.0f * b);
    SwarmWalkerLimit2 = 30;
}

void BossAntman::UpdateGroundSpeed() {
    if (!ground)
        return;
    // Stages above 25 are always fast during a fight, while stages 3 to 25 are fast only when
    // notReady is set.
    const bool fast = fight.antFightActive && (arm.stage > 25 || (arm.stage > 2 && notReady));
    ground->speedFactor = Boss_Approach(ground->speedFactor, fast ? 2.0f : 1.0f, 0.025f);
}

void BossAntman::RiderAttractor() {
    if (!pit || !ground)
        return;
    if (skin && rider) {
        VuVec at = BossAntmanBody_vu(rider->pos.x, rider->pos.y, rider->pos.z);
        // Outside the fight and in stages 27 to 35 the ants are drawn to a fixed point instead of
        // the rider. With no skin or no rider the slot is released.
        if (!fight.antFightActive || BossAntmanBody_inStages(arm.stage, 27, 35))
            at = BossAntmanBody_vu(0.0f, 0.0f, 28.0f);
        Swarm_SetAttractor(ground, 2, &at, 0.5f);
    } else {
        Swarm_ReleaseAttractor(ground, 2);
    }
}

void BossAntman::FollowPose() {
    if (!skin || !critterKind || !(fight.antFightActive || collapsing))
        return;
    GameObject* h = Holder();
    if (!h)
        return;
    // The pose uses the matrix UpdateSize stored in the skin, so UpdateSize has to run earlier in
    // the frame for the ants to sit on the holder's current place.
    Swarm_PoseSkin(skin, BossAntman_CharOps.model(h), BossAntman_CharOps.pose(this, h),
                   &skin->skin->matrix, 0);
    if (!skin->skin->staticFlag)
        Swarm_UpdateSkin(skin);
}

void BossAntman::SwitchHolder() {
    // bossCharacter is the giant even while the shark holds the skin.
    bossCharacter = antman;
    if (!skin || skinHolderWanted == skinHolder || skinHolderWanted < 0 || skinHolderWanted > 1)
        return;
    GameObject* wanted = skinHolderWanted == 1 ? shark : antman;
    // A refused switch leaves skinHolderWanted as it is, so the request stays pending and is
    // tested again on the next call.
    if (!wanted || skinLayout[skinHolderWanted] == -1)
        return;
    // Skin ants are placed on segments of the current layout, so they are cleared before another
    // layout takes over. FeedSkin then fills the new holder from nothing.
    if (skin->skin->count > 0)
        Swarm_ClearSkin(skin);
    skinHolder = skinHolderWanted;
    Swarm_SetSkinLayout(skin, skinLayout[skinHolder]);
}

// ---- Rings -----------------------------------------------------------------

namespace {

Swarm* BossAntmanBody_ringGround(const AntRing* ring) {
    return ring && ring->boss ? ring->boss->ground : nullptr;
}

}  // namespace

void AntRing_Release(AntRing* ring) {
    Swarm* g = BossAntmanBody_ringGround(ring);
    if (!ring)
        return;
    // The held flag is cleared while the handle can still be looked up, and only then is the ant
    // untracked. Handles are zeroed even when there is no ground swarm, so the ring always ends up
    // empty.
    for (uint32_t& h : ring->members) {
        if (!h)
            continue;
        if (g) {
            if (SwarmCritter* c = Swarm_GetCritter(g, h))
                c->flags &= uint8_t(~kSwarmCritterHeld);
            Swarm_Untrack(g, h);
        }
        h = 0;
    }
}

void AntRing_AddMember(AntRing* ring, const QoVec* point, int32_t kind, int32_t mode,
                       uint16_t turn) {
    Swarm* g = BossAntmanBody_ringGround(ring);
    // Only the leader in slot 0 is made here, and an existing leader is never replaced.
    // AntRing_Place fills the other 15 slots around it.
    if (!ring || ring->members[0] || !ring->boss->skin || !g || !point)
        return;
    const VuVec at = BossAntmanBody_vu(point->x, point->y, point->z);
    SwarmCritter* c = Swarm_CreateCritter(g, &at, 0, kind, mode, 0, 0, turn);
    if (!c)
        return;
    ring->members[0] = Swarm_Track(g, c);
    c->flags |= kSwarmCritterHeld;
}

void AntRing_Place(AntRing* ring, const QoVec* point, float radius, bool keep, int32_t mode) {
    Swarm* g = BossAntmanBody_ringGround(ring);
    if (!ring || !g || !point)
        return;
    ring->radius = Boss_Approach(ring->radius, radius, 0.025f);
    SwarmCritter* first = ring->members[0] ? Swarm_GetCritter(g, ring->members[0]) : nullptr;
    const auto drop = [&]() {
        Swarm_Untrack(g, ring->members[0]);
        ring->members[0] = 0;
        first = nullptr;
    };
    // A leader that has drifted 0.5 or more from the point on either axis is given up. Slot 0 is
    // then free, and AntRing_AddMember can make a new one.
    if (first && (std::fabs(first->x - point->x) >= 0.5f || std::fabs(first->z - point->z) >= 0.5f))
        drop();
    if (first && !keep && (first->flags & kSwarmCritterState) && first->z > 12.0f &&
        first->z < 20.0f)
        drop();
    // Without a leader the other members stay where they are, since their places, kind and turn
    // are all taken from it.
    if (!first)
        return;
    const float groundY = Swarm_GetGroundHeight(g, nullptr);
    for (int32_t k = 1; k < kAntRingMembers; ++k) {
        SwarmCritter* c = ring->members[k] ? Swarm_GetCritter(g, ring->members[k]) : nullptr;
        // A handle that no longer finds its ant is treated like an empty slot, so lost members are
        // replaced on each call.
        if (!c) {
            const VuVec at = BossAntmanBody_vu(first->x, groundY, first->z);
            c = Swarm_CreateCritter(g, &at, 0, first->kind, 0, 0, 0, first->turn);
            ring->members[k] = c ? Swarm_Track(g, c) : 0;
            if (!c)
                continue;
        }
        // Fifteen members share a full turn of 65536: 15 * 4369 = 65535, about 24 degrees apart.
        // Member 1 stands at angle 0 and member 15 at 61166, about 336 degrees.
        const int32_t a = (k - 1) * 4369;
        c->x = first->x + ring->radius * QoCosAng(a);
        c->z = first->z + ring->radius * QoSinAng(a);
        c->y = groundY;
        c->turn = first->turn;
        c->flags |= kSwarmCritterHeld;
    }
    // A mode of -1 leaves the members' modes alone. Otherwise only the mode bits are replaced, so
    // the held flag set above survives.
    if (mode != -1)
        for (uint32_t h : ring->members)
            if (SwarmCritter* c = h ? Swarm_GetCritter(g, h) : nullptr)
                c->flags = uint8_t((c->flags & ~kSwarmCritterMode) |
                                   ((mode << kSwarmCritterModeShift) & kSwarmCritterMode));
}

void AntRing_SetMember(AntRing* ring, const QoVec* point, uint16_t turn) {
    Swarm* g = BossAntmanBody_ringGround(ring);
    // A ground swarm can only come from a ring that isn't null, so testing g first also guards the
    // read of members.
    SwarmCritter* c = g && ring->members[0] ? Swarm_GetCritter(g, ring->members[0]) : nullptr;
    if (!c || !point)
        return;
    c->x = point->x;
    c->y = point->y;
    c->z = point->z;
    c->turn = turn;
}

bool AntRing_GetMember(AntRing* ring, QoVec* point, uint16_t* turn) {
    // Either output may be null. On false neither is written, so the caller's old values remain.
    Swarm* g = BossAntmanBody_ringGround(ring);
    SwarmCritter* c = g && ring->members[0] ? Swarm_GetCritter(g, ring->members[0]) : nullptr;
    if (!c)
        return false;
    if (point)
        *point = {c->x, c->y, c->z};
    if (turn)
        *turn = c->turn;
    return true;
}

void AntRing_Shake(AntRing* ring, float x1, float x2, float z1, float z2, float k) {
    Swarm* g = BossAntmanBody_ringGround(ring);
    SwarmCritter* c = g && ring->members[0] ? Swarm_GetCritter(g, ring->members[0]) : nullptr;
    if (!c || !(c->z > z1 && c->z < z2) || c->x < x1 || c->x > x2)
        return;
    const float middle = 0.5f * (x1 + x2);
    // Keeps the leader out of a wedge that widens from z1 onwards, up to half the strip's width.
    // With x from -2 to 2, z1 at 0 and k at 0.5, a leader at z 2 must be 1 from the middle, so x
    // 0.5 becomes 1. One exactly in the middle goes to the lower side.
    const float least = std::min((c->z - z1) * k, 0.5f * (x2 - x1));
    const bool upper = c->x > middle;
    const float side = upper ? 1.0f : -1.0f;
    if (std::fabs(c->x - middle) < least)
        c->x = middle + side * least;
    // A turn pointing back across the middle is zeroed.
    const float headingX = QoSinAng(c->turn);
    if (headingX * side < 0.0f)
        c->turn = 0;
}
