/*
 * Runs a boss fight as a chain of numbered phases, 0 to 7, that alternate between waiting for a
 * rider and fighting, then end in a timed and a final phase. Update finds the level's objects,
 * steps the phase and then runs the skin, hole and swarm steps, which work under the flags the
 * phase has set; LateUpdate follows the pose, switches the holder and parks idle characters. The
 * state lives in two blocks, fight and arm, that StepPhase resets before ApplyPhase fills them in.
 * Both passes leave dt at 0 when they end, so steps that use it belong inside a pass.
 */
#include "game/bosses/BossAntman.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Framework/FrameworkTimer.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AIGameHooks.h"
#include "game/bosses/BigBossManager.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/MessageBoard.h"
#include "game/interactions/GameSfx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

constinit BossAntmanRecord BossAntman_Record;

const char* const kAntmanGiantName = "BIGBOSS_AntMan";
const char* const kAntmanSharkName = "BIGBOSS_AntShark";
const char* const kAntmanRiderName = "AntRider";
const char* const kAntmanSpawnName = "AntManSpawnLoc";
const char* const kAntmanGroundName = "Base_AntBoss01";

namespace {

// Angle units per radian, 65536 / (2 * pi): a quarter turn of 1.5708 becomes about 16384.
constexpr float kBossAntmanAngPerRad = 10430.378f;
constexpr uint32_t kBossAntmanPlayerInUse = 0x2000;
// The rider's two further locators and the message its defeat sets.
const char* const kBossAntmanRiderMarkNames[3] = {"AntRider01", "AntRider02", "AntRider"};
const char* const kBossAntmanRiderBeatenName = "AntRiderBeaten";

float BossAntman_frameTime() { return BossFrameTime; }

void BossAntman_logPhase(int32_t phase) {
    // Counts each phase entered, including one that ends within the same update.
    ++BossAntman_Record.phaseChanges;
    BossAntman_Record.lastPhase = phase;
    char line[48];
    std::snprintf(line, sizeof line, "ant boss: phase %d\n", phase);
    QoDebugPrint(line);
}

AISys* BossAntman_ai(const BossAntman* b) {
    // Falls back to the current world while the boss has none of its own.
    const WorldInfo* w = b->world ? b->world : WorldInfo_Current;
    return w ? w->aiSys : nullptr;
}

// The character's type entry's model scale, which the fight changes.
float* BossAntman_defScale(const GameObject* ch) {
    // The pointer leads into the type table shared by characters of the same type, so a write
    // through it outlasts this boss; the destructor puts the old value back. Null when the table
    // is absent or the index lies outside it.
    if (!ch || !PermCharTypes || ch->typeIndex < 0 || ch->typeIndex >= PermCharTypeCount)
        return nullptr;
    return &PermCharTypes[ch->typeIndex].defaults[4];
}

// The step of the character's anim root speeds this frame, in world space.
QoVec BossAntman_rootStep(const GameObject* ch, float* forward) {
    const int32_t anim = CharAnimPlayer_GetAnim(&ch->anim);
    const float side = CharAnim_GetXSpeed(ch->model, anim);
    *forward = CharAnim_GetZSpeed(ch->model, anim);
    const float t = GameFrameTime;
    // The speeds are negated and turned by the character's X and Z rows; height is left out. With
    // an identity matrix, side 0, forward 2 and t = 0.5 the step is (0, 0, -1). The forward speed
    // goes out unscaled, because the giant's turn rate depends on it.
    const float lx = -side * t, lz = -*forward * t;
    const QoMtx& m = ch->world;
    return {lx * m.m[0][0] + lz * m.m[2][0], 0.0f, lx * m.m[0][2] + lz * m.m[2][2]};
}

void BossAntman_moveShark(GameObject* ch) {
    if (!ch || !ch->model)
        return;
    float forward = 0.0f;
    const QoVec step = BossAntman_rootStep(ch, &forward);
    // The shark keeps its height, and its facing is not touched here.
    QoVec p = {ch->pos.x + step.x, ch->pos.y, ch->pos.z + step.z};
    Char_SetPosition(ch, &p);
}

void BossAntman_moveGiant(GameObject* ch) {
    if (!ch || !ch->model)
        return;
    float forward = 0.0f;
    const QoVec step = BossAntman_rootStep(ch, &forward);
    const float t = GameFrameTime;
    // The turn limit is about 15 degrees a second when standing (2731 of 65536 units) and grows
    // with forward speed: at speed 1 it is 5462 units a second, or 2731 for t = 0.5. The cap keeps
    // a long frame within half a turn.
    const int32_t maxTurn =
        int32_t(std::min((std::fabs(forward) * 2731.0f + 2731.0f) * t, 32767.0f));
    const int32_t facing =
        int32_t(std::atan2(ch->world.m[2][0], ch->world.m[2][2]) * kBossAntmanAngPerRad);
    // The cast to 16 bits picks the shorter way round. Heading 28672 and facing -28672 differ by
    // 57344, which wraps to -8192, an eighth of a turn the other way.
    const int32_t diff = std::clamp(int32_t(int16_t(ch->heading - facing)), -maxTurn, maxTurn);
    QoMtx m;
    QoMtxSetRotY(&m, facing + diff - 0x8000);
    m.m[3][0] = ch->pos.x + step.x;
    // The giant is held at height 0, and its vertical speed is cleared below so that no fall
    // builds up.
    m.m[3][1] = 0.0f;
    m.m[3][2] = ch->pos.z + step.z;
    m.m[3][3] = 1.0f;
    Boss_PlaceCharacter(ch, &m);
    ch->vel.y = 0.0f;
}

void BossAntman_setMessage(ZUBOMessage* m, float value) {
    // The messages are looked up late and can still be null, in which case the value is dropped.
    if (m)
        m->value = value;
}

float BossAntman_randRange(float lo, float hi) { return lo + BossAntman_Random15() * (hi - lo); }

void BossAntman_playAt(int32_t sample, const QoVec* at) {
    // A sample that was not found is -1 and stays silent. Without a position the sound plays at
    // the origin.
    if (!g_soundInterface || sample < 0)
        return;
    const float p[3] = {at ? at->x : 0.0f, at ? at->y : 0.0f, at ? at->z : 0.0f};
    g_soundInterface->PlaySampleNoHandle(sample, p, 1.0f, 1.0f, -1, 0);
}

}  // namespace

