/*
 * Runs the tornado fight as a state machine stepped once per update. Update serves the arena
 * first, waits for the start message, then finds the boss, sets up the vortex and moves the
 * tornado, and lets the puppets, debris and chests follow, so those use the state just chosen.
 * SetState records a change; the next UpdateTornado carries it out through EnterState, which picks
 * the animation and the time limit. Damage arrives through the skeleton's health, which CheckHits
 * compares with hitsLeft and writes back.
 */
#include "game/bosses/BossMallick.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AIGameHooks.h"
#include "game/bosses/BigBossManager.h"
#include "game/bosses/BossAttack.h"
#include "game/bosses/Vortex.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/Bolts.h"
#include "game/gameplay/ProjectileSkip.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/TargetingSwitch.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamemaths.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/character.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

constinit BossMallickRecord BossMallick_Record;

namespace {

constexpr float kMallickStartDelay = 3.0f;
// Squared distances, so no root is needed: the near band runs from 1 to 2.4 units, which is 1 to
// 5.76 squared, with both ends excluded.
constexpr float kMallickNearMin2 = 1.0f;
constexpr float kMallickNearMax2 = 2.4f * 2.4f;
constexpr float kMallickAccel = 0.05f;
// The tornado's velocity is a step per update, not per second, as it is added to the position
// without dt; at this cap 1 unit takes 250 updates.
constexpr float kMallickSpeedCap = 0.004f;
constexpr float kMallickHitCooldown = 0.2f;
constexpr float kMallickHitFlicker = 0.7f;
constexpr float kMallickLeanRange = 4.0f;
constexpr float kMallickLeanStrength = 3.0f;
constexpr float kMallickFlicker = 0.7f;
constexpr int32_t kMallickPuppetState = 147;
constexpr uint64_t kMallickItemSuperCarry = 0x4000000;

// The order matters: UpdateChests brings back the first three, while the last two just have to be
// blown up before it starts.
const char* const kMallickChestNames[5] = {"iCHEST_FIN1", "iCHEST_FIN2", "iCHEST_FIN",
                                           "iSHIELD_BLOW", "iSHIELD_BLOW1"};

QoVec BossMallick_xyz(const QoMtx& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// A zero vector is left as it is, which avoids a division by zero.
void BossMallick_normalise3(float* v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0f)
        for (int32_t k = 0; k < 3; ++k)
            v[k] /= l;
}

// An orthonormal matrix with the up axis and the translation.
void BossMallick_frameAround(float ux, float uy, float uz, const QoVec& at, QoMtx* out) {
    // Straight up (0, 1, 0) gives side (1, 0, 0) and front (0, 0, 1), so an upright effect gets
    // the identity rotation.
    float up[3] = {ux, uy, uz};
    BossMallick_normalise3(up);
    // The side axis: up crossed with world z (world x when up runs along z),
    // then the front: side crossed with up.
    float side[3] = {up[1], -up[0], 0.0f};
    if (side[0] * side[0] + side[1] * side[1] < 1e-12f) {
        side[0] = 1.0f;
        side[1] = 0.0f;
    }
    BossMallick_normalise3(side);
    float front[3] = {side[1] * up[2] - side[2] * up[1], side[2] * up[0] - side[0] * up[2],
                      side[0] * up[1] - side[1] * up[0]};
    BossMallick_normalise3(front);
    *out = QoMtx{};
    for (int32_t k = 0; k < 3; ++k) {
        out->m[0][k] = side[k];
        out->m[1][k] = up[k];
        out->m[2][k] = front[k];
    }
    out->m[3][0] = at.x;
    out->m[3][1] = at.y;
    out->m[3][2] = at.z;
    out->m[3][3] = 1.0f;
}

// The boss keeps the handle between updates, so a running effect is carried on instead of started
// anew. A negative def, or no current effect system, leaves the handle untouched.
void BossMallick_keepVfx(int32_t* handle, int32_t def, const QoMtx* m) {
    VfxThing* vfx = VfxThing::Current();
    if (vfx && def >= 0)
        vfx->StartOrUpdate(handle, def, m);
}

QoMtx BossMallick_at(const QoVec& p) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
    return m;
}

