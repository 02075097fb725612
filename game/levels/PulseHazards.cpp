/*
 * Loads, resets and steps the pulse hazards of a level. Pulses_Load parses the level text into an
 * array of records with one shared header behind it, both in the level buffer, and publishes the
 * header through world->pulses. Pulses_Reset must run before the first Pulses_Update, since
 * loading leaves the timer at 0 and the gizmo pointer null. Each Pulses_Update then takes a pulse
 * through the gizmo gate, the timer or cone, the on/off switch and, while it is on, a hit test
 * against the game objects.
 */
#include "game/levels/PulseHazards.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizFind.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelText.h"
#include "game/progress/GameplayLookups.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// The current level's gizmo set; null without a level.
GizmoSet* PulseHazards_gizmos() { return WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr; }

constexpr float kPulseDefaultRadius = 1.0f;
constexpr float kPulseMinRadius = 0.1f;
constexpr float kPulseNoCap = 1e9f;
// The inverse of kPulseConeTurn: a special turned by Pulses_PlayerInCone has a third row ten times
// the offset to the player, so this factor gives back the plain distance as the length cap.
constexpr float kPulseCapScale = 0.1f;
constexpr float kPulseConeTurn = 10.0f;
// Character flags and status bits the hazards read.
constexpr uint32_t kPulseCharInWorld = 0x2000;
constexpr uint32_t kPulseCharPlayer = 0x100;
constexpr uint32_t kPulseStatusImmune = 0x10000000;
// The 3-bit knock direction in bits 26 to 28 of stateFlags2.
constexpr uint32_t kPulseKnockShift = 26;
constexpr uint32_t kPulseKnockMask = 7u << kPulseKnockShift;

// Samples and debris start at -1 because 0 counts as a usable id. coneRange stays 0, and the cone
// test needs a distance above 0 and within range, so without a cone line no player is ever in the
// cone.
PulseSet PulseHazards_defaults() {
    PulseSet h{};
    h.sfxTurnOn = h.sfxTurnOff = h.sfxOnLoop = h.sfxOffLoop = h.sfxHitPlayer = -1;
    h.collideRadius = kPulseDefaultRadius;
    h.debrisType = -1;
    h.hitKind = kPulseHitRadiusOrigin;
    h.coneAxis = {0.0f, 0.0f, 1.0f};
    return h;
}

// The next word's number into *out; false, *out kept, when the line has none.
bool PulseHazards_float(QoFPar* r, float* out) {
    if (!QoFParGetWord(r))
        return false;
    // The word was taken only to learn that there is one; it goes back so that QoFParGetFloat can
    // read it.
    QoFParUngetWord(r);
    *out = QoFParGetFloat(r);
    return true;
}

int16_t PulseHazards_sample(const char* name) {
    if (!g_soundInterface)
        return -1;
    const int32_t id = g_soundInterface->FindSample(name);
    // The set keeps samples in 16 bits, so a larger id is treated as not found instead of wrapping
    // to a wrong number.
    return id >= 0 && id <= INT16_MAX ? int16_t(id) : int16_t(-1);
}

// The normalised third row of a matrix; `fallback` when it has no length.
QoVec PulseHazards_zAxis(const QoMtx* m, QoVec fallback) {
    if (!m)
        return fallback;
    const QoVec z = {m->m[2][0], m->m[2][1], m->m[2][2]};
    const float len = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
    // The negated test also rejects NaN, and isfinite rejects a length that overflowed, so the
    // division below gets a usable length.
    if (!(len > 0.0f) || !std::isfinite(len))
        return fallback;
    return {z.x / len, z.y / len, z.z / len};
}

int16_t PulseHazards_damage(float value) {
    if (!(value > -32768.0f))
        return value == value ? int16_t(-32768) : int16_t(0);
    if (!(value < 32767.0f))
        return 32767;
    return int16_t(value);
}

// The cosine of an angle in degrees taken as a 16-bit angle.
float PulseHazards_coneCos(float degrees) {
    // A cosine of 1 narrows the cone to its axis.
    if (!std::isfinite(degrees))
        return 1.0f;
    // Whole turns are dropped first so that a huge angle cannot overflow the integer conversion.
    const double turns = std::fmod(double(degrees) / 360.0, 1.0);
    // The mask wraps negative angles into 0 to 0xFFFF. For 45 degrees the angle is 8192; adding
    // the quarter turn 0x4000 gives 24576, whose sine is cos 45, about 0.707.
    const int32_t angle = int32_t(turns * 65536.0) & 0xFFFF;
    return QoSinAng(angle + 0x4000);
}