float BossAntman_Random15() { return float(QoRand15()) / float(kQoRand15Max); }

// ---- State blocks ----------------------------------------------------------

void AntFightState_Reset(AntFightState* s) {
    // holeBurstDelay outlives the reset; StepPhase clears it by hand when a new phase needs it
    // empty.
    float delays[kAntHoles];
    std::memcpy(delays, s->holeBurstDelay, sizeof delays);
    *s = AntFightState{};
    std::memcpy(s->holeBurstDelay, delays, sizeof delays);
    // Values for phases without an ant fight; ApplyPhase raises the rates to 6 and 12 and the
    // camera distance to 5 where ants fight.
    s->feedRateFull = 3.0f;
    s->feedRateEmpty = 6.0f;
    s->cameraDistanceTarget = 2.0f;
}

void ArmAttackState_Reset(ArmAttackState* s) {
    int16_t wobble[2][10];
    // The wobble values are kept because Draw sizes and lifts the stars with them, and zeroing
    // them would make the stars jump at a phase change.
    std::memcpy(wobble, s->wobble, sizeof wobble);
    *s = ArmAttackState{};
    std::memcpy(s->wobble, wobble, sizeof wobble);
    // These are points, so w must be 1 after the block has been zeroed.
    for (QoVec4* v : {&s->sharkMark, &s->attackTarget, &s->diveTarget, &s->sharkRandomTarget})
        v->w = 1.0f;
    s->antmanAnim = s->sharkAnim = -1;
}

// ---- Life ------------------------------------------------------------------

BossAntman::BossAntman(BigBossManager* m) : BigBoss(m) {
    // Reset leaves the scenes alone, so they are cleared only here.
    scenes[0] = scenes[1] = nullptr;
    AntFightState_Reset(&fight);
    ArmAttackState_Reset(&arm);
    Reset();
}

BossAntman::~BossAntman() {
    // The scales belong to the type table, not to the boss. Left changed, they would be saved as
    // the originals by the next fight. The pointers are null if the characters had no type entry.
    if (antmanDef)
        *antmanDef = antmanDefScale;
    if (sharkDef)
        *sharkDef = sharkDefScale;
}