void BossMallick_log(const char* line) {
    char text[128];
    std::snprintf(text, sizeof text, "tornado: %s\n", line);
    QoDebugPrint(text);
}

// The second collision mask of the character's physics shape opens to all.
void BossMallick_openMask(GameObject* ch) {
    if (ch && ch->body)
        if (Geom* g = ch->body->GetGeom())
            g->SetAuxMask(0xFFFF);
}

float BossMallick_duration(const GameObject* ch, int32_t anim) {
    return ch ? CharAnim_GetDuration(ch->typeIndex, anim, 0.0f, 0.0f, 0) : 0.0f;
}

}  // namespace

// ---- Construction and set-up ----

BossMallick::BossMallick(BigBossManager* owner) : BigBoss(owner) { Init(); }

BigBoss* BossMallick_Make(BigBossManager* manager, int32_t) { return new BossMallick(manager); }

void BossMallick_Register() { BigBossManager_RegisterBoss(BossClass::Mallick, BossMallick_Make); }

// Init looks up three of these samples by the same spelling, so a renamed sound must change in
// both places.
void BossMallick_RegisterLevelSounds(WorldInfo* level) {
    for (const char* name : {"Tornado_lo_LP", "Tornado_LP_hi", "Tornado_LP", "QuennaPowerUp",
                             "QuennaPowerDown", "QuennaBreath", "QuennaPain"})
        LevelSfx_Register(level, nullptr, name, -1);
}

WorldInfo* BossMallick::World() const { return worldInfo ? worldInfo : WorldInfo_Current; }

GameObject* BossMallick::FindChar(const char* name) const {
    WorldInfo* w = World();
    return AISys_FindCharByName(w ? w->aiSys : nullptr, name);
}

