/*
 * Keeps a fixed table of rail riders in the level's arena and works out where a rider is from its
 * track's animation. Rails_Attach takes an entry and swaps the character's type, and
 * Rails_SetTrack gives the entry a track. Minecart_Update then turns the stick or the computer's
 * choice into a lean and an offset in frames, samples the track that far back and writes the
 * character's matrix, velocity, position and heading. Rails_UpdateAnims advances the two models
 * and drops entries whose rider is no longer active. Entries own their animation instances, which
 * go back in Rails_Detach, Rails_Release or the next Rails_Attach on that slot.
 */
#include "game/levels/TrackRide.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ExplosionTypes.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/hud/LevelPaths.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

constinit float Rails_SpeedValue = 1.0f;

namespace {

constexpr float kTrackRideClunkLean = 0.0005f;
// Sideways distance for a lean of 1, so a lean of 0.6 moves the character by about 0.2.
constexpr float kTrackRideSideShift = 0.333f;
constexpr float kTrackRideSparkRate = 40.0f;
constexpr float kTrackRideRumble = 0.25f;
// This is 65536 / (2 * pi): a quarter turn of pi / 2 comes to about 16384, or 0x4000.
constexpr float kTrackRideAngle = 10430.378f;  // radians to 16-bit angle
constexpr float kTrackRideFallOffset = 10.0f;

// The entry at index, or null for an index below 0 or at or past
// min(used, capacity).
RailEntry* TrackRide_entry(const RailsRecord* rails, int32_t index) {
    if (!rails || !rails->entries || index < 0 || index >= std::min(rails->used, rails->capacity))
        return nullptr;
    return &rails->entries[index];
}

// Index 0 is a valid character, so "none" has to be -1 and zeroing alone is not enough. The memset
// also wipes the instance pointers, so they must be freed or saved before this runs.
void TrackRide_clear(RailEntry* e) {
    std::memset(static_cast<void*>(e), 0, sizeof *e);
    e->rider = e->riderType = e->cartType = -1;
}

CharModel* TrackRide_model(int32_t typeId) {
    return CharModels_Get(WorldInfo_Current ? WorldInfo_Current->charModels : nullptr, typeId);
}

// The pointer is nulled after the free, so a second call on the same player does nothing.
void TrackRide_freeInstance(CharAnimPlayer* player) {
    if (player->instance) {
        player->instance->Free();
        CharSysFreeInstance(player->instance);
        player->instance = nullptr;
    }
}

// Without a sound interface the id is -1 and nothing plays.
void TrackRide_play(const char* sample, const GameObject* ch) {
    const int32_t id = g_soundInterface ? g_soundInterface->FindSample(sample) : -1;
    if (id >= 0)
        SoundObj_PlayAt(id, &ch->pos.x);
}

bool TrackRide_isRider(const GameObject* ch) {
    const CharTypeData* d = ch ? CharType_Data(ch->type) : nullptr;
    return d && (d->flagWords[1] & kCharTypeRailRider);
}

}  // namespace

// world->rails is nulled first and set last, once the entries are cleared, so a half-made record
// cannot be reached through it.
RailsRecord* Rails_Create(WorldInfo* world, int32_t minecartType) {
    if (!world)
        return nullptr;
    world->rails = nullptr;
    const int32_t capacity = world->level ? world->level->maxRailCreatures : 0;
    if (capacity <= 0)
        return nullptr;
    const uintptr_t start = world->arenaCursor;
    auto* rails = static_cast<RailsRecord*>(
        ArenaAlloc16(&world->arenaCursor, &world->arenaEnd, sizeof(RailsRecord)));
    if (!rails)
        return nullptr;
    auto* entries = static_cast<RailEntry*>(ArenaAlloc16(
        &world->arenaCursor, &world->arenaEnd, uint32_t(sizeof(RailEntry)) * uint32_t(capacity)));
    if (!entries) {
        world->arenaCursor = start;  // the record alone is of no use
        return nullptr;
    }
    rails->entries = entries;
    rails->capacity = int16_t(capacity);
    rails->used = 0;
    rails->minecartType = minecartType;
    // Arena memory is raw. Clearing gives the entries null instances, which Rails_Attach relies on
    // when it frees what a slot still holds.
    for (int32_t i = 0; i < capacity; ++i)
        TrackRide_clear(&entries[i]);
    world->rails = rails;
    return rails;
}

