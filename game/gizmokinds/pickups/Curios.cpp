/*
 * Draws the curios that ride on a scene special or on a gizmo, and looks after the pickups' glow
 * records, characters, detector arrows and coin counter values. The riding curios pass through
 * three steps: SpecialCurios_Load parses the level text into arena records, SpecialCurios_Resolve
 * turns their names into gizmo pointers, and SpecialCurios_Draw skips a record whose pickup was
 * not resolved. Glow records form a linked list on the pickup manager and hold raw pickup
 * pointers, so a record has to be removed before its pickup is deleted. The HUD functions work on
 * shared state, mainly Pickups_Hud and WorldInfo_Current.
 */
#include "game/gizmokinds/pickups/Curios.h"

#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharModels.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/gizmos/GizFind.h"
#include "game/hud/GameMessages.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelText.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kSpecialCuriosHubArea = 0x40;
constexpr uint32_t kSpecialCuriosUseBank = 1u << 25;
constexpr uint32_t kSpecialCuriosBankLevel = 0x400;
constexpr uint32_t kSpecialCuriosNeverAddCoins = 1u << 18;
constexpr int64_t kSpecialCuriosTargetCap = 1000000;
constexpr float kSpecialCuriosPi = 3.14159265f;

// Rounds p up to a multiple of a, which must be a power of two for the mask to work: 13 with a = 4
// gives 16, and 16 stays 16.
uintptr_t SpecialCurios_align(uintptr_t p, uintptr_t a) { return (p + a - 1) & ~(a - 1); }

// A name word of the section: cut to the field.
void SpecialCurios_name(QoFPar* r, char* out) {
    char word[256] = {};
    // With no word left to read, the field keeps what it held before.
    if (!QoFParCopyWord(r, word, sizeof word))
        return;
    std::memset(out, 0, kGizmoNameSize);
    QoStrNCpy(out, word, kGizmoNameSize);
    // The last byte is forced to zero, so a name that fills the whole field is still terminated.
    out[kGizmoNameSize - 1] = 0;
}

// Decides whether a parsed entry is worth a record. A gizmo anchor is judged by its name alone,
// because gizmos are looked up later in SpecialCurios_Resolve; a scene special has to exist
// already.
bool SpecialCurios_keep(const SpecialCurioRecord& rec) {
    if (!rec.pickupName[0])
        return false;
    if (rec.flags & kSpecialCurioOnGizmo)
        return rec.gizmoName[0] != 0;
    return QoSpecialExists(&rec.special) != 0;
}

// A detector arrow: a kind-4 message of the pointer glyph at the point.
void SpecialCurios_pointer(const QoVec* position, uint32_t flags) {
    if (!position)
        return;
    GameMessageRequest m = GameMessageDefaultRequest;
    m.text = "?";
    m.position = position;
    m.scale = 0.6f;
    m.endScale = 0.6f;
    m.flags = flags;
    m.kind = 4;
    GameMessages_Add(&m);
}

}  // namespace

// ---------------------------------------------------------------------------
// Special curios