// Runs from the constructor and again from Reset, so a vortex or swirl group left from the last
// run is given back to the manager before its pointer is replaced.
void BossMallick::Init() {
    stateTime = 0.0f;
    hitsLeft = 5;
    stateDuration = 0.0f;
    runTime = 0.0f;
    anim = 1;
    hitCooldown = 0.0f;
    tornadoAI = 1;
    tornadoVfx = 1;
    revealTimer = 0.0f;
    state = kMallickOff;
    prevState = kMallickOff;
    revealCount = 0;
    bossCharacter = nullptr;
    tornadoVel = {0.0f, 0.0f, 0.0f, 1.0f};
    if (vortex && manager)
        manager->RemoveAttack(vortex);
    vortex = nullptr;

    auto message = [](const char* name) {
        return ZUBOMessageSys::FindOrAdd(Game_MessageSys, {name, 0, nullptr});
    };
    startMsg = message("StartTornadoBoss");
    hitsMsg = message("MallickHits");
    recoilMsg = message("MallickRecoil");
    statueFallMsg = message("StatueFall");
    pulledMsg = message("Pulled");

    WorldInfo* w = World();
    AISys* ai = w ? w->aiSys : nullptr;
    // The result points into the AI system's locator, not at a copy, so it is good only as long as
    // that locator lives. A locator that is not found gives null, and the users of these pointers
    // test for it.
    auto locator = [ai](const char* name) -> const QoVec* {
        AILOCATOR* l = ai ? AISys_GetLocatorPos(ai, name) : nullptr;
        return l ? &l->position : nullptr;
    };
    spawnLoc = locator("BossSpawnLoc");
    centreLoc = locator("CentreLoc");
    debrisVfx1 = Vfx_FindByName("MELVA_DEBRIS_01");
    debrisVfx2 = Vfx_FindByName("MELVA_DEBRIS_02");
    torchVfx = Vfx_FindByName("Torch_Vintaro_01");
    potVfx = Vfx_FindByName("Torch_Vintaro_02");
    armDustVfx = Vfx_FindByName("MAK_ARM_DUST");
    auto sample = [](const char* name) {
        return g_soundInterface ? g_soundInterface->FindSample(name) : -1;
    };
    powerUpSound = sample("QuennaPowerUp");
    powerDownSound = sample("QuennaPowerDown");
    breathSound = sample("QuennaBreath");
    std::fill(std::begin(debrisHandles), std::end(debrisHandles), -1);
    std::fill(std::begin(armDustHandles), std::end(armDustHandles), -1);
    std::fill(std::begin(torchHandles), std::end(torchHandles), -1);
    std::fill(std::begin(potHandles), std::end(potHandles), -1);
    bodyDebrisHandle = -1;
    char name[24];
    for (int32_t i = 0; i < 10; ++i) {
        // The precision pads to two digits: i = 0 gives "TorchLoc01" and i = 9 gives "TorchLoc10".
        std::snprintf(name, sizeof name, "TorchLoc%.02d", int(i + 1));
        torchLocs[i] = locator(name);
    }
    for (int32_t i = 0; i < 2; ++i) {
        std::snprintf(name, sizeof name, "PotLoc%.02d", int(i + 1));
        potLocs[i] = locator(name);
    }

    std::fill(std::begin(chests), std::end(chests), nullptr);
    // The first gizmo with a matching name is taken. A name without a match stays null, and
    // UpdateChests then never brings a chest back.
    if (BlowUpManager* blowUps = BlowUp_GetManager(w))
        for (int32_t i = 0; i < 5; ++i)
            for (GizmoBase* g = blowUps->gizmos.Head(); g; g = g->Next())
                if (Gizmo_NameIs(g, kMallickChestNames[i])) {
                    chests[i] = g;
                    break;
                }

    if (swirls && manager)
        manager->RemoveSpecialGroup(swirls);
    swirls = manager ? manager->AddSpecialGroup() : nullptr;
    if (!swirls)
        return;
    const bool one = swirls->AddSpecial("sceneSwirls1");
    const bool two = swirls->AddSpecial("sceneSwirls2");
    // The two swirls are used as a pair: if either is missing the group is given back, so swirls
    // is either null or holds both.
    if (!one || !two) {
        manager->RemoveSpecialGroup(swirls);
        swirls = nullptr;
        return;
    }
    GizmoManager* items =
        w && w->gizmos && GizKind_Item >= 0 ? Gizmos_GetManager(w->gizmos, GizKind_Item) : nullptr;
    for (GizmoBase* g = items ? items->gizmos.Head() : nullptr; g; g = g->Next())
        if (auto* item = dynamic_cast<GizItem*>(g);
            item && (item->TypeFlags() & kMallickItemSuperCarry))
            item->SetActive(0);
}

// Leaves prevState different from state as the mark that EnterState is due. Setting the current
// state again restarts its time but brings no entry actions.
void BossMallick::SetState(int32_t newState) {
    prevState = state;
    stateTime = 0.0f;
    state = newState;
}

// ---- The frame ----