// Puts the rides back to their start without detaching anyone: tracks, lean, offsets and joint
// matrices are zeroed. It covers the full capacity, and used stays as it was.
void Rails_Reset(RailsRecord* rails) {
    if (!rails || !rails->entries)
        return;
    for (int32_t i = 0; i < rails->capacity; ++i) {
        RailEntry& e = rails->entries[i];
        // The instances stay with their players: the entry still owns them.
        const RailEntry kept = e;
        TrackRide_clear(&e);
        e.riderPlayer = kept.riderPlayer;
        e.cartPlayer = kept.cartPlayer;
        e.spline = kept.spline;
        e.rider = kept.rider;
        e.riderType = kept.riderType;
        e.cartType = kept.cartType;
        // The locked and falling bits go, while an entry that was free stays free.
        e.flags = kept.flags & kRailInUse;
    }
}

void Rails_Release(RailsRecord* rails) {
    if (!rails || !rails->entries)
        return;
    // Entries at or past used have not been attached, so they hold no instance to free.
    for (int32_t i = 0; i < std::min(rails->used, rails->capacity); ++i) {
        TrackRide_freeInstance(&rails->entries[i].riderPlayer);
        TrackRide_freeInstance(&rails->entries[i].cartPlayer);
    }
}

// Takes the lowest free entry, so the slot of a detached or dropped rider is used again before a
// higher one.
int32_t Rails_Attach(RailsRecord* rails, GameObject* ch, int32_t cartType) {
    if (!rails || !rails->entries || !ch)
        return -1;
    int32_t index = -1;
    for (int32_t i = 0; i < rails->capacity && index < 0; ++i)
        if (!(rails->entries[i].flags & kRailInUse))
            index = i;
    if (index < 0)
        return -1;
    // Freeing an entry does not lower this, so loops up to used can meet free entries and must
    // test kRailInUse. Taking index 4 makes it at least 5.
    rails->used = int16_t(std::max<int32_t>(rails->used, index + 1));
    RailEntry& e = rails->entries[index];
    // Instances a dropped entry still holds go back first.
    TrackRide_freeInstance(&e.riderPlayer);
    TrackRide_freeInstance(&e.cartPlayer);
    TrackRide_clear(&e);
    // The instances are made and the old type is stored before the character's type is swapped, as
    // Rails_Detach needs the old type to switch back. A missing model leaves that player's
    // instance null.
    if (const CharModel* m = TrackRide_model(ch->typeIndex))
        e.riderPlayer.instance = Char_NewInstance(ch, m->definition);
    if (const CharModel* m = TrackRide_model(cartType))
        e.cartPlayer.instance = Char_NewInstance(ch, m->definition);
    e.flags = kRailInUse;
    e.rider = ch->index;
    e.riderType = ch->typeIndex;
    if (cartType != -1)
        e.cartType = cartType;
    Char_SwapCharacterType(ch, rails->minecartType, ch->typeIndex);
    // Index 0 gives "rail_1". The largest 16-bit capacity gives "rail_32767", which still fits in
    // 16 bytes.
    char name[16];
    std::snprintf(name, sizeof name, "rail_%d", index + 1);
    e.spline =
        Level_FindSplineByName(WorldInfo_Current ? WorldInfo_Current->levelScene : nullptr, name);
    return index;
}

int32_t Rails_FindSlot(const RailsRecord* rails, const GameObject* ch) {
    if (!rails || !rails->entries || !ch)
        return -1;
    for (int32_t i = 0; i < std::min(rails->used, rails->capacity); ++i) {
        const RailEntry& e = rails->entries[i];
        // The flag is tested too, because a dropped entry still carries its old rider's index.
        if ((e.flags & kRailInUse) && e.rider == ch->index)
            return i;
    }
    return -1;
}

int32_t Rails_Detach(RailsRecord* rails, GameObject* ch) {
    const int32_t index = Rails_FindSlot(rails, ch);
    if (index < 0)
        return -1;
    RailEntry& e = rails->entries[index];
    TrackRide_freeInstance(&e.riderPlayer);
    TrackRide_freeInstance(&e.cartPlayer);
    // Must be read before the clear, which sets riderType to -1.
    const int32_t back = e.riderType;
    TrackRide_clear(&e);
    return Char_SwapCharacterType(ch, back, ch->typeIndex);
}