void BossAntman::Reset() {
    // The looked-up pointers below are dropped rather than refreshed; FindLevelObjects fills them
    // again during the following updates.
    world = WorldInfo_Current;
    worldInfo = world;
    messages = Game_MessageSys;
    if (world)
        world->antBossFlag = 1;
    spawnPos = {0.0f, 0.0f, 0.0f, 1.0f};
    spawnLocator = nullptr;
    for (void*& m : riderMarks)
        m = nullptr;
    shockGizmo = nullptr;
    brumm = rider = antman = shark = nullptr;
    pit = nullptr;
    critterKind = nullptr;
    skin = ground = nullptr;
    riderBeatenMsg = jungleCompleteMsg = nullptr;
    skinLayout[0] = skinLayout[1] = -1;
    itemShakeTimer = 0.0f;
    leftFilled = rightFilled = headFilled = 0;
    collapsing = 0;
    for (int32_t i = 0; i < kAntHoles; ++i) {
        holePlugs[i] = nullptr;
        holeWasOpen[i] = holeState[i] = holeRingPlaced[i] = 0;
        holeEmitters[i] = 0;
        holeEmitAcc[i] = 0.0f;
        holePos[i] = {};
        items[i] = PlugItem{};
        items[i].state = i < 3 ? 0 : 1;
    }
    skinTarget = 1.0f;
    time = 0.0f;
    bugSizeScale = 0.4f;
    debugText2D = 1;
    // The two values differ on purpose: the first StepPhase sees a change and enters phase 0 by
    // the same path as later phases.
    phase = -1;
    nextPhase = 0;
    riderRing = AntRing{};
    riderRing.boss = this;
    AntFightState_Reset(&fight);
    ArmAttackState_Reset(&arm);
    self = this;
    brummLooked = 0;
    headStarsFound = 0;
    QoSpecialClear(&headStars);
    SoundInterface* s = g_soundInterface;
    // Without a sound interface the samples become -1, which BossAntman_playAt ignores.
    roarSample = s ? s->FindSample("QuennaRoar") : -1;
    dissolveSample = s ? s->FindSample("AntManDissolve") : -1;
    splashSample = s ? s->FindSample("BigVehicleSplash") : -1;
}

BigBoss* BossAntman_Make(BigBossManager* manager, int32_t) { return new BossAntman(manager); }

void BossAntman_Register() { BigBossManager_RegisterBoss(BossClass::Antman, BossAntman_Make); }

void BossAntman_RegisterLevelSounds(WorldInfo* level) {
    // Reset looks up three of these names as samples: the roar, the dissolve and the splash.
    // Renaming one here means renaming it there too.
    static const char* const kNames[] = {
        "AntManStomp",  "AntManStomp",    "AntManAttack",   "AntManGrow",
        "AntManShrink", "AntManDissolve", "AntManDissolve", "AntManForm",
        "AntBombForm",  "AntBombBoom",    "QuennaRoar",     "BigVehicleSplash",
    };
    for (const char* name : kNames)
        LevelSfx_Register(level, nullptr, name, -1);
}

// ---- Script hooks ----------------------------------------------------------

GameObject* BossAntman_SetJumpAnims(GameObject* c, int32_t a, int32_t b, int32_t d) {
    if (!c)
        return c;
    const int32_t anims[3] = {a, b, d};
    // A value of -1 leaves its slot alone. With 5, -1 and 7, slots 0 and 2 are written, the mode
    // becomes 2 and jumpAnim becomes 5; with three -1 values the character is unchanged.
    for (int32_t i = 0; i < 3; ++i)
        if (anims[i] != -1) {
            c->jumpAnimOverrides[i] = int16_t(anims[i]);
            c->jumpAnimOverrideMode = 2;
        }
    if (a != -1)
        c->jumpAnim = int16_t(a);
    return c;
}

void BossAntman_SetLandAnim(GameObject* c, int32_t anim) {
    if (!c || anim == -1)
        return;
    c->animOverrideKind[3] = 2;
    c->animOverride[3] = int16_t(anim);
}

// ---- Look-ups --------------------------------------------------------------