void BossMallick::Update(ThingUpdateData* frame) {
    const float dt = BossFrameTime;
    // Stops the whole fight, arena effects included, while no boss time passes.
    if (!(dt > 0.0f))
        return;
    BigBoss::Update(frame);
    Gizmos_SetTargetingSwitch(1);
    Proj_SetExplosionScale(2.0f);
    Proj_SetTargetSearchSkip();
    // Comes before the off check, so the torches, the statue shake and the bridge work before the
    // fight has started.
    UpdateArena(dt);
    // A cutscene takes the same path as a fight that is off: with the start message still set the
    // state goes back to chase, the vortex is removed and made anew afterwards, and hitsLeft is
    // kept.
    if (state == kMallickOff || Cutscene_IsPlaying(nullptr)) {
        if (swirls)
            swirls->visible = 0;
        runTime = 0.0f;
        if (startMsg && startMsg->value > 0.0f) {
            if (state == kMallickOff)
                BossMallick_log("on");
            SetState(kMallickChase);
        }
        if (vortex && manager)
            manager->RemoveAttack(vortex);
        vortex = nullptr;
        return;
    }
    runTime += dt;
    if (swirls)
        swirls->visible = 1;
    // Tried on each running update until the character exists. The fight then opens with the
    // power-down state in place of the chase.
    if (!bossCharacter) {
        bossCharacter = FindChar("BIGBOSS_Mallick");
        if (bossCharacter) {
            if (spawnLoc)
                tornadoPos = {spawnLoc->x, spawnLoc->y, spawnLoc->z, 1.0f};
            else
                tornadoPos = {bossCharacter->pos.x, bossCharacter->pos.y, bossCharacter->pos.z,
                              1.0f};
            SetState(kMallickPowerDown);
        }
    }
    if (!vortex && manager)
        vortex = manager->AddVortex(0.1f, 0.35f, 27307);
    if (vortex && bossCharacter) {
        const GameObject* b = bossCharacter;
        // The centre follows the boss across the ground but takes its height from the spawn point
        // when there is one, so the boss's own height does not move it.
        const QoVec4 c{b->pos.x, spawnLoc ? spawnLoc->y : b->pos.y, b->pos.z, 1.0f};
        vortex->on = 1;
        vortex->position = c;
        vortex->axisTarget = {c.x + 0.1f, c.y + 1.0f, c.z, 1.0f};
        if (centreLoc) {
            vortex->throwTarget = {centreLoc->x, centreLoc->y, centreLoc->z, 1.0f};
            vortex->throwOut = 1;
        }
        vortex->maxRise = 2.0f;
        // Read before UpdateTornado, so a state chosen there reaches the vortex on the next
        // update.
        vortex->releaseAll = state == kMallickRecoil || state == kMallickBreath ? 1 : 0;
        if (b->charInst)
            for (int32_t l : {9, 16}) {
                const QoMtx* m = nullptr;
                if (CharModel_HasLocator(b->model, l) &&
                    Char_GetLocatorMatrix(bossCharacter, l, &m) && m) {
                    const QoVec4 p{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f};
                    vortex->AddCentre(&p);
                }
            }
    }
    UpdateTornado(dt);
    UpdatePuppets();
    // Must follow UpdatePuppets, which looks both characters up; earlier, they would not be spared
    // on the update that finds them.
    if (vortex) {
        // The skeleton and the rocks ride the boss: thrown, the skeleton
        // would lose hearts the players never took.
        vortex->spared[0] = skeleton;
        vortex->spared[1] = rocks;
    }
    UpdateDebris();
    UpdateChests(dt);
}

void BossMallick::EnterState() {
    switch (state) {
        case kMallickPowerUp:
            anim = 252;
            stateDuration = 3.0f;
            PlayStateSound(powerUpSound);
            break;
        case kMallickPowerDown:
            anim = 253;
            // The clip counted twice less 0.99: a length of 2.5 gives 4.01 here and 1.51 in the
            // recoil, which counts it once. A result of 0 or less means no time limit.
            stateDuration = 2.0f * BossMallick_duration(bossCharacter, 253) - 0.99f;
            PlayStateSound(powerDownSound);
            break;
        case kMallickRecoil:
            anim = 62;
            stateDuration = BossMallick_duration(bossCharacter, 62) - 0.99f;
            break;
        case kMallickBreath:
            anim = 26;
            stateDuration = 5.0f;
            PlayStateSound(breathSound);
            break;
        default:
            // The chase lands here. Its duration of 0 switches the general time limit off, as
            // UpdateTornado ends the chase by its own delay.
            anim = 1;
            stateDuration = 0.0f;
            break;
    }
    // Marks the entry as done; without it the actions and the sound would start again on each
    // step.
    prevState = state;
    BossMallick_Record.lastState = state;
    char line[32];
    std::snprintf(line, sizeof line, "state %d", int(state));
    BossMallick_log(line);
}

void BossMallick::PlayStateSound(int32_t sample) {
    stateSound = SoundHandle{};
    if (!g_soundInterface)
        return;
    const float p[3] = {tornadoPos.x, tornadoPos.y, tornadoPos.z};
    g_soundInterface->PlaySample(sample, p, &stateSound, 1.0f, 1.0f, -1, 0);
}