void RailRide_Leave(RailsRecord* rails, GameObject* ch) { Rails_Detach(rails, ch); }

void Rails_SetTrack(RailsRecord* rails, int32_t index, const QoHSpecial* special) {
    RailEntry* e = TrackRide_entry(rails, index);
    if (!e || !QoSpecialExists(special))
        return;
    // The old track is kept because a cart some frames behind may still be on it when the new
    // track's animation starts. A special that does not exist leaves both tracks unchanged.
    e->previousTrack = e->track;
    e->track = *special;
}

// Unlocking does not end a fall that has begun: kRailFalling stays set until Rails_UpdateAnims or
// a clear of the entry removes it.
void Rails_SetLocked(RailsRecord* rails, int32_t index, int32_t on) {
    if (RailEntry* e = TrackRide_entry(rails, index))
        e->flags = on ? e->flags | kRailLocked : e->flags & ~kRailLocked;
}

// Without a track Minecart_Update still eases lean and offset, but returns before it moves the
// character.
void Rails_ClearTrack(RailsRecord* rails, int32_t index) {
    if (RailEntry* e = TrackRide_entry(rails, index)) {
        QoSpecialClear(&e->track);
        QoSpecialClear(&e->previousTrack);
    }
}

int32_t Rails_GetType(const RailsRecord* rails, int32_t index, bool cart) {
    const RailEntry* e = TrackRide_entry(rails, index);
    return !e ? -1 : cart ? e->cartType : e->riderType;
}

CharAnimPlayer* Rails_GetPlayer(RailsRecord* rails, int32_t index, bool rider) {
    RailEntry* e = TrackRide_entry(rails, index);
    return !e ? nullptr : rider ? &e->riderPlayer : &e->cartPlayer;
}

// Points at the first of kRailJoints matrices inside the entry itself. Attaching or resetting the
// entry zeroes them.
QoMtx* Rails_GetJoints(RailsRecord* rails, int32_t index, bool rider) {
    RailEntry* e = TrackRide_entry(rails, index);
    return !e ? nullptr : rider ? e->riderJoints : e->cartJoints;
}

void Rails_UpdateAnims(RailsRecord* rails) {
    if (!rails || !rails->entries)
        return;
    for (int32_t i = 0; i < std::min(rails->used, rails->capacity); ++i) {
        RailEntry& e = rails->entries[i];
        if (!(e.flags & kRailInUse))
            continue;
        GameObject* rider = GameObjects && e.rider >= 0 && e.rider < NumGameObjects
                                ? &GameObjects[e.rider]
                                : nullptr;
        // While the speed value is 0 or below, animations stand still and no entry is dropped.
        if (!(Rails_SpeedValue > 0.0f))
            continue;
        if (!rider || !(rider->charFlags & kCharFlagActive)) {
            // Only the flag goes here. The instances stay in the entry until the slot is taken
            // again or Rails_Release runs.
            e.flags &= ~kRailInUse;
        } else if ((e.flags & kRailFalling) && rider->hitExclusion) {
            e.flags &= ~kRailFalling;
        } else {
            // Animations run at 30 frames a second: a game frame of 1/60 s advances them by 0.5.
            const float step = GameFrameTime * 30.0f;
            CharAnimPlayer_Update(TrackRide_model(e.riderType), &e.riderPlayer, step, 1.0f);
            CharAnimPlayer_Update(TrackRide_model(e.cartType), &e.cartPlayer, step, 1.0f);
        }
    }
}