// One "pulse" line: the special, then its options.
void PulseHazards_readPulse(QoFPar* r, QoScene* scene, Pulse* p) {
    char name[256];
    if (!QoFParCopyWord(r, name, sizeof(name)))
        return;
    // A name that is not in the scene leaves the special cleared, which is how Pulses_Load knows
    // to drop the record.
    if (!QoSpecialFind(scene, &p->special, name) || !QoSpecialExists(&p->special)) {
        QoSpecialClear(&p->special);
        return;
    }
    char word[256];
    // Options may come in any order, a repeated one overrides the earlier value, and unknown words
    // are passed over.
    while (QoFParCopyWord(r, word, sizeof(word))) {
        float v = 0.0f;
        if (!QoStrICmp(word, "gizmo")) {
            char g[256];
            // A name of 32 characters or more is ignored as a whole, not cut short, so the
            // terminator fits.
            if (QoFParCopyWord(r, g, sizeof(g)) && std::strlen(g) < size_t(kPulseGizmoName))
                std::memcpy(p->gizmoName, g, std::strlen(g) + 1);
        } else if (!QoStrICmp(word, "on_time")) {
            if (PulseHazards_float(r, &v))
                p->onTime = v;
        } else if (!QoStrICmp(word, "off_time")) {
            if (PulseHazards_float(r, &v))
                p->offTime = v;
        } else if (!QoStrICmp(word, "start_wait")) {
            if (PulseHazards_float(r, &v))
                p->startWait = v;
        } else if (!QoStrICmp(word, "radius_override")) {
            if (PulseHazards_float(r, &v))
                p->radiusOverride = v;
        } else if (!QoStrICmp(word, "always_hit_player")) {
            p->flags |= kPulseAlwaysHit;
        } else if (!QoStrICmp(word, "cap_length_to_scale")) {
            p->flags |= kPulseCapLength;
        } else if (!QoStrICmp(word, "damage_amount")) {
            if (PulseHazards_float(r, &v))
                p->damage = PulseHazards_damage(v);
        }
    }
}

// A header keyword line; false for a line that is not one.
void PulseHazards_readHeaderLine(QoFPar* r, const char* first, PulseSet* h) {
    char word[256];
    int16_t* sample = nullptr;
    if (!QoStrICmp(first, "sfx_onloop"))
        sample = &h->sfxOnLoop;
    else if (!QoStrICmp(first, "sfx_offloop"))
        sample = &h->sfxOffLoop;
    else if (!QoStrICmp(first, "sfx_turnon"))
        sample = &h->sfxTurnOn;
    else if (!QoStrICmp(first, "sfx_turnoff"))
        sample = &h->sfxTurnOff;
    else if (!QoStrICmp(first, "sfx_hitplayer"))
        sample = &h->sfxHitPlayer;
    // The five sound keywords differ only in the field they fill. A missing name keeps the old
    // value, while an unknown name stores -1.
    if (sample) {
        if (QoFParCopyWord(r, word, sizeof(word)))
            *sample = PulseHazards_sample(word);
        return;
    }
    float x = 0.0f, z = 0.0f;
    if (!QoStrICmp(first, "collide_radius")) {
        if (PulseHazards_float(r, &x))
            h->collideRadius = x;
    } else if (!QoStrICmp(first, "hit_direction_line") ||
               !QoStrICmp(first, "hit_direction_radius_origin")) {
        // Both numbers are required; with one missing, the direction and the hit kind stay as they
        // were.
        if (PulseHazards_float(r, &x) && PulseHazards_float(r, &z)) {
            h->hitDirX = x;
            h->hitDirZ = z;
            h->hitKind =
                !QoStrICmp(first, "hit_direction_line") ? kPulseHitLine : kPulseHitRadiusOrigin;
        }
    } else if (!QoStrICmp(first, "hit_direction_special")) {
        // Takes no numbers, because Pulses_Update reads this direction from the matrix of each
        // pulse's special.
        h->hitKind = kPulseHitSpecial;
    } else if (!QoStrICmp(first, "no_barrel_damage")) {
        h->flags |= kPulsesNoBarrelDamage;
    } else if (!QoStrICmp(first, "debris_hitplayer")) {
        if (QoFParCopyWord(r, word, sizeof(word)))
            h->debrisType = int16_t(Particles_FindTypeSafe(word));
    }
}