int32_t SpecialCurios_Load(WorldInfo* world, const char* buffer) {
    if (!world)
        return 0;
    // Cleared before the early returns below, so a level without the section does not keep a
    // pointer from an earlier load.
    world->specialPickups = nullptr;
    if (!world->levelScene || !buffer)
        return 0;
    const int32_t length =
        world->levelTextLength > 0 && world->levelTextLength < kLevelTextSectionLength
            ? world->levelTextLength
            : kLevelTextSectionLength;
    QoFPar* r = LevelText_OpenSection("specialcurios", buffer, length);
    if (!r)
        return 0;
    // Records are built beyond arenaCursor without moving it. The cursor advances once the header
    // has found room too, so a load that fails part way claims no arena space.
    const uintptr_t first = SpecialCurios_align(world->arenaCursor, 4);
    auto* records = reinterpret_cast<SpecialCurioRecord*>(first);
    int32_t count = 0;
    SpecialCurioRecord rec = {};
    bool open = false;
    bool full = false;
    // Writes the entry collected so far to the next record slot. It does nothing before the first
    // "specialcurio" word or for an entry that SpecialCurios_keep rejects, so count grows by
    // stored records and not by entries read.
    const auto store = [&]() {
        if (!open || !SpecialCurios_keep(rec))
            return;
        // The comparison with first catches an address that wrapped, and ruling out at > arenaEnd
        // before subtracting keeps the unsigned difference from wrapping.
        const uintptr_t at = first + uintptr_t(count) * sizeof(SpecialCurioRecord);
        // Records are placed only while they fit in the level arena.
        if (at < first || at > world->arenaEnd ||
            world->arenaEnd - at < sizeof(SpecialCurioRecord)) {
            full = true;
            return;
        }
        if (!(rec.flags & kSpecialCurioOnGizmo)) {
            rec.animation = QoSpecialGetAnim(&rec.special);
            rec.animationData = QoSpecialGetAnimClip(&rec.special);
            rec.frameCount = QoSpecialGetAnimLength(&rec.special);
        }
        new (reinterpret_cast<void*>(at)) SpecialCurioRecord(rec);
        ++count;
    };
    char word[256];
    while (!full && QoFParGetLine(r)) {
        while (QoFParCopyWord(r, word, sizeof word)) {
            // An entry has no end word: the next "specialcurio" closes the one before it, and the
            // last one is stored after the loop.
            if (!QoStrICmp(word, "specialcurio")) {
                store();
                rec = SpecialCurioRecord{};
                rec.flags = kSpecialCurioDrawAlways;
                open = true;
            } else if (!open) {
                continue;
            } else if (!QoStrICmp(word, "pickup")) {
                SpecialCurios_name(r, rec.pickupName);
            } else if (!QoStrICmp(word, "at_object")) {
                char name[kGizmoNameSize] = {};
                SpecialCurios_name(r, name);
                // The later of at_object and at_gizmo wins, since each one sets the
                // kSpecialCurioOnGizmo flag its own way.
                rec.flags &= ~kSpecialCurioOnGizmo;
                if (!QoSpecialFind(world->levelScene, &rec.special, name))
                    rec.special = QoHSpecial{};
            } else if (!QoStrICmp(word, "at_gizmo")) {
                SpecialCurios_name(r, rec.gizmoName);
                rec.flags |= kSpecialCurioOnGizmo;
            } else if (!QoStrICmp(word, "draw_at_start")) {
                // The three draw words drop the default of drawing always and add their own bit,
                // so they can be combined: draw_at_start with draw_at_end shows the curio at both
                // ends of the animation.
                rec.flags = (rec.flags & ~kSpecialCurioDrawAlways) | kSpecialCurioDrawAtStart;
            } else if (!QoStrICmp(word, "draw_while_animating")) {
                rec.flags = (rec.flags & ~kSpecialCurioDrawAlways) | kSpecialCurioDrawAnimating;
            } else if (!QoStrICmp(word, "draw_at_end")) {
                rec.flags = (rec.flags & ~kSpecialCurioDrawAlways) | kSpecialCurioDrawAtEnd;
            } else if (!QoStrICmp(word, "orientate")) {
                rec.flags |= kSpecialCurioOrientate;
            }
        }
    }
    if (!full)
        store();
    QoFParClose(r);
    if (count == 0)
        return 0;
    // The header follows the last stored record, because the number of records is not known until
    // the section has been read.
    const uintptr_t headerAt =
        SpecialCurios_align(first + uintptr_t(count) * sizeof(SpecialCurioRecord), 4);
    if (headerAt > world->arenaEnd || world->arenaEnd - headerAt < sizeof(SpecialCurioHeader))
        return 0;  // no room for the header: the level keeps no special curios
    world->specialPickups =
        new (reinterpret_cast<void*>(headerAt)) SpecialCurioHeader{records, count};
    world->arenaCursor = SpecialCurios_align(headerAt + sizeof(SpecialCurioHeader), 4);
    return count;
}

// Needs the level's gizmos to be in place, as it searches them by name. Pointers are simply
// overwritten, so it can run again after the gizmo set changes; a name that is not found leaves
// null, which SpecialCurios_Draw checks.
void SpecialCurios_Resolve(WorldInfo* world) {
    auto* h = world ? static_cast<SpecialCurioHeader*>(world->specialPickups) : nullptr;
    for (int32_t i = 0; h && i < h->count; ++i) {
        SpecialCurioRecord& rec = h->records[i];
        rec.pickup = Gizmos_FindByName(world->gizmos, GizKind_Pickup, rec.pickupName);
        rec.anchor = (rec.flags & kSpecialCurioOnGizmo)
                         ? Gizmos_FindByName(world->gizmos, -1, rec.gizmoName)
                         : nullptr;
    }
}

