/*
 * Runs at most one boss and a linked list of attacks through the frame passes, framework events
 * and physics contacts. Update advances the shared wobble phases and then the boss, PostUpdate
 * queues the head tracking, LateUpdate steps the attacks after the boss, and Render draws the
 * attacks before the boss. The attack list is reached through BossAttack_ListOps, so a replaced
 * table affects walking, stepping, drawing and deletion alike. Bosses come from a table of makers
 * that has to be filled by BigBossManager_RegisterBoss before Create can return one. BossFrameTime
 * is set in Update and used again in LateUpdate, so the order of the passes matters.
 */
#include "game/bosses/BigBossManager.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/bosses/BigBoss.h"
#include "game/bosses/BossAttack.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/CollisionCallBack.h"
#include "game/levels/GameCamExtras.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/entitypair.h"

#include <cstdio>

constinit BigBossManager* g_BigBossManager = nullptr;
constinit BigBossManager*& Game_BossManager = g_BigBossManager;
constinit float BossFrameTime = 0.0f;
constinit int32_t VfxBeamDrawMode = 0;
constinit uint8_t UseMoreBendyGroundAttack = 0;

namespace {

// Goes down through the typed list link, because the list stores only the untyped base;
// BigBossManager_linkOf is the inverse.
BossAttack* BigBossManager_attackOf(CSListLinkBase* link) {
    return link ? static_cast<BossAttack*>(static_cast<CSListLink<BossAttack>*>(link)) : nullptr;
}
CSListLinkBase* BigBossManager_linkOf(BossAttack* attack) { return attack; }
void BigBossManager_update(BossAttack* attack, float dt) { attack->Update(dt); }
void BigBossManager_draw(BossAttack* attack) {
    attack->Draw();
    ++BossAttacks_Drawn;
}
int32_t BigBossManager_type(BossAttack* attack) { return attack->GetType(); }
bool BigBossManager_finished(BossAttack* attack) { return attack->finished != 0; }
void BigBossManager_destroy(BossAttack* attack) { delete attack; }

constexpr BossAttackListOps kBigBossManagerDefaultOps = {
    BigBossManager_attackOf, BigBossManager_linkOf,   BigBossManager_update, BigBossManager_draw,
    BigBossManager_type,     BigBossManager_finished, BigBossManager_destroy};

// Codes compared with GetType: 3 is what DestroyAttacks(true) deletes, 4 is the one type
// RemoveSpecialGroup accepts.
constexpr int32_t kBigBossManagerPuppetType = 3;
constexpr int32_t kBigBossManagerSpecialGroupType = 4;

// Indexed by BossClass; an entry is null until its class registers, and Create then yields no
// boss.
constinit BossMakerFn g_bigBossMakers[size_t(BossClass::Count)] = {};

// The four sines of angle + 0xC000, + 0x8000, + 0x4000, + 0.
void BigBossManager_fill(float* sines, float* cosines, int32_t phase) {
    // Angles are 65536 to a turn, so the four entries lie a quarter turn apart. With phase 0, i =
    // 1 gives 0x8000 and i = 3 gives 0. The cosine is the sine a quarter turn further on. The sums
    // are made unsigned so that a phase near the top of the range wraps instead of overflowing a
    // signed integer.
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t a = int32_t(uint32_t(phase) + uint32_t(0xC000 - 0x4000 * i));
        sines[i] = QoSinAng(a);
        if (cosines)
            cosines[i] = QoSinAng(int32_t(uint32_t(a) + 0x4000u));
    }
}

void BigBossManager_find(QoScene* scene, QoHSpecial* handle, const char* format, int32_t a,
                         int32_t b = 0) {
    char name[64];
    std::snprintf(name, sizeof name, format, a, b);
    QoSpecialFind(scene, handle, name);
}