void BossAntman::FindLevelObjects() {
    // Called on each unpaused update. A lookup is repeated until it succeeds and then skipped, so
    // objects that appear after the level start are still picked up, and the one-time setup beside
    // a lookup runs when its object is found.
    WorldInfo* w = world ? world : WorldInfo_Current;
    GizmoSet* gizmos = w ? w->gizmos : nullptr;
    // The holes' plugs.
    for (int32_t i = 0; i < kAntHoles; ++i) {
        if (holePlugs[i] || !gizmos)
            continue;
        char name[24];
        // Array index 0 is the plug "ANTHOLE1". The plug's position is copied once, when it is
        // found.
        std::snprintf(name, sizeof name, "ANTHOLE%d", i + 1);
        holePlugs[i] = GizmoPlug_From(Gizmos_FindObjectByName(gizmos, -1, name));
        if (holePlugs[i])
            holePos[i] = {holePlugs[i]->position.x, holePlugs[i]->position.y,
                          holePlugs[i]->position.z, 1.0f};
    }
    if (Game_MessageSys) {
        if (!jungleCompleteMsg)
            jungleCompleteMsg =
                ZUBOMessageSys::FindOrAdd(Game_MessageSys, {"junglecomplete", 0, nullptr});
        if (!riderBeatenMsg)
            riderBeatenMsg = ZUBOMessageSys::FindOrAdd(Game_MessageSys,
                                                       {kBossAntmanRiderBeatenName, 0, nullptr});
    }
    AISys* ai = BossAntman_ai(this);
    // The assignment inside the condition makes this block run once, when the giant first appears.
    // The scale must be saved here, before the fight changes it. spawnYaw keeps the starting
    // heading for the camera.
    if (!antman && (antman = AISys_FindCharByName(ai, kAntmanGiantName))) {
        antmanDef = BossAntman_defScale(antman);
        antmanDefScale = antmanDef ? *antmanDef : 0.0f;
        antman->controlOverride = BossAntman_moveGiant;
        skinHolder = skinHolderWanted = 0;
        bossCharacter = antman;
        spawnYaw = int16_t(antman->heading);
    }
    // Same setup as for the giant, but bossCharacter is not set, so the manager goes on treating
    // the giant as the boss's character.
    if (!shark && (shark = AISys_FindCharByName(ai, kAntmanSharkName))) {
        sharkDef = BossAntman_defScale(shark);
        sharkDefScale = sharkDef ? *sharkDef : 0.0f;
        shark->controlOverride = BossAntman_moveShark;
        skinHolder = skinHolderWanted = 0;
    }
    if (!rider)
        rider = AISys_FindCharByName(ai, kAntmanRiderName);
    // The spawn position is read only once its locator exists.
    if (!spawnLocator) {
        if (AILOCATOR* l = AISys_GetLocatorPos(ai, kAntmanSpawnName)) {
            spawnLocator = l;
            spawnPos = {l->position.x, l->position.y, l->position.z, 1.0f};
        }
    }
    // Guards the directions, which need computing once. They are three unit vectors a third of a
    // turn apart: 0x5555 is 21845, and three of them make 65535. Brumm himself is searched for
    // again below while he is missing.
    if (!brummLooked) {
        brummLooked = 1;
        brumm = AISys_FindCharByName(ai, "Brumm");
        QoMtx turn;
        QoMtxSetRotY(&turn, 0x5555);
        QoVec4 dir = {1.0f, 0.0f, 0.0f, 0.0f};
        for (QoVec4& d : riderDirs) {
            d = dir;
            dir = {dir.x * turn.m[0][0] + dir.z * turn.m[2][0], 0.0f,
                   dir.x * turn.m[0][2] + dir.z * turn.m[2][2], 0.0f};
        }
    }
    if (!brumm)
        brumm = AISys_FindCharByName(ai, "Brumm");
    if (brumm)
        for (int32_t k = 0; k < 3; ++k)
            if (!riderMarks[k])
                riderMarks[k] = AISys_GetLocatorPos(ai, kBossAntmanRiderMarkNames[k]);
    if (!pit && w)
        pit = static_cast<CritterPit*>(w->critterPit);
    FindSwarms();
    if (!shockGizmo && gizmos) {
        GizmoBase* g = Gizmos_FindObjectByName(gizmos, -1, "AntShock");
        // An object with this name but of another kind is refused, and the search is repeated on
        // the next update.
        if (g && g->kindIndex == GizKind_Obstacle)
            shockGizmo = g;
    }
    if (!headStarsFound && w && w->levelScene) {
        // Records that the lookup was made, not that it succeeded, which is why Draw also asks
        // QoSpecialExists.
        headStarsFound = 1;
        QoSpecialFind(w->levelScene, &headStars, "HeadStars");
    }
}

// ---- Phases ----------------------------------------------------------------