void PulseHazards_readCone(QoFPar* r, QoScene* scene, PulseSet* h) {
    char name[256];
    float angle = 0.0f, range = 0.0f;
    // The line needs a special's name, an angle and a range; if one is missing the earlier cone is
    // kept whole.
    if (!QoFParCopyWord(r, name, sizeof(name)) || !PulseHazards_float(r, &angle) ||
        !PulseHazards_float(r, &range))
        return;
    // Only lends its axis. The direction is read once here and shared by the whole set, so turning
    // a pulse's special later does not swing the cone.
    QoHSpecial special{};
    const QoVec forward = {0.0f, 0.0f, 1.0f};
    h->coneAxis = QoSpecialFind(scene, &special, name)
                      ? PulseHazards_zAxis(QoSpecialGetPlacementMtx(&special), forward)
                      : forward;
    h->coneCos = PulseHazards_coneCos(angle);
    h->coneRange = range;
}

// The alignment must be a power of two: 0x1005 aligned to 8 becomes 0x100C, then 0x1008 once the
// low bits are masked off.
uintptr_t PulseHazards_align(uintptr_t at, uintptr_t alignment) {
    return (at + alignment - 1) & ~(alignment - 1);
}

bool PulseHazards_inState(const GameObject* c, int32_t contextId) {
    return Char_InContext(c->ctx.contextId, contextId);
}

void PulseHazards_playAt(int16_t sample, const QoVec* at) {
    if (sample >= 0)
        Sfx_PlayRaw(sample, at, 0);
}

}  // namespace

void Pulses_Load(WorldInfo* world, const char* levelText) {
    if (!world)
        return;
    // Cleared before the early returns, so that a failed load leaves the level without pulses and
    // not with a stale pointer.
    world->pulses = nullptr;
    if (!world->levelScene || !levelText)
        return;
    const int32_t length = world->levelTextLength > 0
                               ? std::min(world->levelTextLength, kLevelTextSectionLength)
                               : kLevelTextSectionLength;
    QoFPar* r = LevelText_OpenSection("pulses", levelText, length);
    if (!r)
        return;
    PulseSet h = PulseHazards_defaults();
    // Records are built at the cursor without moving it. The cursor moves only once the header is
    // in place, so a load that gives up takes no space, but nothing else may allocate from the
    // arena in the meantime.
    const uintptr_t first = PulseHazards_align(world->arenaCursor, alignof(Pulse));
    Pulse* records = reinterpret_cast<Pulse*>(first);
    uint32_t count = 0;
    bool started = false;
    char word[256];
    while (QoFParGetLine(r)) {
        if (!QoFParCopyWord(r, word, sizeof(word)))
            continue;
        if (!started) {
            started = !QoStrICmp(word, "pulses_start");
            continue;
        }
        if (!QoStrICmp(word, "pulses_end"))
            break;
        // The set is a local until the end, so header lines may stand before, between or after the
        // pulse lines.
        if (QoStrICmp(word, "pulse")) {
            if (!QoStrICmp(word, "always_hit_player_cone"))
                PulseHazards_readCone(r, world->levelScene, &h);
            else
                PulseHazards_readHeaderLine(r, word, &h);
            continue;
        }
        // A pulse line: its record must fit in the level buffer.
        const uintptr_t at = first + uintptr_t(count) * sizeof(Pulse);
        // The count must fit its 16-bit field. `at < first` catches address wrap-around, and `at >
        // arenaEnd` comes before the subtraction because an unsigned difference would wrap to a
        // huge size. Records already read are kept.
        if (count >= UINT16_MAX || at < first || at > world->arenaEnd ||
            world->arenaEnd - at < sizeof(Pulse))
            break;
        Pulse* p = new (reinterpret_cast<void*>(at)) Pulse{};
        p->onLoopHandle = p->offLoopHandle = SoundHandle{};
        PulseHazards_readPulse(r, world->levelScene, p);
        // An uncounted record leaves its slot free, and the next pulse line is built over it.
        if (!QoSpecialExists(&p->special))
            continue;
        // Written as a negation so that NaN is raised to the minimum too. A pulse without on_time
        // holds 0 here and gets 0.1 seconds.
        if (!(p->onTime >= kPulseMinTime))
            p->onTime = kPulseMinTime;
        if (!(p->offTime >= kPulseMinTime))
            p->offTime = kPulseMinTime;
        if (!(p->startWait >= 0.0f))
            p->startWait = 0.0f;
        ++count;
    }
    QoFParClose(r);
    if (!(h.collideRadius >= kPulseMinRadius))
        h.collideRadius = kPulseMinRadius;
    if (count == 0)
        return;
    const uintptr_t recordsEnd = first + uintptr_t(count) * sizeof(Pulse);
    const uintptr_t headerAt = PulseHazards_align(recordsEnd, alignof(PulseSet));
    // Compared before subtracting, for the same wrap-around reason as with the records.
    if (headerAt > world->arenaEnd || world->arenaEnd - headerAt < sizeof(PulseSet)) {
        // No room for the header: the level keeps no pulses.
        return;
    }
    h.records = records;
    h.count = uint16_t(count);
    world->pulses = new (reinterpret_cast<void*>(headerAt)) PulseSet(h);
    world->arenaCursor = PulseHazards_align(headerAt + sizeof(PulseSet), 4);
}