// One set's locators: its names carry `part` ("", "GLOWS" or "COVER").
void BigBossManager_findSet(QoScene* scene, BossCrackSet* set, const char* part) {
    char fmt[64];
    for (int32_t c = 1; c <= 3; ++c) {
        // Names are formatted in two steps: this one inserts the part and turns %%d into %d, and
        // BigBossManager_find then puts in the number. With "GLOWS" and c = 2 the result is
        // "CRACK2AGLOWS_START".
        std::snprintf(fmt, sizeof fmt, "CRACK%%dA%s_START", part);
        BigBossManager_find(scene, &set->aStart[c - 1], fmt, c);
        std::snprintf(fmt, sizeof fmt, "CRACK%%dB%s_START", part);
        BigBossManager_find(scene, &set->bStart[c - 1], fmt, c);
    }
    for (int32_t c = 1; c <= 3; ++c) {
        std::snprintf(fmt, sizeof fmt, "CRACK%%dA%s_END", part);
        BigBossManager_find(scene, &set->aEnd[c - 1], fmt, c);
        std::snprintf(fmt, sizeof fmt, "CRACK%%dB%s_END", part);
        BigBossManager_find(scene, &set->bEnd[c - 1], fmt, c);
    }
    // Points are looked up for six cracks, though starts and ends exist for three. With an empty
    // part, n = 3 and k = 2 look up "CRACK3A_PT2" for aPoints[2][1].
    for (int32_t n = 1; n <= 6; ++n) {
        for (int32_t k = 1; k <= 4; ++k) {
            std::snprintf(fmt, sizeof fmt, "CRACK%%dA%s_PT%%d", part);
            BigBossManager_find(scene, &set->aPoints[n - 1][k - 1], fmt, n, k);
            std::snprintf(fmt, sizeof fmt, "CRACK%%dB%s_PT%%d", part);
            BigBossManager_find(scene, &set->bPoints[n - 1][k - 1], fmt, n, k);
        }
    }
}

void BigBossManager_stopEffects() {
    if (VfxThing* vfx = VfxThing::Current())
        vfx->StopAllInstances();
}

}  // namespace

constinit BossAttackListOps BossAttack_ListOps = kBigBossManagerDefaultOps;

void BossAttackListOpsReset() { BossAttack_ListOps = kBigBossManagerDefaultOps; }

void BigBossManager_RegisterBoss(BossClass kind, BossMakerFn maker) {
    // An out-of-range kind, Count included, is dropped, as it would write past the table.
    if (size_t(kind) < size_t(BossClass::Count))
        g_bigBossMakers[size_t(kind)] = maker;
}

BigBossManager::BigBossManager() {
    if (g_gameFramework)
        g_gameFramework->AddEventListener(this);
}

BigBossManager::~BigBossManager() {
    DeleteBoss();
    DestroyAttacks(false);
    disabled = 0;
}

void BigBossManager::Update(int32_t phase, ThingUpdateData* frame) {
    // Phases other than 0 do nothing, so the counters advance once per frame. While disabled the
    // wobble phases and BossFrameTime keep their last values.
    if (phase != 0 || disabled)
        return;
    ++updateCount;
    // A pause sets the boss time to 0, which holds the wobble phases still. The boss is still
    // updated and has to look at frame->pause itself.
    BossFrameTime = frame && frame->pause ? 0.0f : GameFrameTime;
    // With 65536 units to a turn, the fast phase makes one turn a second, the medium a quarter and
    // the slow an eighth. A frame of 1/64 s adds 1024, 256 and 128. The unsigned sums let the
    // phases wrap at any running time.
    phaseFast = int32_t(uint32_t(phaseFast) + uint32_t(int32_t(BossFrameTime * 65536.0f)));
    phaseMedium = int32_t(uint32_t(phaseMedium) + uint32_t(int32_t(BossFrameTime * 16384.0f)));
    phaseSlow = int32_t(uint32_t(phaseSlow) + uint32_t(int32_t(BossFrameTime * 8192.0f)));
    BigBossManager_fill(wobbleFast, wobbleFastCos, phaseFast);
    BigBossManager_fill(wobbleMedium, nullptr, phaseMedium);
    BigBossManager_fill(wobbleSlow, nullptr, phaseSlow);
    if (boss)
        boss->Update(frame);
}