void BossAntman::ApplyPhase() {
    // Expects both state blocks freshly reset, as it writes only what a phase changes. Phases 0, 2
    // and 4 wait for the rider's message, 1, 3 and 5 are ant fights with two, three and five holes
    // enabled, 6 runs on timers, and 7 sets no end condition here.
    AntFightState& f = fight;
    const auto holes = [&f](int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            f.holeEnabled[i] = 1;
    };
    const auto antFight = [&f]() {
        f.antFightActive = 1;
        f.feedRateFull = 6.0f;
        f.feedRateEmpty = 12.0f;
        f.killDelay = 0.01f;
    };
    switch (phase) {
        case 0:
            f.waitForRiderMessage = 1;
            f.maxItems = 4;
            f.spawnItems = 1;
            break;
        case 1:
            antFight();
            holes(2);
            f.maxItems = 4;
            f.slamEnabled = 1;
            f.spawnItems = 1;
            break;
        case 2:
        case 4:
            f.waitForRiderMessage = 1;
            break;
        case 3:
            antFight();
            holes(3);
            f.slamEnabled = f.grenadeEnabled = 1;
            f.maxItems = 5;
            f.itemsByAnts = 1;
            break;
        case 5:
            antFight();
            holes(5);
            f.maxItems = 5;
            f.itemsByAnts = 1;
            f.slamEnabled = f.grenadeEnabled = f.diveEnabled = 1;
            break;
        case 6:
            f.timedPhase = 1;
            f.timedPhaseShort = 1.5f;
            f.timedPhaseLong = 5.0f;
            break;
        case 7:
            f.finalPhase = 1;
            break;
        default:
            break;
    }
    // A waiting phase must clear the message on entry; a 1 left from an earlier defeat would make
    // PhaseEnded finish the phase at once.
    BossAntman_setMessage(riderBeatenMsg, f.waitForRiderMessage ? 0.0f : 1.0f);
    if (f.antFightActive) {
        bugsToAdd = 0.0f;
        // An ant fight ends through the rider's state, which starts at 1 here and has to reach 15
        // for PhaseEnded.
        f.waitRiderDone = 1;
        f.riderBlend = 0.05f;
        f.riderState = 1;
        arm.stage = 1;
        f.cameraDistanceTarget = 5.0f;
    }
    // Staggers the bursts of enabled holes that are plugged: the first gets delay 0, the second
    // 0.5 to 0.75 s and the third 1 to 1.5 s. Skipped holes add nothing to the delay. The splash
    // sounds are started here at once, without the stagger.
    float delay = 0.0f;
    for (int32_t i = 0; i < kAntHoles; ++i) {
        GizmoPlug* plug = GizmoPlug_From(holePlugs[i]);
        if (!plug || !plug->pluggedMask || !f.holeEnabled[i])
            continue;
        const QoVec at = {holePos[i].x, holePos[i].y, holePos[i].z};
        BossAntman_playAt(splashSample, &at);
        f.holeBurstDelay[i] = delay;
        f.holeBurstTime[i] = BossAntman_randRange(0.5f, 1.2f);
        // Items seated in this hole, state 6 with the plug as holder, go to state 7 along with the
        // burst.
        for (PlugItem& item : items)
            if (item.gizmo && item.holder == holePlugs[i] && item.state == 6)
                item.state = 7;
        delay += BossAntman_randRange(0.5f, 0.75f);
    }
}

bool BossAntman::PhaseEnded() {
    AntFightState& f = fight;
    bool ended = false;
    // A timer of 0 means that the phase has no time limit, so it must not count as run out.
    if (f.phaseTimer > 0.0f && FrameworkTimerTick(&f.phaseTimer))
        ended = true;
    if (f.waitRiderDone && f.riderState == 15)
        ended = true;
    if (f.waitForRiderMessage && riderBeatenMsg && riderBeatenMsg->value >= 0.5f)
        ended = true;
    if (f.timedPhase) {
        // Both timers are ticked before either result is used, so a short-circuit cannot hold one
        // back. While the skin is active only the 5 s timer can end the phase; otherwise the 1.5 s
        // one is enough.
        const bool longOut = FrameworkTimerTick(&f.timedPhaseLong) != 0;
        const bool shortOut = FrameworkTimerTick(&f.timedPhaseShort) != 0;
        if (skinActive ? longOut : (longOut || shortOut))
            ended = true;
    }
    return ended;
}