void SpecialCurios_Draw(WorldInfo* world) {
    auto* h = world ? static_cast<SpecialCurioHeader*>(world->specialPickups) : nullptr;
    const PickupTypeRow* curio = Pickups_Row(Pickups_RoleRow(kPickupRoleCurio));
    if (!h || !curio || curio->disabled)
        return;
    const float turns = GameTime / 4.0f;
    // One turn takes 4 seconds in units of 65536 per turn. At GameTime 5.0, turns is 1.25, its
    // fraction 0.25, and spin 16384, a quarter turn.
    const int32_t spin = int32_t((turns - std::floor(turns)) * 65536.0f);
    // The tilt swings twice per turn by up to 1820 units, about 10 degrees. At spin 8192 the sine
    // is 1 and the tilt reaches 1820.
    const int32_t tilt =
        int32_t(std::sin(2.0f * float(spin) * (2.0f * kSpecialCuriosPi / 65536.0f)) * 1820.0f);
    const float scale = Pickups_Level.scale;
    for (int32_t i = 0; i < h->count; ++i) {
        SpecialCurioRecord& rec = h->records[i];
        if (!rec.pickup)
            continue;
        QoMtx mtx;
        QoVec at;
        if (rec.flags & kSpecialCurioOnGizmo) {
            const QoVec* p = rec.anchor ? Gizmo_GetPosition(rec.anchor) : nullptr;
            if (!p || !Gizmo_IsVisible(world->gizmos, rec.anchor))
                continue;
            at = *p;
            QoMtxSetIdentity(&mtx);
            QoMtxScale3x3(&mtx, scale);
            QoMtxSetTrans(&mtx, &at);
        } else {
            if (!QoSpecialIsVisible(&rec.special))
                continue;
            // A special without an animation is drawn whatever its draw words say, as there is no
            // frame to compare. With one, a missing track counts as frame 0 with no flags set.
            if (!(rec.flags & kSpecialCurioDrawAlways) && rec.animation) {
                const QoSceneTrack* track = QoSpecialGetAnimTrack(&rec.special);
                const uint32_t f = track ? track->flags : 0;
                const float frame = track ? track->time : 0.0f;
                const bool held = (f & 0x8) != 0;
                const bool drawn =
                    ((rec.flags & kSpecialCurioDrawAtStart) && !held && frame <= 1.0f) ||
                    ((rec.flags & kSpecialCurioDrawAtEnd) && !held && frame >= rec.frameCount) ||
                    ((rec.flags & kSpecialCurioDrawAnimating) && (f & 0x1));
                if (!drawn)
                    continue;
            }
            const QoMtx* m = QoSpecialGetMtx(&rec.special);
            if (!m)
                continue;
            mtx = *m;
            // Each axis is brought to the length of the pickup scale, which drops the special's
            // own scaling but keeps its orientation. An axis of length 2 with scale 1 is
            // multiplied by 0.5; a zero axis stays zero instead of causing a division by zero.
            for (int32_t axis = 0; axis < 3; ++axis) {
                QoVec v = {mtx.m[axis][0], mtx.m[axis][1], mtx.m[axis][2]};
                const float len = QoVecMag(&v);
                const float k = len > 0.0f ? scale / len : 0.0f;
                mtx.m[axis][0] *= k;
                mtx.m[axis][1] *= k;
                mtx.m[axis][2] *= k;
            }
            at = {mtx.m[3][0], mtx.m[3][1], mtx.m[3][2]};
        }
        const PickupTypeRow* type = curio;
        auto* pickup = GizmoPickup_From(
            static_cast<GizmoBase*>(rec.pickup->classFlag ? rec.pickup->handle : nullptr));
        // A replaced curio takes the replacement row's model, so the riding copy agrees with what
        // Pickup_DisplayType picks for the pickup itself.
        if (pickup && (pickup->state & kPickupCurioReplaced)) {
            if (const PickupTypeRow* r = Pickups_Row(Pickups_RoleRow(kPickupRoleCurioReplacement)))
                type = r;
        }
        // Without orientate the matrix is rebuilt from scratch and just the position in at
        // survives. With it, the curio keeps the special's orientation, or stands unrotated on a
        // gizmo.
        if (!(rec.flags & kSpecialCurioOrientate)) {
            QoMtx r;
            QoMtxSetIdentity(&mtx);
            QoMtxScale3x3(&mtx, scale);
            QoMtxSetRotY(&r, spin);
            QoMtxMul(&mtx, &mtx, &r);
            QoMtxSetRotX(&r, tilt);
            QoMtxMul(&mtx, &mtx, &r);
            QoMtxSetTrans(&mtx, &at);
        }
        if (const QoHSpecial* model = WorldInfo_GetSpecial(world, type->model))
            QoSpecialDraw(model, &mtx, 0);
    }
}