void Pulses_Reset(PulseSet* set) {
    if (!set || !set->records)
        return;
    for (int32_t i = 0; i < set->count; ++i) {
        Pulse& p = set->records[i];
        QoSpecialSetVisible(&p.special, 0, 0);
        // Clears only the run-time bits; the always-hit and cap-length bits come from the level
        // text and must survive a restart.
        p.flags &= uint16_t(~(kPulseOn | kPulseDisabled));
        p.timer = p.startWait;
        // The record keeps only the name, so the gizmo is looked up again on each reset. A pulse
        // with a null gizmo is never held off.
        p.gizmo =
            p.gizmoName[0] ? Gizmos_FindByName(PulseHazards_gizmos(), -1, p.gizmoName) : nullptr;
    }
}

bool Pulses_PlayerInCone(const QoVec* axis, float coneCos, float range, int32_t excludeBarrel,
                         Pulse* pulse) {
    if (!axis || !pulse)
        return false;
    const QoMtx* m = QoSpecialGetPlacementMtx(&pulse->special);
    if (!m)
        return false;
    const QoVec at = {m->m[3][0], m->m[3][1], m->m[3][2]};
    // The first player character that passes every test wins and the special turns towards it,
    // even if a later one is nearer.
    for (GameObject* c : CurrentPlayerChar) {
        if (!c || !(c->charFlags & kPulseCharPlayer) || c->untargetableTime > 0.0f ||
            (c->statusWord & kPulseStatusImmune))
            continue;
        if (excludeBarrel && PulseHazards_inState(c, CharContextId_InBarrel))
            continue;
        const QoVec r = {c->pos.x - at.x, c->pos.y - at.y, c->pos.z - at.z};
        const float lengthSq = r.x * r.x + r.y * r.y + r.z * r.z;
        // Zero distance is refused because the length divides below, and the negated forms refuse
        // NaN.
        if (!(lengthSq > 0.0f) || !(lengthSq <= range * range))
            continue;
        const float length = std::sqrt(lengthSq);
        // A larger cosine means a smaller angle, so the angle in the level text runs from the axis
        // to the cone's edge. With axis (0, 0, 1) and offset (3, 0, 4) the cosine is 4 / 5 = 0.8:
        // inside a 45 degree cone (0.707), outside a 30 degree one (0.866). The axis must have
        // unit length.
        if (!((r.x * axis->x + r.y * axis->y + r.z * axis->z) / length >= coneCos))
            continue;
        // Turn the special towards the character.
        QoMtx turned = *m;
        const QoVec up = {0.0f, 1.0f, 0.0f};
        QoVec row0, row1, cross;
        // Builds the rows from the up vector and the offset: row 0 level, row 1 at right angles to
        // both, row 2 along the offset and left unnormalised, since its length carries the
        // distance. The position row is kept from the copied matrix.
        QoVecCross(&cross, &up, &r);
        QoVecNorm(&row0, &cross);
        QoVecCross(&cross, &r, &row0);
        QoVecNorm(&row1, &cross);
        const QoVec rows[3] = {
            row0, row1, {kPulseConeTurn * r.x, kPulseConeTurn * r.y, kPulseConeTurn * r.z}};
        for (int32_t k = 0; k < 3; ++k) {
            turned.m[k][0] = rows[k].x;
            turned.m[k][1] = rows[k].y;
            turned.m[k][2] = rows[k].z;
        }
        QoSpecialSetMtx(&pulse->special, &turned);
        return true;
    }
    return false;
}