void BossAntman::StepPhase() {
    // A phase whose end condition already holds is passed within the same update, up to this
    // limit. If the limit is reached, nextPhase stays ahead of phase and the change happens on the
    // next update.
    for (int32_t n = 0; n < kAntPhaseChangesPerUpdate; ++n) {
        if (nextPhase != phase) {
            // Needed because AntFightState_Reset carries the delays over; old bursts would
            // otherwise run on into the new phase.
            for (int32_t i = 0; i < kAntHoles; ++i)
                fight.holeBurstDelay[i] = fight.holeBurstTime[i] = 0.0f;
            AntFightState_Reset(&fight);
            ArmAttackState_Reset(&arm);
            phase = nextPhase;
            ApplyPhase();
            BossAntman_logPhase(phase);
        }
        if (!PhaseEnded())
            return;
        nextPhase = phase + 1;
    }
}

// ---- The passes ------------------------------------------------------------

void BossAntman::Update(ThingUpdateData* frame) {
    if (frame && frame->pause)
        return;
    // Uses the boss time that the manager set just before. On a pause the early return leaves dt
    // at 0.
    dt = BossAntman_frameTime();
    if (arm.skinItemFrames > 0)
        --arm.skinItemFrames;
    FindLevelObjects();
    // During the closing cutscene the items are hidden, and for seated ones their plugs too. It is
    // repeated on each update while the scene plays.
    if (fight.finalPhase && Cutscene_IsPlaying(nullptr)) {
        for (PlugItem& item : items) {
            if (item.gizmo)
                item.gizmo->SetVisible(0);
            if (item.state == 6 && item.holder)
                item.holder->SetVisible(0);
        }
    }
    time += dt;
    // The marks are moved each update, so they stay on a circle of radius 1 around Brumm as he
    // walks.
    if (brumm)
        for (int32_t k = 0; k < 3; ++k)
            if (AILOCATOR* l = static_cast<AILOCATOR*>(riderMarks[k]))
                l->position = {brumm->pos.x + riderDirs[k].x, brumm->pos.y + riderDirs[k].y,
                               brumm->pos.z + riderDirs[k].z};
    SafeGroundBesideBrumm();
    // Must follow FindLevelObjects, because ApplyPhase uses the plugs and messages, and must
    // precede the steps below, so that they see the flags of the new phase.
    StepPhase();
    // The rider's state step comes with the rider.
    UpdateFocus();
    RiderAttractor();
    KillCheck();
    if (fight.finalPhase)
        BossAntman_setMessage(jungleCompleteMsg, 1.0f);
    CreateSkin();
    UpdateFilled();
    UpdateHeadFilled();
    UpdateSwarmValues();
    FeedSkin();
    UpdateSize();
    Suck();
    UpdateHoles();
    // The plug items come with the items.
    RegisterHoles();
    UpdateGlow();
    MarkGiantFeet();
    UpdateSkinActivity();
    UpdateSwarmLimits();
    UpdateGroundSpeed();
    dt = 0.0f;
}

void BossAntman::LateUpdate(bool paused) {
    // Takes the game's frame time here, not the boss time. When paused dt stays 0, but the steps
    // below still run.
    if (!paused)
        dt = GameFrameTime;
    // The stage machine comes with the giant's actions; its roar follows.
    PlayRoar();
    FollowPose();
    SwitchHolder();
    ParkCharacters();
    if (itemShakeTimer > 0.0f)
        FrameworkTimerTick(&itemShakeTimer);
    UpdateLightScale();
    dt = 0.0f;
}

void BossAntman::SafeGroundBesideBrumm() {
    if (!brumm)
        return;
    for (GameObject* ch : PlayerCharacters) {
        if (!ch || ch == brumm || !(ch->charFlags & kBossAntmanPlayerInUse))
            continue;
        // Picks a random direction and a point 0.8 from Brumm for each other player in use. A
        // zero-length direction is skipped, as it could not be normalised.
        float dx = BossAntman_Random15() - 0.5f, dz = BossAntman_Random15() - 0.5f;
        const float len = std::sqrt(dx * dx + dz * dz);
        if (len <= 0.0f)
            continue;
        dx = dx / len * 0.8f;
        dz = dz / len * 0.8f;
        const QoVec point = {brumm->pos.x + dx, brumm->pos.y, brumm->pos.z + dz};
        // The ray runs from 5 above the point to 5 below it, so a hit fraction of 0.5 means ground
        // level with Brumm. A fraction of 0.48 puts the surface 0.2 higher, and the point is
        // rejected; without a hit the old safe position stays.
        const QoVec start = {point.x, point.y + 5.0f, point.z};
        QoVec disp = {0.0f, -10.0f, 0.0f};
        if (WorldRayCast_Simple(&start, &disp, 0.0f, nullptr) == kWorldRayMiss)
            continue;
        if (start.y + disp.y * WorldRayCast_GetHitFraction() - point.y < 0.1f)
            ch->lastSafePos = ch->secondarySafePos = point;
    }
}