int32_t Minecart_Update(GameObject* ch) {
    RailsRecord* rails = WorldInfo_Current ? WorldInfo_Current->rails : nullptr;
    if (!ch || !rails || !TrackRide_isRider(ch))
        return 0;
    const int32_t index = Rails_FindSlot(rails, ch);
    // A character of a rail type without an entry counts as handled, but nothing about it changes.
    if (index < 0)
        return 1;
    RailEntry& e = rails->entries[index];
    const float dt = GameFrameTime;

    if (ch->charFlags & kCharFlagPlayerControlled) {
        const float sx = ch->input ? ch->input->stickX : 0.0f;
        const float sy = ch->input ? ch->input->stickY : 0.0f;
        // The stick's own deflection scales the step. At 1/60 s a full stick passes about 0.42 and
        // half a stick about 0.21, against a pull back to centre of 0.05 on the next line.
        e.leanTarget = SeekValue(e.leanTarget, sx, kRailLeanRate * dt * std::fabs(sx));
        e.leanTarget = SeekValue(e.leanTarget, 0.0f, kRailLeanReturn * dt);
        const float before = e.lean;
        e.lean = LerpFrameScaled(e.lean, e.leanTarget, kRailLeanEase);
        // The clunk marks the cart settling upright. Setting the lean to exactly 0 makes the
        // before test fail next time, so a cart at rest does not repeat the sound.
        if (before != 0.0f && std::fabs(e.lean) <= kTrackRideClunkLean) {
            TrackRide_play("minecart_rail_clunk", ch);
            e.lean = 0.0f;
        }
        if (!(e.flags & kRailLocked)) {
            // A larger offset means further behind, so a negative stickY brakes: -0.5 asks for 20
            // frames. With the stick centred the gain below is 0, and the offset just eases
            // towards 4.
            e.offsetTarget = -kRailMaxOffsetTarget * sy;
            e.offsetTarget = SeekValue(e.offsetTarget, 0.0f, kRailOffsetDrag * dt);
            e.offset =
                LerpFrameScaled(e.offset, e.offsetTarget, kRailPadOffsetGain * std::fabs(sy));
            e.offset = LerpFrameScaled(e.offset, 4.0f, kRailOffsetDrag);
            // The offset stays at 0 or more, so the cart cannot get ahead of the track's
            // animation.
            e.offset = std::max(e.offset, 0.0f);
        }
    } else if (!ch->ai.target) {
        const GameObject* first = PlayerCharacters[0];
        const QoVec d = first ? QoVec{first->pos.x - ch->pos.x, first->pos.y - ch->pos.y,
                                      first->pos.z - ch->pos.z}
                              : QoVec{};
        QoVec v;
        QoVecRotateY(&v, &d, ch->heading);
        e.leanTarget = SeekValue(e.leanTarget, v.z >= 0.0f ? -1.0f : 1.0f, kRailLeanRate * dt);
        e.lean = LerpFrameScaled(e.lean, e.leanTarget, kRailLeanEase);
        const bool behind = v.x < 0.0f;
        e.offsetTarget = behind ? kRailMaxOffsetTarget : -kRailMaxOffsetTarget;
        e.offsetTarget = SeekValue(e.offsetTarget, 0.0f, kRailOffsetDrag * dt);
        e.offset = LerpFrameScaled(e.offset, e.offsetTarget, kRailLeanRate);
        e.offset = LerpFrameScaled(e.offset, behind ? 12.0f : 9.0f, kRailOffsetDrag);
        e.offset = std::max(e.offset, 0.0f);
    } else {
        // With a target, the rider straightens up and holds just under 6 frames behind: 5.975 at
        // 1/60 s.
        e.leanTarget = SeekValue(e.leanTarget, 0.0f, kRailLeanRate * dt);
        e.lean = LerpFrameScaled(e.lean, e.leanTarget, kRailLeanEase);
        e.offsetTarget = SeekValue(6.0f, 0.0f, kRailOffsetDrag * dt);
        e.offset = LerpFrameScaled(e.offset, e.offsetTarget, kRailLeanRate);
        e.offset = std::max(e.offset, 0.0f);
    }
    // The player's branch leaves a locked offset alone, so a cart locked at 11 frames behind falls
    // at once and one locked at 9 does not.
    if ((e.flags & kRailLocked) && e.offset > kTrackRideFallOffset)
        e.flags |= kRailFalling;
    ch->charFlags |= kCharFlagRiding;
    // The matrix pass draws a rider from the override matrix set below.
    ch->matrixMode = 5;

    if (!QoSpecialExists(&e.track))
        return 1;
    // The frame behind the track's own, on the previous track when it runs
    // past the start.
    const QoHSpecial* on = &e.track;
    const QoSceneTrack* anim = QoSpecialGetAnimTrack(&e.track);
    float f = 1.0f;
    if (anim) {
        f = anim->time - e.offset;
        // For example, time 5 with offset 8 gives -3. On a previous track 100 frames long that
        // becomes 100 - 3 - 2 = 95. Without a usable previous track the frame is held at 1.
        if (f < 1.0f && QoSpecialExists(&e.previousTrack) &&
            QoSpecialGetAnimTrack(&e.previousTrack)) {
            f = QoSpecialGetAnimLength(&e.previousTrack) + f - 2.0f;
            on = &e.previousTrack;
        }
        if (f < 1.0f)
            f = 1.0f;
    }
    QoMtx m;
    GetModelInstanceMtx(on, f, &m, 1);
    // Half a turn, done before the heading is read from the matrix below, so matrix and heading
    // agree.
    QoMtxPreRotateY(&m, 0x8000);
    if (QoSpecialIsVisible(&e.track)) {
        // Stored before a fall changes the height, so railPos stays on the track. A falling cart
        // still takes x and z from the track, while its height goes on from the last override
        // matrix at the character's own vertical speed.
        e.railPos = {m.m[3][0], m.m[3][1], m.m[3][2]};
        if (e.flags & kRailFalling)
            m.m[3][1] = ch->overrideMtx.m[3][1] + ch->vel.y * dt;
    }
    ch->overrideMtx = m;
    const QoVec t = {m.m[3][0], m.m[3][1], m.m[3][2]};
    // Uses the old position, so it must come before ch->pos is overwritten. With a zero frame time
    // the last velocity stays, which avoids a division by zero.
    if (dt > 0.0f)
        ch->vel = {(t.x - ch->pos.x) / dt, (t.y - ch->pos.y) / dt, (t.z - ch->pos.z) / dt};
    ch->prevPos = ch->pos;
    ch->pos = t;
    const QoVec ahead = {0.0f, 0.0f, 1.0f};
    QoVec side;
    // A quarter turn from the heading of the previous update, since the new one is set further
    // down. The lean shifts the position but not the override matrix.
    QoVecRotateY(&side, &ahead, int32_t(ch->heading) + 0x4000);
    ch->pos.x += side.x * e.lean * kTrackRideSideShift;
    ch->pos.y += side.y * e.lean * kTrackRideSideShift;
    ch->pos.z += side.z * e.lean * kTrackRideSideShift;
    // The heading of the matrix's forward axis.
    const auto yaw = uint16_t(int32_t(std::atan2(m.m[2][0], m.m[2][2]) * kTrackRideAngle));
    // The cast to 16 bits wraps negative angles: -pi / 2 gives about -16384, which becomes about
    // 0xC000.
    ch->heading = yaw;
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->targetHeading = yaw;
    Minecart_Effects(rails, index, ch);
    return 1;
}