// ---------------------------------------------------------------------------
// Glow records

PickupGlowRecord* PickupManager_FindLight(GizmoPickupManager* m, const GizmoPickup* p) {
    for (PickupGlowRecord* g = m ? m->glowHead : nullptr; g; g = g->next)
        if (g->pickup == p)
            return g;
    return nullptr;
}

// A pickup gets at most one record: a second call finds the first and returns. The new record goes
// to the tail, switched on at fade 0, so that PickupManager_UpdateLights brings it up gradually.
void PickupManager_AddLight(GizmoPickupManager* m, WorldInfo* world, GizmoPickup* p) {
    if (!m || !world || !p || PickupManager_FindLight(m, p))
        return;
    auto* g = static_cast<PickupGlowRecord*>(
        g_frameworkPool
            ? g_frameworkPool->AllocMem(int32_t(sizeof(PickupGlowRecord)), 16, "pickup glow")
            : nullptr);
    if (!g)
        return;
    *g = PickupGlowRecord{1, nullptr, p, 0.0f, nullptr};
    PickupGlowRecord** tail = &m->glowHead;
    while (*tail)
        tail = &(*tail)->next;
    *tail = g;
    ++m->glowCount;
}

// Walks the links rather than the nodes, so removing the head needs no special case. A record that
// is not in this list is neither unlinked nor freed.
void PickupManager_RemoveLight(GizmoPickupManager* m, PickupGlowRecord* record) {
    if (!m || !record)
        return;
    for (PickupGlowRecord** at = &m->glowHead; *at; at = &(*at)->next)
        if (*at == record) {
            *at = record->next;
            --m->glowCount;
            g_frameworkPool->FreeMem(record, int32_t(sizeof(PickupGlowRecord)));
            return;
        }
}

void PickupManager_RemoveLightOf(GizmoPickupManager* m, GizmoPickup* p) {
    PickupManager_RemoveLight(m, PickupManager_FindLight(m, p));
}

// Leaves the record in the list, so the fade can run down to 0; taking it out is a separate call.
void PickupManager_LightOff(GizmoPickupManager* m, GizmoPickup* p) {
    if (PickupGlowRecord* g = PickupManager_FindLight(m, p))
        g->on = 0;
}

void PickupManager_RemoveAllLights(GizmoPickupManager* m) {
    while (m && m->glowHead)
        PickupManager_RemoveLight(m, m->glowHead);
    if (m)
        m->glowCount = 0;
}

void PickupManager_UpdateLights(GizmoPickupManager* m, float dt) {
    for (PickupGlowRecord* g = m ? m->glowHead : nullptr; g; g = g->next) {
        // The fade moves by 2.5 per second and is clamped to 0 and 1, so a full change takes 0.4
        // seconds. From 0 with dt 0.1 it goes to 0.25.
        if (g->on)
            g->fade = g->fade + 2.5f * dt < 1.0f ? g->fade + 2.5f * dt : 1.0f;
        else
            g->fade = g->fade - 2.5f * dt > 0.0f ? g->fade - 2.5f * dt : 0.0f;
    }
}

// ---------------------------------------------------------------------------
// Curio characters

void Pickup_CreateCurioChar(WorldInfo* world, GizmoPickup* p) {
    // The displayed type decides, so a replaced pickup gets the character of its replacement row.
    // Replacement flags therefore have to be set before this call.
    const PickupTypeRow* type = Pickup_DisplayType(p);
    if (!world || !p || p->curioCharacter || !type || !type->character || *type->character == -1)
        return;
    CharModel* model = CharModels_Get(world->charModels, *type->character);
    if (!model || !model->definition)
        return;
    CharInst* inst = CharSysAllocInstance();
    if (!inst)
        return;
    p->curioCharacter = inst->Init(model->definition, p);
    p->idleTimer = 1.0f;
}

void Pickup_FreeCurioChar(GizmoPickup* p) {
    if (!p || !p->curioCharacter)
        return;
    // The instance releases what it holds before it goes back to the character system, and the
    // cleared pointer makes a second call harmless.
    p->curioCharacter->Free();
    CharSysFreeInstance(p->curioCharacter);
    p->curioCharacter = nullptr;
}

void PickupManager_FreeCurioChars(GizmoPickupManager* m) {
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next())
        Pickup_FreeCurioChar(static_cast<GizmoPickup*>(g));
}