void BossAntman::ParkCharacters() {
    GameObject* chars[2] = {antman, shark};
    for (int32_t i = 0; i < 2; ++i) {
        GameObject* ch = chars[i];
        if (!ch)
            continue;
        // The index matches skinHolder: 0 is the giant, 1 the shark. In stages 0 to 2 the giant
        // counts as idle even if it holds the skin, and in stage 9 as busy even if it does not.
        bool inUse = skinHolder == i || skinHolderWanted == i;
        if (i == 0 && arm.stage >= 0 && arm.stage <= 2)
            inUse = false;
        if (i == 0 && arm.stage == 9)
            inUse = true;
        // Outside an ant fight both characters are parked on each pass, whoever holds the skin.
        if (inUse && fight.antFightActive)
            continue;
        // The spots are (-5, 0, -7) and (-3, 0, -7), 2 apart so that the two do not overlap at one
        // point.
        const QoVec park = {2.0f * float(i) - 5.0f, 0.0f, -7.0f};
        Boss_MoveCharacterTo(ch, &park);
    }
}

void BossAntman::PlayRoar() {
    // A flinch becomes a pending roar, and both flags are cleared before playing, so one flinch
    // gives one roar. Without a holder the roar is dropped, not kept for later.
    if (arm.flinch) {
        arm.flinch = 0;
        arm.roarPending = 1;
    }
    if (!arm.roarPending)
        return;
    arm.roarPending = 0;
    if (GameObject* h = Holder())
        BossAntman_playAt(roarSample, &h->pos);
}

// Values other than 1 give the giant; the result is null until that character has been found.
GameObject* BossAntman::Holder() const { return skinHolder == 1 ? shark : antman; }

// ---- Camera ----------------------------------------------------------------

void BossAntman::UpdateFocus() {
    const int32_t before = focusMode;
    // Mode 2 follows the rider, and 1 holds the last point when the rider is missing or the stage
    // is 28, 30 or 33. From 1 it does not fall back to 0 here, so GetCameraFocus goes on returning
    // true with the held point.
    if (focusMode)
        focusMode = 1;
    const int32_t s = arm.stage;
    if (rider && s != 28 && s != 30 && s != 33)
        focusMode = 2;
    if (focusMode == 2) {
        // The very first focus starts at full blend, as there is no earlier point to come from. A
        // return from the held mode starts from 0, set in the other branch, and eases in.
        if (before == 0)
            focusBlend = 1.0f;
        focusBlend = Boss_Approach(focusBlend, 1.0f, 0.5f);
        focusPoint.x = Boss_Approach(focusPoint.x, rider->pos.x, focusBlend);
        focusPoint.y = Boss_Approach(focusPoint.y, rider->pos.y, focusBlend);
        focusPoint.z = Boss_Approach(focusPoint.z, rider->pos.z, focusBlend);
    } else {
        focusBlend = 0.0f;
    }
}

bool BossAntman::GetCameraFocus(QoVec4* out) {
    if (!focusMode)
        return false;
    if (out)
        *out = {focusPoint.x, focusPoint.y, focusPoint.z, 1.0f};
    return true;
}

void BossAntman::AdjustCamera(int32_t* pitch, int32_t* yaw, int32_t* roll, QoVec* eye,
                              QoMtx* matrix, GameCamera* camera) {
    QoVec4 focus;
    if (!GetCameraFocus(&focus))
        return;
    cameraDistance = Boss_Approach(cameraDistance, fight.cameraDistanceTarget, 0.01f);
    (void)matrix;
    QoMtx m;
    // The frame is built from the heading at spawn, not from the giant's present one, so the
    // camera does not swing when the giant turns.
    QoMtxSetRotY(&m, int32_t(spawnYaw) - 0x8000);
    const QoVec offset = {0.0f, 0.0f, 10.0f};
    BigBoss_AimCamera(this, pitch, yaw, roll, eye, &m, camera, &offset, 0, 0, 1820);
}