void BigBossManager::Render(int32_t phase, FrameworkEventData*) {
    // Drawing does not look at disabled; Disable empties the scene through Clear instead.
    if (phase != 0)
        return;
    for (CSListLinkBase* link = attacks.head; link; link = link->next)
        if (BossAttack* attack = BossAttack_ListOps.fromLink(link))
            BossAttack_ListOps.draw(attack);
    if (boss)
        boss->Draw();
}

void BigBossManager::PostUpdate(bool paused) {
    if (!boss)
        return;
    GameObject* ch = boss->bossCharacter;
    // A negative joint means that this boss has no head tracking.
    const int32_t joint = boss->GetLookJoint();
    if (ch && joint >= 0) {
        // The modifier carries the raw boss pointer to BigBoss_TrackHead, so the boss must outlive
        // it; DeleteBoss clears it for that reason.
        if (ch->charInst)
            ch->charInst->AddJointModifier(joint, BigBoss_TrackHead, boss);
        if (!g_gameFlow.freezeWord && boss->lookFrames > 0)
            --boss->lookFrames;
    }
    boss->PostUpdate(paused);
}

void BigBossManager::LateUpdate(bool paused) {
    // The boss goes first, so the attacks step against what it did in this pass. They use the time
    // that Update stored, not a fresh one.
    if (boss)
        boss->LateUpdate(paused);
    if (!paused)
        StepAttacks(BossFrameTime);
}

void BigBossManager::StepAttacks(float dt) {
    CSListLinkBase* link = attacks.head;
    while (link) {
        // The next link is read before the update, since a finished attack is deleted along with
        // its link. An attack appended while the last one updates therefore gets its first step in
        // the next walk.
        CSListLinkBase* next = link->next;
        BossAttack* attack = BossAttack_ListOps.fromLink(link);
        if (attack) {
            BossAttack_ListOps.update(attack, dt);
            if (BossAttack_ListOps.isFinished(attack)) {
                // The link must leave the list before destroy, which frees the memory it lies in.
                attacks.CSListHeaderBase::Remove(link);
                BossAttack_ListOps.destroy(attack);
            }
        }
        // An attack's step must not remove another: the walk stops rather
        // than follow a link that may be gone.
        if (next && !attacks.CSListHeaderBase::Contains(next)) {
            // The attacks after this point miss their step for this frame; the next walk starts
            // again from the head.
            QO_ERROR("boss attacks: an attack's update removed another attack");
            return;
        }
        link = next;
    }
}

int BigBossManager::OnEvent(int32_t eventId, FrameworkEventData*) {
    // The first two cases do the same as Enable and Disable. The third keeps the boss object and
    // only resets it. Other events change nothing and also return 1.
    switch (eventId) {
        case 0x4002:
            disabled = 0;
            Clear();
            break;
        case 0x4003:
            disabled = 1;
            Clear();
            break;
        case 0x400C:
            ResetLevel();
            break;
        default:
            break;
    }
    return 1;
}

void BigBossManager::FindBossLocators(WorldInfo* world) {
    if (!world)
        world = WorldInfo_Current;
    QoScene* scene = world ? world->levelScene : nullptr;
    // Without a scene the handles and effect ids keep what an earlier call stored.
    if (!scene)
        return;
    BigBossManager_findSet(scene, &crackSets[0], "");
    BigBossManager_findSet(scene, &crackSets[1], "GLOWS");
    BigBossManager_findSet(scene, &crackSets[2], "COVER");
    shockWaveVfx = Vfx_FindByName("QuennaShockwave");
    antBallVfx = Vfx_FindByName("AntBall_01");
    antBallDustVfx = Vfx_FindByName("AntBall_Dust");
    crackVfx = Vfx_FindByName("Quenna_Crack_01");
}