void BossMallick::CheckHits(float dt) {
    if (!skeleton)
        return;
    // The size of the loss does not count: from 5 to 3 hearts costs one hit, so hitsLeft becomes 4
    // and the health is written back as 4.
    if (skeleton->health != hitsLeft) {
        // The test against 0 also keeps the unsigned counter from wrapping round to 255.
        if (hitCooldown <= 0.0f && hitsLeft > 0) {
            if (bossCharacter)
                Char_SetFlicker(bossCharacter, kMallickHitFlicker);
            SetState(kMallickRecoil);
            --hitsLeft;
            ++BossMallick_Record.hits;
            char line[40];
            std::snprintf(line, sizeof line, "hit, %d left", int(hitsLeft));
            BossMallick_log(line);
        }
        // A loss that did not count restarts the wait too, so steady damage costs one hit until it
        // pauses for about 0.2 s.
        hitCooldown = kMallickHitCooldown;
    }
    if (hitCooldown > 0.0f)
        hitCooldown -= dt;
    skeleton->health = hitsLeft;
}

void BossMallick::UpdateTornado(float dt) {
    if (!tornadoAI || !bossCharacter || !target1)
        return;
    // Done before the time checks below, so that they compare with the new state's duration.
    if (state != prevState)
        EnterState();
    QoVec aim = target1->pos;
    // Without a spawn point home is the tornado's own place, so aiming there adds no speed and it
    // drifts on as before.
    const QoVec home = spawnLoc ? *spawnLoc : QoVec{tornadoPos.x, tornadoPos.y, tornadoPos.z};
    stateTime += dt;
    // Comes before the switch, so a hit is handled as a recoil in the same step and the tornado
    // turns home at once.
    CheckHits(dt);
    const bool puppet =
        CharContextId_Puppet != -1 && target1->ctx.contextId == CharContextId_Puppet;
    switch (state) {
        case kMallickChase:
            if (puppet)
                aim = home;
            // A distance of 2 (4 squared) leads to power-down; 0.5 or 3 (0.25 or 9 squared) leads
            // to power-up. The height difference counts, and the player's real place is used even
            // when the tornado aims home.
            if (stateTime > kMallickStartDelay) {
                const float dx = target1->pos.x - tornadoPos.x;
                const float dy = target1->pos.y - tornadoPos.y;
                const float dz = target1->pos.z - tornadoPos.z;
                const float d2 = dx * dx + dy * dy + dz * dz;
                SetState(d2 > kMallickNearMin2 && d2 < kMallickNearMax2 ? kMallickPowerDown
                                                                        : kMallickPowerUp);
            }
            break;
        case kMallickPowerUp:
        case kMallickPowerDown:
            if (puppet)
                aim = home;
            break;
        case kMallickRecoil:
            // Must come before the general limit below, which would otherwise send a finished
            // recoil straight to the chase and skip the breath.
            if (stateDuration > 0.0f && stateTime > stateDuration)
                SetState(kMallickBreath);
            aim = home;
            break;
        case kMallickBreath:
            aim = home;
            break;
        default:
            break;
    }
    // A state set earlier in this step has a stateTime of 0, so the old state's duration, still
    // stored here, cannot end it.
    if (stateDuration > 0.0f && stateTime > stateDuration)
        SetState(kMallickChase);

    // Only x and z are pulled toward the aim. The vertical speed starts at 0 and is merely scaled,
    // so the tornado keeps its starting height.
    tornadoVel.x += (aim.x - tornadoPos.x) * dt * kMallickAccel;
    tornadoVel.z += (aim.z - tornadoPos.z) * dt * kMallickAccel;
    const float speed = std::sqrt(tornadoVel.x * tornadoVel.x + tornadoVel.y * tornadoVel.y +
                                  tornadoVel.z * tornadoVel.z);
    // Scaling all parts alike keeps the direction. With dt 0.02 and an aim 10 units away along x,
    // a standing tornado gains 0.01, which is cut to 0.004.
    if (speed > kMallickSpeedCap) {
        const float f = kMallickSpeedCap / speed;
        tornadoVel.x *= f;
        tornadoVel.y *= f;
        tornadoVel.z *= f;
    }
    tornadoPos.x += tornadoVel.x;
    tornadoPos.y += tornadoVel.y;
    tornadoPos.z += tornadoVel.z;
    const QoVec to{tornadoPos.x, tornadoPos.y, tornadoPos.z};
    Boss_MoveCharacterTo(bossCharacter, &to);
    // The boss rides the tornado: its body is moved, not walked, so it is
    // physics-driven (a move never switches its collisions off).
    bossCharacter->controlFlags |= kCharControlPhysicsDriven;
    // The hold is renewed on every step. For the first second of runTime, which also restarts
    // after a cutscene, animation 253 plays whatever the state asks for.
    BossAttack_HoldAsPuppet(bossCharacter, runTime < 1.0f ? 253 : anim, 0.2f);
    bossCharacter->ctx.ctxTimer = 0.2f;
}