void BossAntman::UpdateLightScale() {
    QoVec4 focus;
    if (!GetCameraFocus(&focus) || !PlayerCharacters[0])
        return;
    QoVec p = PlayerCharacters[0]->pos;
    // With two players the light follows the point midway between them on the ground.
    if (GameObject* second = PlayerCharacters[1]) {
        p.x = 0.5f * (p.x + second->pos.x);
        p.z = 0.5f * (p.z + second->pos.z);
    }
    // Maps the depth inside a region to 0.8 to 1.0, with -1 for outside.
    const auto value = [](float d) { return d > 0.0f ? 0.8f + std::min(d, 1.0f) * 0.2f : -1.0f; };
    // First region, towards positive x: at x = 4.5 and z = 10 the depth is 0.5 and the scale 0.9.
    // At z = 15.5 the second term takes 0.5 away, which leaves 0 and counts as outside. The region
    // towards negative x is tried only then, and 0.8 is the value outside both.
    float v = value(std::max(0.0f, (p.x - 3.0f) / 3.0f) - std::max(0.0f, (p.z - 14.0f) / 3.0f));
    if (v < 0.0f)
        v = value(std::max(0.0f, (-4.3f - p.x) / 2.0f) - std::max(0.0f, (p.z - 20.0f) / 3.0f));
    lightScale = v < 0.0f ? 0.8f : v;
}

// Accepts only when both sides carry plug ids. The target is cast without a check, so the caller
// must pass a GameObject.
bool BossAntman::AcceptsInteraction(GameObject* character, void* target) {
    return character && target && character->carriedPlugIds &&
           static_cast<GameObject*>(target)->carriedPlugIds;
}

// ---- Draw ------------------------------------------------------------------

void BossAntman::Draw() {
    if (!skin || !brumm || Cutscene_IsPlaying(nullptr) || !headStarsFound ||
        !QoSpecialExists(&headStars))
        return;
    // A centre above the position, used alone when locator 2 gives no matrix.
    QoVec c = {brumm->pos.x, brumm->pos.y + 0.45f, brumm->pos.z};
    const QoMtx* joint = nullptr;
    if (Char_GetLocatorMatrix(brumm, 2, &joint) && joint) {
        const QoMtx& j = *joint;
        const QoVec q = {0.1f * j.m[1][0] + 0.05f * j.m[2][0] + j.m[3][0],
                         0.1f * j.m[1][1] + 0.05f * j.m[2][1] + j.m[3][1],
                         0.1f * j.m[1][2] + 0.05f * j.m[2][2] + j.m[3][2]};
        // Only part of the locator's movement is taken over, which damps the stars against the
        // head animation: an offset of 0.8 along x shifts the centre by 0.3, and one of 0.4 in
        // height by 0.1.
        c = {0.375f * q.x + 0.625f * c.x, 0.25f * q.y + 0.75f * c.y, 0.375f * q.z + 0.625f * c.z};
    }
    constexpr int32_t kStars = 7;
    for (int32_t i = 0; i < kStars; ++i) {
        // Spreads the seven stars evenly over a turn, 9362 units apart, and wobblePhase turns the
        // whole ring.
        const int32_t a = arm.wobblePhase + i * (65536 / kStars);
        const float s = QoSinAng(a), co = QoCosAng(a);
        // The scale swings between 0.5 and 0.85, with a separate phase for each star.
        const float scale = 0.675f - 0.175f * QoSinAng(arm.wobble[1][i]);
        QoMtx m = {};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
        m.m[3][0] = c.x + 0.1f * co;
        // Adds a bob of up to 0.01 per star and a slight tilt of the ring of up to 0.015, against
        // a ring radius of 0.1.
        m.m[3][1] = c.y + 0.01f * QoSinAng(arm.wobble[0][i]) + 0.15f * 0.1f * s;
        m.m[3][2] = c.z + 0.1f * s;
        m.m[3][3] = 1.0f;
        QoSpecialDraw(&headStars, &m, 0);
    }
}

void BossAntmanResetForTests() {
    // Clears the phase counters that BossAntman_logPhase builds up, so that counts do not carry
    // over between tests.
    BossAntman_Record = BossAntmanRecord{};
    BossAntmanCharOpsReset();
}