void Pulses_Update(PulseSet* set) {
    if (!set || !set->records)
        return;
    const float dt = GameFrameTime;
    // For the line kind this is the hit direction turned a quarter in the ground plane, so a dot
    // product with it measures sideways. With direction (1, 0) it is (0, 0, -1), and a character
    // at offset (3, 0, 0.5) has a distance of -0.5.
    const QoVec d0 = {set->hitDirZ, 0.0f, -set->hitDirX};
    for (int32_t i = 0; i < set->count; ++i) {
        Pulse& p = set->records[i];
        // 1: the gizmo holds it off while not visible.
        if (p.gizmo && !Gizmo_IsVisible(PulseHazards_gizmos(), p.gizmo)) {
            // The skipped pulse does not count down: one with 0.4 seconds left still has 0.4 when
            // its gizmo shows again.
            p.flags |= kPulseDisabled;
            QoSpecialSetVisible(&p.special, 0, 0);
            continue;
        }
        p.flags &= uint16_t(~kPulseDisabled);
        // 2: the timer, or the cone.
        const bool on = p.flags & kPulseOn;
        if (!(p.flags & kPulseAlwaysHit)) {
            p.timer -= dt;
        } else {
            // Runs every frame, not just at a switch, because the call also keeps the special
            // turned towards the player.
            const bool inCone = Pulses_PlayerInCone(&set->coneAxis, set->coneCos, set->coneRange,
                                                    set->flags & kPulsesNoBarrelDamage, &p);
            // On exactly while a player is in the cone: only a mismatch
            // switches it (a start wait of 0 must not flash it on).
            p.timer = on != inCone ? 0.0f : (p.timer > 0.0f ? p.timer : 1.0f);
        }
        // Fetched after the cone test, which may have just given the special a new matrix.
        const QoMtx* m = QoSpecialGetPlacementMtx(&p.special);
        const QoVec at = m ? QoVec{m->m[3][0], m->m[3][1], m->m[3][2]} : QoVec{};
        // 3: the switch.
        if (p.timer <= 0.0f) {
            // The timer is set afresh, not added to, so overshoot is dropped: at -0.02 with an on
            // time of 0.5 it becomes 0.5. A pulse switches at most once per update.
            if (!on) {
                p.flags |= kPulseOn;
                p.timer = p.onTime;
                PulseHazards_playAt(set->sfxTurnOn, &at);
            } else {
                p.flags &= uint16_t(~kPulseOn);
                p.timer = p.offTime;
                PulseHazards_playAt(set->sfxTurnOff, &at);
            }
            const bool nowOn = p.flags & kPulseOn;
            QoSpecialSetVisible(&p.special, nowOn ? 1 : 0, 0);
            const int16_t loop = nowOn ? set->sfxOnLoop : set->sfxOffLoop;
            if (loop >= 0)
                Sfx_PlayEngineEx(loop, &at, nowOn ? &p.onLoopHandle : &p.offLoopHandle, 0);
        }
        if (!(p.flags & kPulseOn) || !m)
            continue;
        // 4: hits.
        const float radius = p.radiusOverride > 0.0f ? p.radiusOverride : set->collideRadius;
        const QoVec zRow = {m->m[2][0], m->m[2][1], m->m[2][2]};
        // The cap matters only to the special hit kind. For a player 4 units away the turned third
        // row is 40 long, and 0.1 of that ends the reach at the player.
        const float cap =
            (p.flags & kPulseCapLength)
                ? kPulseCapScale * std::sqrt(zRow.x * zRow.x + zRow.y * zRow.y + zRow.z * zRow.z)
                : kPulseNoCap;
        const int32_t damage = p.damage ? p.damage : 1;
        QoVec d = d0;
        // With no usable third row the direction is zero; s is then 0 and the distance is the full
        // offset, so the test becomes a sphere around the pulse.
        if (set->hitKind == kPulseHitSpecial) {
            d = PulseHazards_zAxis(m, QoVec{});
        } else if (set->hitKind == kPulseHitRadiusOrigin) {
            const QoVec v = {at.x - d0.x, 0.0f, at.z - d0.z};
            QoVecNorm(&d, &v);
        }
        // Every object flagged as in the world is tested, not only players.
        for (int32_t k = 0; GameObjects && k < NumGameObjects; ++k) {
            GameObject* c = &GameObjects[k];
            if (!(c->charFlags & kPulseCharInWorld) || c->hitExclusion ||
                PulseHazards_inState(c, CharContextId_Doomed) ||
                ((set->flags & kPulsesNoBarrelDamage) &&
                 PulseHazards_inState(c, CharContextId_InBarrel)) ||
                c->hitRecovery > 0.0f || c->untargetableTime > 0.0f ||
                (c->statusWord & kPulseStatusImmune))
                continue;
            const QoVec r = {c->pos.x - at.x, c->pos.y - at.y, c->pos.z - at.z};
            const float s = r.x * d.x + r.y * d.y + r.z * d.z;
            float distance = 0.0f;
            if (set->hitKind == kPulseHitRadiusOrigin) {
                if (s < 0.0f)
                    continue;
                // The quarter turn makes the dot product a signed sideways offset from the
                // direction. That direction has no y part, so height does not count.
                QoVec side;
                QoVecRotateY(&side, &r, 0x4000);
                distance = side.x * d.x + side.y * d.y + side.z * d.z;
            } else if (set->hitKind == kPulseHitSpecial) {
                if (s < 0.0f || s > cap)
                    continue;
                // Removes the part of the offset along the beam, leaving the distance from its
                // axis, height included. With d (0, 0, 1) and r (0.6, 0, 5), s is 5 and the
                // distance 0.6.
                const QoVec off = {r.x - s * d.x, r.y - s * d.y, r.z - s * d.z};
                distance = std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z);
            } else {
                distance = s;
                if (r.x * set->hitDirX + r.z * set->hitDirZ < 0.0f)
                    continue;
            }
            if (!(std::fabs(distance) < radius))
                continue;
            PulseHazards_playAt(set->sfxHitPlayer, &c->pos);
            // A result of 2 gets the longer rumble and skips the stop, the knock direction and the
            // debris.
            if (Char_TakeHit(nullptr, c, float(damage), 0, 0, 1) == 2) {
                Rumble_CharacterMedium(c);
                continue;
            }
            Rumble_CharacterShort(c);
            // Vertical speed is left alone, so a jump or fall goes on.
            c->vel.x = 0.0f;
            c->vel.z = 0.0f;
            // The old direction is cleared first, as or-ing would mix the two values. The sign of
            // the distance picks 3 or 4; the special kind's distance is never negative, so it
            // gives 4.
            c->stateFlags2 = (c->stateFlags2 & ~kPulseKnockMask) |
                             (uint32_t(distance < 0.0f ? 3 : 4) << kPulseKnockShift);
            if (set->debrisType >= 0)
                Particles_FireEffect(set->debrisType, &c->pos, 1.0f);
        }
    }
}

// Lists the same five samples that Pulses_Update plays; a sound field added to PulseSet has to be
// added here too.
void Pulses_CollectSfx(const PulseSet* set, SfxIdList* list) {
    if (!set || !list)
        return;
    for (int16_t s :
         {set->sfxTurnOn, set->sfxTurnOff, set->sfxOnLoop, set->sfxOffLoop, set->sfxHitPlayer})
        if (s != -1)
            IdList_AddUnique(list, s);
}

// Empty because the code here keeps no changeable state of its own; it all lives in the PulseSet
// and its records.
void PulseHazardsResetForTests() {}