void BossMallick::UpdatePuppets() {
    if (!bossCharacter || !manager)
        return;
    // Looked up until found, then kept. As this runs after UpdateTornado, CheckHits first sees the
    // skeleton one update later.
    if (!skeleton)
        skeleton = FindChar("mallick_Skeleton");
    if (skeleton) {
        BossMallick_openMask(skeleton);
        const bool face = state == kMallickChase || state == kMallickPowerDown;
        manager->AddPuppet(bossCharacter, -1.0f, -1.0f, 0, skeleton, 5, nullptr, false, face, 1e9f,
                           1e9f);
    }
    if (!rocks)
        rocks = FindChar("BIGBOSS_mallickRocks");
    if (rocks) {
        BossMallick_openMask(rocks);
        manager->AddPuppet(bossCharacter, -1.0f, -1.0f, -1, rocks, 1, nullptr, false, false, 1e9f,
                           1e9f);
    }
    BossMallick_openMask(bossCharacter);
}

void BossMallick::UpdateDebris() {
    GameObject* b = bossCharacter;
    if (!tornadoVfx || !b || !b->model || Cutscene_IsPlaying(nullptr))
        return;
    for (int32_t i = 0; i < 22; ++i) {
        const QoMtx* m = nullptr;
        if (!CharModel_HasLocator(b->model, i) || !Char_GetLocatorMatrix(b, i + 1, &m) || !m)
            continue;
        // Works on a copy, so the character's own locator matrix stays unchanged. Unit-length axes
        // take out any scale while the translation row is kept.
        QoMtx e = *m;
        for (int32_t r = 0; r < 3; ++r)
            BossMallick_normalise3(e.m[r]);
        BossMallick_keepVfx(&debrisHandles[i], debrisVfx1, &e);
    }
    const QoMtx body = BossMallick_at(b->pos);
    BossMallick_keepVfx(&bodyDebrisHandle, debrisVfx2, &body);
    for (int32_t k = 0; k < 2; ++k) {
        const QoMtx* m = nullptr;
        if (!CharModel_HasLocator(b->model, 21 + k) || !Char_GetLocatorMatrix(b, 21 + k, &m) || !m)
            continue;
        // Takes just the place from the locator, so the dust stays upright however the arm turns.
        const QoMtx at = BossMallick_at(BossMallick_xyz(*m));
        BossMallick_keepVfx(&armDustHandles[k], armDustVfx, &at);
    }
}

void BossMallick::UpdateChests(float dt) {
    // One chest that is missing, not a BlowUp or not yet blown up ends the step, so the reveal
    // timer stands still until all five are down.
    for (GizmoBase* g : chests) {
        auto* b = dynamic_cast<BlowUp*>(g);
        if (!b || !b->IsBlownUp())
            return;
    }
    if (!skeleton || skeleton->health < 1)
        return;
    revealTimer += dt;
    // Each of the first three chests comes back once, a frame apart: their
    // effects are not started again every frame.
    if (revealTimer > 1.0f && revealCount < 3) {
        // The cast holds because the loop above has checked the type of all five entries.
        auto* chest = static_cast<BlowUp*>(chests[revealCount]);
        chest->PlayEffects(World(), 7);
        chest->SetVisible(1);
        ++revealCount;
    }
}