void Minecart_Effects(RailsRecord* rails, int32_t index, GameObject* ch) {
    const RailEntry* e = TrackRide_entry(rails, index);
    if (!e || !ch)
        return;
    // Bits 0 to 3 stand for locators 2 to 5. A lean of 0.5 gives 12, so locators 4 and 5 spark; an
    // offset target of 20 as well adds 6 and makes 14, locators 3, 4 and 5.
    uint32_t mask = e->lean > 0.4f ? 12u : e->lean < -0.4f ? 3u : 0u;
    if (e->offsetTarget > 4.0f)
        mask |= 6u;
    if (!mask)
        return;
    const float dt = GameFrameTime;
    for (int32_t bit = 0; bit < 4; ++bit) {
        const int32_t locator = 2 + bit;
        if (!(mask & (1u << bit)) || !CharModel_HasLocator(ch->model, locator))
            continue;
        const QoMtx& at = ch->locators[locator];
        VuVec p(QoVec{at.m[3][0], at.m[3][1], at.m[3][2]});
        Particles_EmitRotated(Particles_SparkType, &p, int32_t(kTrackRideSparkRate), dt, 0, 0,
                              nullptr);
    }
    // Rumble and sounds depend on the mask alone, so they also run for a model that has none of
    // the locators.
    Rumble_CharacterFalloff(ch, kTrackRideRumble, 0);
    TrackRide_play("sparks", ch);
    TrackRide_play("minecart_wheels_squeal", ch);
}

void TrackRideResetForTests() { Rails_SpeedValue = 1.0f; }