void BigBossManager::DestroyAttacks(bool puppetsOnly) {
    CSListLinkBase* link = attacks.head;
    while (link) {
        CSListLinkBase* next = link->next;
        BossAttack* attack = BossAttack_ListOps.fromLink(link);
        // A full clear also unlinks an entry that maps to no attack, so the list ends up empty.
        // The puppet pass needs the attack to read its type and leaves such an entry in place.
        if (!puppetsOnly ||
            (attack && BossAttack_ListOps.getType(attack) == kBigBossManagerPuppetType)) {
            attacks.CSListHeaderBase::Remove(link);
            if (attack)
                BossAttack_ListOps.destroy(attack);
        }
        link = next;
    }
}

void BigBossManager::Clear() {
    DeleteBoss();
    DestroyAttacks(false);
    BigBossManager_stopEffects();
}

void BigBossManager::ResetLevel() {
    // The boss object survives with its pointer unchanged, and so do listed attacks of types other
    // than the puppet type.
    if (boss)
        boss->Reset();
    DestroyAttacks(true);
    BigBossManager_stopEffects();
}

void BigBossManager::Enable() {
    disabled = 0;
    Clear();
}

void BigBossManager::Disable() {
    disabled = 1;
    Clear();
}

void BigBossManager::DeleteBoss() {
    // The head tracking added this frame's joint modifier with the boss as
    // its data; a boss replaced before the next pose must not be called.
    if (boss && boss->bossCharacter && boss->bossCharacter->charInst && boss->GetLookJoint() >= 0)
        boss->bossCharacter->charInst->ClearJointModifiers();
    delete boss;
    boss = nullptr;
}

// A boss can supply its own effect; without one the id from FindBossLocators is used, which is -1
// before the first lookup.
int32_t BigBossManager::GetShockWaveVfx() { return boss ? boss->GetShockWaveVfx() : shockWaveVfx; }

GameObject* BigBossManager::GetBossCharacter() const {
    return boss ? boss->bossCharacter : nullptr;
}

void BigBossManager::ShakeBossCamera(float x, float y, float z) {
    GameObject* ch = GetBossCharacter();
    if (GameCamera* camera = ch ? Char_GetCamera(ch) : nullptr)
        GameCam_Shake(camera, x, y, z, 0);
}

void BigBossManager::ForwardAttackImpact(const QoVec4* point) {
    if (boss)
        boss->OnAttackImpact(point);
}

void BigBossManager::OnContact(EntityPair* pair) {
    if (!boss || !pair)
        return;
    Entity* bossSide = nullptr;
    Entity* other = nullptr;
    for (Entity* e : {pair->entityA, pair->entityB}) {
        if (!e)
            continue;
        // Sorts the pair by role, so OnCollision gets the rag-doll first whichever side it was on.
        // Two rag-dolls, or two bodies of motion kind 1, leave one role empty and are ignored.
        if (Entity_IsRagDoll(e))
            bossSide = e;
        else if (e->GetMotionBits() == 1)
            other = e;
    }
    if (bossSide && other)
        boss->OnCollision(bossSide, other);
}

void BigBossManager::OnCharacterFootfall(int32_t limb, GameObject* character) {
    if (boss)
        boss->OnCharacterFootfall(limb, character);
}

bool BigBossManager::GetEmission(int32_t*, float*, float*) const { return false; }

// The old boss goes before the maker runs, so two bosses never exist together and the new one's
// constructor sees boss as null. When the maker is missing or fails, the old boss is gone all the
// same.
BigBoss* BigBossManager::Create(BossClass kind, int32_t phase, WorldInfo* world) {
    DeleteBoss();
    const BossMakerFn maker =
        size_t(kind) < size_t(BossClass::Count) ? g_bigBossMakers[size_t(kind)] : nullptr;
    BigBoss* made = maker ? maker(this, phase) : nullptr;
    // Set after construction, so it replaces any world the constructor chose, as BossAntman's
    // Reset does.
    if (made)
        made->worldInfo = world;
    boss = made;
    return made;
}