void Pickups_AnimateCurioChars(GizmoPickupManager* m, float dt) {
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoPickup* p = static_cast<GizmoPickup*>(g);
        // Pickups that have not been drawn skip the pose work, and their idle timer stands still
        // with it.
        if (!p->curioCharacter || !(p->state & kPickupDrawn))
            continue;
        p->curioCharacter->AdvanceAnims(dt, 1.0f);
        p->curioCharacter->ComputePose();
        p->curioCharacter->FireAnimTriggers();
        p->idleTimer -= dt;
        // The next idle period is 1 second plus up to 4 more at random, so characters do not fall
        // into step.
        if (p->idleTimer <= 0.0f)
            p->idleTimer = 1.0f + 4.0f * QoRandFloat();
    }
}

int32_t Pickup_RenderCurioChar(GizmoPickup* p, const QoMtx* matrix) {
    if (!p || !p->curioCharacter || !p->curioCharacter->GetModel())
        return 0;
    return p->curioCharacter->Render(matrix, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// HUD

void PickupPointer_Add(const QoVec* position) { SpecialCurios_pointer(position, 0x440083); }

// Uses the flags of PickupPointer_Add with bits 0x080000 and 0x200000 added.
void PickupPointer_AddForViews(const QoVec* position) { SpecialCurios_pointer(position, 0x6C0083); }

constinit PickupIconRecord Pickups_IconRecord = {};

void PickupIconRecordResetForTests() { Pickups_IconRecord = PickupIconRecord{}; }

void Pickups_DrawIcon(uint64_t amount, float x, float y, float size, int32_t recordTargets,
                      float alpha, uint8_t r, uint8_t g, uint8_t b) {
    const float fade = Fade_GetLevel();
    // The counter dims along with the screen: at a fade level of 0.25, alpha keeps 75 percent of
    // its value.
    if (fade > 0.0f)
        alpha *= 1.0f - fade;
    Pickups_IconRecord = {Pickups_IconRecord.calls + 1, amount, x, y, size, alpha, {r, g, b}};
    char text[32];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(amount));
    // Text width is estimated from the digit count. For amount 1500, size 1 and x 0.5 it is 4 *
    // 0.011 = 0.044, which puts the two icon places at 0.428 and 0.572.
    const float width = 0.02f * size * 0.55f * float(std::strlen(text));
    if (recordTargets) {
        Pickups_Hud.bankIconX[0] = x - width / 2.0f - 0.05f * size;
        Pickups_Hud.bankIconX[1] = x + width / 2.0f + 0.05f * size;
    }
    (void)y;
}

// One matching condition is enough: an area flag, the bank bit in either of the level's flag
// words, or tally mode. Without a current level the other conditions still count.
bool Hud_UsesBankLayout() {
    const uint32_t area = Areas_CurrentFlags();
    const WorldInfo* w = WorldInfo_Current;
    const LevelData* level = w ? w->level : nullptr;
    return (area & (kSpecialCuriosHubArea | kSpecialCuriosUseBank | kAreaFlagSuperBonus)) ||
           (level && ((level->flags | level->flags2) & kSpecialCuriosBankLevel)) || Game_TallyMode;
}

int64_t Level_CountAvailableCoins(const WorldInfo* world, LevelCoinShares* out) {
    LevelCoinShares s = {};
    s.pickups = Pickups_TotalValue(world);
    // The build-it, blow-up, obstacle, turret and bonus-special shares come
    // with their kinds: 0 until then.
    if (out)
        *out = s;
    return s.pickups + s.buildIts + s.blowUps + s.obstacles + s.turrets + s.bonus;
}

// Later rules override earlier ones: the counted coins, then the pickup share alone when both area
// flags are set, then a positive area total, even one below the count, and last the cap. A count
// of 1200000 ends as 1000000.
int64_t Level_SetCoinTarget(WorldInfo* world) {
    LevelCoinShares s;
    int64_t target = Level_CountAvailableCoins(world, &s);
    const AreaData* area = world ? world->area : nullptr;
    if ((Areas_CurrentFlags() & kAreaFlagSuperBonus) &&
        (Areas_CurrentFlags() & kSpecialCuriosNeverAddCoins))
        target = s.pickups;
    if (area && area->coinTotal > 0)
        target = area->coinTotal;
    if (target > kSpecialCuriosTargetCap)
        target = kSpecialCuriosTargetCap;
    // The stored target is unsigned, so a negative total is stored as 0, while the return value
    // keeps its sign.
    Pickups_Hud.coinTarget = uint64_t(target < 0 ? 0 : target);
    return target;
}

void SpecialCuriosResetForTests() {}