// ---- The arena ----

void BossMallick::LeanMatrix(const QoVec& at, int32_t i, QoMtx* out) const {
    const bool on = state != kMallickOff;
    // With both strengths at 0 the up axis is exactly (0, 1, 0), which is how the effects stand
    // upright while the fight is off.
    const float lean = on ? kMallickLeanStrength : 0.0f;
    const float flicker = on ? kMallickFlicker : 0.0f;
    const float px = bossCharacter ? bossCharacter->pos.x : 0.0f;
    const float pz = bossCharacter ? bossCharacter->pos.z : 0.0f;
    float dx = px - at.x, dz = pz - at.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d > 0.0f) {
        dx /= d;
        dz /= d;
    }
    const float r = std::min(d, kMallickLeanRange);
    // Falls evenly from 3 close to the boss to 0 at 4 units and beyond. At 2 units it is (4 - 2) *
    // 0.25 * 3 = 1.5 sideways against 1 up, a lean of about 56 degrees before the flicker.
    const float s = (kMallickLeanRange - r) * 0.25f * lean;
    // Four waves are shared by index, so neighbours flicker differently while torches 0, 4 and 8
    // move alike.
    const float wa = manager ? manager->wobbleFast[i & 3] : 0.0f;
    const float wb = manager ? manager->wobbleFastCos[(i + 1) & 3] : 0.0f;
    BossMallick_frameAround(flicker * wa + s * dx, 1.0f, flicker * wb + s * dz, at, out);
}

void BossMallick::StepBridge() {
    if (!pulledMsg)
        return;
    const float v = pulledMsg->value;
    // Outside this range the material is left alone: below 1.0 the pull has not come, and at 1.25
    // the run is over.
    if (!(v >= 1.0f && v < 1.25f))
        return;
    QoScene* scene = BossAttack_LevelScene();
    QoHSpecial bridge{};
    if (!scene || !QoSpecialFind(scene, &bridge, "bridge") || !QoSpecialExists(&bridge))
        return;
    // Reached only once the bridge is found, so the value waits for it. The step follows
    // GameFrameTime, unlike the rest of the fight, which uses BossFrameTime.
    pulledMsg->value = SeekValue(v, 1.25f, GameFrameTime * 0.125f);
    if (QoMaterial* m = QoSpecialGetMtl(&bridge, 0))
        QoMtlSetScalar(m, pulledMsg->value);
}

void BossMallick::UpdateArena(float) {
    QoMtx m;
    for (int32_t i = 0; i < 10; ++i)
        if (torchLocs[i]) {
            LeanMatrix(*torchLocs[i], i, &m);
            BossMallick_keepVfx(&torchHandles[i], torchVfx, &m);
        }
    for (int32_t i = 0; i < 2; ++i)
        if (potLocs[i]) {
            LeanMatrix(*potLocs[i], i, &m);
            BossMallick_keepVfx(&potHandles[i], potVfx, &m);
        }
    if (statueFallMsg && statueFallMsg->value > 0.0f) {
        // Before the boss has been found the first target stands in for it, so a statue can shake
        // the camera ahead of the fight.
        GameObject* seen = bossCharacter ? bossCharacter : target1;
        if (GameCamera* cam = seen ? Char_GetCamera(seen) : nullptr)
            GameCam_Shake(cam, 1.0f, 1.0f, 2.0f, 1);
        // Uses the message up, so one fall gives one shake; it is cleared even when no camera was
        // found.
        statueFallMsg->value = 0.0f;
    }
    StepBridge();
}

// Init does not touch the record, so its hits add up across fights until this is called.
void BossMallickResetForTests() { BossMallick_Record = BossMallickRecord{}; }