BigBoss* BigBossManager::CreateQuennaStatueBoss(WorldInfo* w) {
    return Create(BossClass::QuennaStatue, 1, w);
}
BigBoss* BigBossManager::CreateBossDraxel(WorldInfo* w) { return Create(BossClass::Draxel, 1, w); }
BigBoss* BigBossManager::CreateBossVorsha(int32_t phase, WorldInfo* w) {
    return Create(BossClass::Vorsha, phase, w);
}
BigBoss* BigBossManager::CreateBossCrane(WorldInfo* w) { return Create(BossClass::Crane, 1, w); }
BigBoss* BigBossManager::CreateBossMallick(WorldInfo* w) {
    return Create(BossClass::Mallick, 1, w);
}
BigBoss* BigBossManager::CreateBossAntman(WorldInfo* w) { return Create(BossClass::Antman, 1, w); }
BigBoss* BigBossManager::CreateBossAntFree(WorldInfo* w) {
    return Create(BossClass::AntFree, 1, w);
}
BigBoss* BigBossManager::CreateBossBookend(WorldInfo* w) {
    return Create(BossClass::Bookend, 1, w);
}
BigBoss* BigBossManager::CreateBossVorshaFree(WorldInfo* w) {
    return Create(BossClass::VorshaFree, 1, w);
}

BossAttack* BigBossManager::FindAttackByType(int32_t type) {
    for (CSListLinkBase* link = attacks.head; link; link = link->next) {
        BossAttack* attack = BossAttack_ListOps.fromLink(link);
        if (attack && BossAttack_ListOps.getType(attack) == type)
            return attack;
    }
    return nullptr;
}

// A membership test: it returns the same pointer if the list holds it, otherwise null.
BossAttack* BigBossManager::FindAttack(BossAttack* attack) {
    CSListLinkBase* link = attack ? BossAttack_ListOps.toLink(attack) : nullptr;
    return link && attacks.CSListHeaderBase::Contains(link) ? attack : nullptr;
}

// Destroys the attack even when it is not listed, so the caller's pointer is dead afterwards.
// RemoveListedAttack is the variant that leaves unlisted attacks alone.
void BigBossManager::RemoveAttack(BossAttack* attack) {
    if (!attack)
        return;
    // Unlinking a link this list does not hold would break the list.
    CSListLinkBase* link = BossAttack_ListOps.toLink(attack);
    if (link && attacks.CSListHeaderBase::Contains(link))
        attacks.CSListHeaderBase::Remove(link);
    BossAttack_ListOps.destroy(attack);
}

void BigBossManager::RemoveListedAttack(BossAttack* attack) {
    if (FindAttack(attack))
        RemoveAttack(attack);
}

void BigBossManager::RemoveSpecialGroup(BossAttack* group) {
    // The type is read from the group itself, so it must still be alive here.
    if (group && BossAttack_ListOps.getType(group) == kBigBossManagerSpecialGroupType)
        RemoveAttack(group);
}

WorldInfo* WorldInfo_GetCurrent() { return WorldInfo_Current; }

BlowUpManager* BlowUp_GetManager(WorldInfo* world) {
    return BlowUps_GetManager(world ? world : WorldInfo_Current);
}

void CharInst_SetMatrix(CharInst* instance, const QoMtx* matrix) {
    if (!instance || !matrix)
        return;
    // The matrix has to be stored first, because the attachments are placed from the instance.
    instance->world = *matrix;
    instance->UpdateAttachments();
}

// Forgets the manager without deleting it and empties the maker table, so classes must register
// again before a boss can be made.
void BigBossManagerResetForTests() {
    g_BigBossManager = nullptr;
    BossFrameTime = 0.0f;
    for (BossMakerFn& m : g_bigBossMakers)
        m = nullptr;
    BossAttackListOpsReset();
}
