/*
 * Runs the bolts' whole life over one fixed pool: firing, flight, hits, deflection, ending and
 * drawing. Bolt_Fire checks the type, takes a record from Bolt_Alloc and starts it with a first
 * terrain sweep; Bolt_UpdateAll then probes ahead, moves each live bolt and tests characters,
 * gizmos and flying parts. A terrain hit found by a probe is stored as an end time, so the bolt
 * dies on reaching the surface, not when the probe sees it. Ended records keep their type and hit
 * data, which the hit code still reads after Bolt_End. Deflections fire a new bolt, and a bit mask
 * of slots keeps that bolt from moving twice in a frame.
 */
#include "game/gameplay/Bolts.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/ai/GameGizTypes.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharOwner.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Freeze.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/DrinkEffects.h"
#include "game/flow/GameCamera.h"
#include "game/flow/ItemHooks.h"
#include "game/flow/gameflow.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gameplay/CharAbilityGameplaySeams.h"
#include "game/hud/PartTargets.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/BlastRing.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamemtx.h"
#include "game/maths/gameprobe.h"
#include "game/progress/BoltAssist.h"
#include "game/progress/GameplayLookups.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>
#include <cstring>

constinit BoltRuntimeCounts Bolts_Counts = {};

namespace {

// State that outlives a single call. silentNext, noInherit and noStartOffset are one-shots that
// the next started bolt uses up; the overrides stay until changed or reset. takeCursor belongs to
// Bolt_TakeNext alone and is independent of Bolt_Alloc's cursor.
struct BoltRuntimePool {
    int32_t cursor;
    int32_t takeCursor;
    float speedOverride, durationOverride;
    int32_t silentNext;
    int32_t noInherit;
    int32_t noStartOffset;
    int32_t lastSound;
    QoVec lastPosition;
    float explosionScale;
};
// The values that differ from zero matter: lastSound -1 means no sound yet, and an explosionScale
// of 1 leaves blasts at their normal size.
constexpr BoltRuntimePool kBoltRuntimePoolStart = {0, 0, 0.0f, 0.0f, 0, 0, 0, -1, {}, 1.0f};
constinit BoltRuntimePool g_boltRuntime = kBoltRuntimePoolStart;

// Seconds a bolt that has been seen may go undrawn before Bolt_DrawAll ends it.
constexpr float kBoltRuntimeCullTime = 1.0f;
// Lifts the shadow just off the ground so that the two surfaces do not lie in the same plane.
constexpr float kBoltRuntimeShadowLift = 0.005f;
// A bolt younger than this many seconds is stopped by a deflecting target without being sent back,
// unless the target has the deflect ability.
constexpr float kBoltRuntimeDeflectAge = 0.1f;
constexpr float kBoltRuntimeExplosionRadius = 0.75f;
constexpr uint32_t kBoltRuntimeExplosionKind = 551;
constexpr float kBoltRuntimeKnockOutTime = 8.0f;  // a "can_deactivate" bolt's knock-out
constexpr float kBoltRuntimeTorpedoAge = 10.0f;
constexpr float kBoltRuntimeGroundRange = 100.0f;  // how far below a bolt its ground is looked for
constexpr uint32_t kBoltRuntimeImmuneStates = 0x8080;      // state rows bolts pass by
constexpr uint32_t kBoltRuntimeDeflectAbility = 1u << 24;  // "deflect_bolts", second word
// Compared with squared distances in Bolt_FindNearest, so the search reaches 1000 units.
constexpr float kBoltRuntimeNearestLimit = 1000000.0f;

// Works on ended bolts too, since Bolt_End leaves typeRecord in place.
const BoltType* BoltRuntime_type(const Bolt* b) { return b ? b->typeRecord : nullptr; }

// The level's effect player; null without a level.
VfxThing* BoltRuntime_vfx() {
    const WorldInfo* w = WorldInfo_Current;
    return w && w->thingManager ? w->thingManager->vfxThing : nullptr;
}

// Both flags are needed: a record can be in use without being active, and Bolt_UpdateAll drops an
// owner that fails either test.
bool BoltRuntime_liveCharacter(const GameObject* c) {
    return c && (c->charFlags & kCharFlagInUse) && (c->charFlags & kCharFlagActive);
}
bool BoltRuntime_isPlayer(const GameObject* c) { return c && leap::IsPlayer(c); }
bool BoltRuntime_alive(const GameObject* c) { return c && c->health > 0; }
// Whether c is the shooter's mount or rides the shooter: its bolts pass
// through the pair it rides in.
bool BoltRuntime_mountOrRider(const GameObject* shooter, const GameObject* c) {
    return shooter && c &&
           ((shooter->linkKind == kGameObjectLinkMount && shooter->linked == c) ||
            (c->linkKind == kGameObjectLinkMount && c->linked == shooter));
}

QoVec BoltRuntime_add(const QoVec& a, const QoVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
QoVec BoltRuntime_scale(const QoVec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float BoltRuntime_dot(const QoVec& a, const QoVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A vector of no length gives +Z instead of a division by zero, so a bolt's direction stays a unit
// vector.
QoVec BoltRuntime_unit(const QoVec& v) {
    const float m = std::sqrt(BoltRuntime_dot(v, v));
    return m > 0.0f ? BoltRuntime_scale(v, 1.0f / m) : QoVec{0.0f, 0.0f, 1.0f};
}

QoVec BoltRuntime_axis(const Bolt* b) { return b->direction; }

// The three test points tail, centre and head.
void BoltRuntime_points(Bolt* b) {
    // The ends lie two half lengths from the centre. A bolt of radius 0.3 that is not single has a
    // half length of 0.1, so its tail and head are 0.2 from the centre, and the three test spheres
    // overlap into a capsule shape. The box covers only the sphere round the centre.
    const QoVec ax = BoltRuntime_scale(BoltRuntime_axis(b), 2.0f * b->halfLength);
    b->points[0] = {b->position.x - ax.x, b->position.y - ax.y, b->position.z - ax.z};
    b->points[1] = b->position;
    b->points[2] = BoltRuntime_add(b->position, ax);
    b->points[3] = b->position;
    b->boxMin = {b->position.x - b->radius, b->position.y - b->radius, b->position.z - b->radius};
    b->boxMax = {b->position.x + b->radius, b->position.y + b->radius, b->position.z + b->radius};
}

// The points are refreshed first because the position may have changed since they were last set. A
// point of -1 names none of them; Bolt_DefaultHitEffect then uses the centre.
void BoltRuntime_callHitEffect(Bolt* b, int32_t point, const QoVec* normal, int32_t ricochet) {
    BoltRuntime_points(b);
    if (BoltSys_Current && BoltSys_Current->hitEffect)
        BoltSys_Current->hitEffect(b, b->points, point, normal, ricochet);
}

// Only bolts carrying a player's live flag report, and only while their owner is still known.
void BoltRuntime_playerShot(Bolt* b) {
    if ((b->flags & (kBoltLivePlayer1 | kBoltLivePlayer2)) && BoltSys_Current &&
        BoltSys_Current->playerShot && b->owner)
        BoltSys_Current->playerShot(b->owner, &b->position, 1);
}

void BoltRuntime_rumble(GameObject* c, float strength) {
    if (QoPad* pad = Char_RumblePad(c))
        Rumble_Pad(pad, strength);
}

// The bolts' properties of a surface type from its row's flags: a
// "deflecto" surface bounces bolts and a ricochet surface sends them
// glancing off; either is shiny to a player's bolt.
uint32_t BoltRuntime_surfaceFlags(int32_t surface) {
    // The range check is needed because a bolt that has met no surface holds 255 here.
    if (surface < 0 || surface >= kSurfaceTypeCount)
        return 0;
    const uint32_t row = SurfaceTypeTable[surface].flags;
    return ((row & kSurfaceFlagDeflecto) ? kBoltSurfaceBounce : 0u) |
           ((row & kSurfaceFlagRicochet) ? kBoltSurfaceRicochet : 0u);
}

// A sweep from `from` along `move` with the sphere radius: the hit fraction
// (1 none), the hit point and normal and the body into the bolt.
float BoltRuntime_sweep(Bolt* b, const QoVec& from, const QoVec& move, float radius) {
    ++Bolts_Counts.probes;
    // The cast gets a copy, so the caller's move stays whole for its own sums; the hit point is
    // taken from the copy as the cast leaves it.
    QoVec disp = move;
    // The shooter's own body is left out, as the first sweep starts behind the muzzle and could
    // otherwise stop on it.
    const Entity* ignore = b->owner ? b->owner->entity : nullptr;
    const uint32_t hit = WorldRayCast(&from, &disp, radius, nullptr, 0, 0xFFFF, ignore);
    // A miss leaves the bolt's earlier hit fields untouched.
    if (hit == kWorldRayMiss)
        return 1.0f;
    const PholmRayHit* r = WorldRayCast_GetResult();
    b->hitPoint = BoltRuntime_add(from, disp);
    b->hitNormal = r ? QoVec{r->normal.x, r->normal.y, r->normal.z} : QoVec{0.0f, 1.0f, 0.0f};
    b->surface = r ? r->material : uint8_t(0);
    // Any value from 0 up tells BoltRuntime_endOfLife that the bolt ends on a surface and not just
    // from age.
    b->hitObject = 0;
    b->hitBody = r ? r->body : nullptr;
    return WorldRayCast_GetHitFraction();
}

// Fills a record for a new shot. The order counts: one-shots are taken first, a recycled live bolt
// shows its hit effect before its data is wiped, and the terrain sweep comes last because it needs
// the speed, radius and direction. The bolt may already be ended when this returns.
void BoltRuntime_start(Bolt* b, GameObject* shooter, const QoVec* position, const QoMtx* m,
                       int32_t typeIndex, const BoltType* t, int32_t firing) {
    BoltRuntimePool& p = g_boltRuntime;
    // Read and cleared at once, so they touch this shot only and not the bolts a hit during this
    // start may fire.
    const int32_t silent = p.silentNext;
    const int32_t noInherit = p.noInherit;
    p.silentNext = 0;
    p.noInherit = 0;
    p.lastSound = -1;
    if (b->live)
        BoltRuntime_callHitEffect(b, -1, nullptr, 0);
    // The slot follows from the record's place in the pool; it is stored again below because the
    // next step clears the record.
    const uint8_t slot = uint8_t(b - Bolt_Pool);
    *b = Bolt{};
    b->typeRecord = t;
    b->type = typeIndex;
    // The overrides count only as a pair: with either one at zero, both speed and life come from
    // the type.
    const bool overrides = p.speedOverride != 0.0f && p.durationOverride != 0.0f;
    b->speed = overrides ? p.speedOverride : t->speed;
    b->endTime = overrides ? p.durationOverride : t->lifeTime;
    b->gravity = t->gravity;
    b->scale = t->scale;
    b->radius = t->radius * t->scale;
    b->slot = slot;
    b->owner = shooter;
    // Owner and live flags.
    uint32_t owner = uint32_t(firing);
    // A caller that passes its own firing flags replaces the player or AI source bit; the shooter
    // decides only when those flags are zero.
    if (!owner && shooter)
        owner = BoltRuntime_isPlayer(shooter) ? kHitFromPlayer : kHitFromAI;
    owner |= kHitBolt;
    if (!shooter || shooter->playerIndex < 0 || BoltRuntime_isPlayer(shooter))
        owner |= 0x10000;
    b->ownerFlags = owner;
    // The type's flags and the live flags share one word, so later tests can read both kinds from
    // the bolt itself.
    b->flags = t->flags | (uint32_t(firing) & kBoltLiveFiredFlag);
    if (BoltRuntime_isPlayer(shooter)) {
        // Protected keeps Bolt_Alloc from recycling a player's bolt while another record can be
        // had, and NoCull keeps Bolt_DrawAll from ending it off screen.
        b->flags |= kBoltLiveProtected | kBoltLiveNoCull;
        b->flags |= shooter->playerIndex == 1 ? kBoltLivePlayer2 : kBoltLivePlayer1;
    }
    b->flags2 = t->flags2;
    // Inherited speed.
    if (shooter && !noInherit) {
        const CharTypeData* d = CharType_Data(shooter->type);
        const bool inherit = d && ((d->flagWords[0] & 0x4000000) ||
                                   (BoltRuntime_isPlayer(shooter) && (d->flagWords[0] & 0x2000)));
        if (inherit) {
            // Heading is in 65536ths of a turn. At 16384, a quarter turn, the sine is 1 and the
            // cosine 0, so the forward speed is vel.x.
            const float yaw = float(shooter->heading) * (6.28318530718f / 65536.0f);
            const float forward = shooter->vel.x * std::sin(yaw) + shooter->vel.z * std::cos(yaw);
            // Only forward motion counts: a type speed of 20 with the shooter running ahead at 3
            // gives 23, while backing away at 3 still gives 20.
            if (forward > 0.0f)
                b->speed += forward;
        }
    }
    // Firing sound.
    const int32_t sound = t->sfxShoot;
    if (sound >= 0 && !silent)
        Sfx_PlayRaw(sound, position, 0);
    // Noted even when the shot was silent, so Bolts_LastFireSound can still tell which sound the
    // type has and where it was fired.
    p.lastSound = sound;
    p.lastPosition = *position;
    b->position = b->startPosition = b->probePoint = *position;
    b->live = 1;
    // -1 here and in vfxHandle means none; 0 is a real value for both, so neither may be left at
    // zero.
    b->hitObject = -1;
    b->surface = 255;
    b->vfxHandle = -1;
    // The shooter's ground (and its water, standing in it) is the first
    // ground under the bolt.
    if (shooter && shooter->groundKind == kGroundKindGround && shooter->groundY < kBoltNoHeight) {
        b->groundHeight = shooter->groundY;
        b->groundAngles[0] = shooter->groundSlope[0];
        b->groundAngles[1] = shooter->groundSlope[1];
        if (shooter->atWaterSurface && shooter->waterHeight < kBoltNoHeight)
            b->waterHeight = shooter->waterHeight;
    }
    // A single bolt is one sphere of the full radius. A long one uses a third, since its three
    // test points spread it along its path.
    b->halfLength =
        (t->flags & kBoltFlagSingle) ? t->radius * t->scale : t->radius * t->scale / 3.0f;
    if (t->debrisShoot >= 0)
        Particles_StartEffectAt(nullptr, t->debrisShoot, position, 0);
    // Velocity along the heading's Z axis.
    b->matrix = *m;
    QoVec z;
    QoMtxGetZAxis(m, &z);
    b->direction = BoltRuntime_unit(z);
    b->velocity = BoltRuntime_scale(b->direction, b->speed);
    // 0x4000 is a quarter turn. It swings the model's Y axis onto the line of flight, which is why
    // Bolt_DrawAll stretches long bolts along y.
    QoMtx quarter;
    QoMtxSetRotX(&quarter, 0x4000);
    QoMtxMul(&b->drawMatrix, &quarter, m);
    b->lastDrawMatrix = b->drawMatrix;
    BoltRuntime_points(b);
    // The first probe: from behind the muzzle to 0.2 s ahead.
    b->probeCountdown = kBoltProbeInterval;
    b->probeLength = b->halfLength;
    float offset = 0.01f;
    // Starting three body radii back catches a wall between the shooter and the muzzle.
    if (shooter)
        offset = 3.0f * shooter->collisionRadius;
    // Cleared here, before the terrain flag is tested, so the one-shot is used up even by a bolt
    // that makes no sweep.
    if (p.noStartOffset) {
        offset = 0.0f;
        p.noStartOffset = 0;
    }
    ++Bolts_Counts.fired;
    ++Bolt_Record.fired;
    if (!(t->flags & kBoltFlagNoTerrain)) {
        const QoVec from = {position->x - b->direction.x * offset,
                            position->y - b->direction.y * offset,
                            position->z - b->direction.z * offset};
        const float ahead = kBoltProbeInterval * b->speed;
        QoVec move = BoltRuntime_scale(b->direction, ahead + offset);
        // The drop under gravity over one interval, so the straight sweep ends where the falling
        // bolt will be.
        move.y += 0.5f * b->gravity * kBoltProbeInterval * kBoltProbeInterval;
        const float f = BoltRuntime_sweep(b, from, move, b->halfLength);
        // The next probe starts from this point, so the swept stretches join without a gap.
        b->probePoint = BoltRuntime_add(from, move);
        if (f < 1.0f) {
            // Turns the hit fraction into distance from the muzzle. At speed 20 over 0.2 s the
            // bolt covers 4; with an offset of 1 the sweep is 5 long, so a fraction of 0.5 hits
            // 1.5 ahead and the bolt ends after 0.075 s. A fraction of 0.1 gives -0.5, a wall
            // behind the muzzle.
            const float along = f * (ahead + offset) - offset;
            b->endTime = b->speed > 0.0f ? along / b->speed : 0.0f;
            if (!(b->endTime > 0.0f)) {
                // The muzzle is inside a wall.
                BoltRuntime_callHitEffect(b, -1, &b->hitNormal, 0);
                // Ended on the spot, but a character at the muzzle is still hit. This return also
                // skips onFire, which therefore sees only bolts that really leave.
                Bolt_End(b, 1);
                if (!(t->flags & kBoltFlagNoCollide) && !Bolt_TestCharacters(b, nullptr))
                    Bolt_PlayHitSound(b);
                BoltRuntime_playerShot(b);
                return;
            }
        }
    }
    // Runs last, when the whole record is filled in and may be changed by the type's own code.
    if (t->onFire)
        t->onFire(b);
}

// The point of the shooter's first weapon locator, else its muzzle; false
// without a live shooter.
bool BoltRuntime_weaponPoint(const Bolt* b, QoVec* out) {
    GameObject* c = b->owner;
    if (!c || !(c->charFlags & kCharFlagInUse))
        return false;
    const CharTypeData* d = CharType_Data(c->type);
    const QoMtx* m = nullptr;
    // 255 marks an empty locator slot. If the locator gives no matrix, the body centre from
    // Bolt_DefaultMuzzle serves instead.
    if (d && d->weaponShootLocators[0] != 255 &&
        Char_GetLocatorMatrix(c, d->weaponShootLocators[0], &m) && m) {
        *out = {m->m[3][0], m->m[3][1], m->m[3][2]};
        return true;
    }
    Bolt_DefaultMuzzle(c, out);
    return true;
}

// Looks ahead once per interval instead of every frame. It must run before the frame's time is
// added to the age, because the end time is counted from the age at the probe.
void BoltRuntime_probe(Bolt* b, const BoltType* t, float dt) {
    b->probeCountdown -= dt;
    if (b->probeCountdown > 0.0f)
        return;
    b->probeCountdown = kBoltProbeInterval;
    QoVec move = BoltRuntime_scale(b->direction, kBoltProbeInterval * b->speed);
    if (b->gravity != 0.0f)
        move.y += 0.5f * b->gravity * 0.04f + kBoltProbeInterval * b->velocity.y;
    // Starts where the last sweep stopped and not at the bolt, which may lag behind that point.
    const QoVec from = b->probePoint;
    const float f = BoltRuntime_sweep(b, from, move, b->probeLength);
    b->probePoint = BoltRuntime_add(from, move);
    if (f < 1.0f) {
        // With an age of 0.4, an interval of 0.2 and a hit at a quarter of the sweep, the bolt
        // ends at 0.45. This replaces the type's life time.
        b->endTime = b->age + f * kBoltProbeInterval;
        if (t->onTerrainHit)
            t->onTerrainHit(b, &b->hitPoint);
    }
    // The ground under the bolt: its shadow's height, or the water's when
    // the ground is a water surface; after a terrain hit the solid ground.
    const float ground = ProbeGroundHeight(nullptr, &b->position, kBoltRuntimeGroundRange, 0);
    // No ground within range: the heights and angles from the last successful probe stay in use.
    if (!(ground < kBoltNoHeight))
        return;
    // Belongs to the ground probe just made, so it is read before ProbeSolidGroundHeight can probe
    // again.
    const int32_t surface = GroundProbe_GetFloorSurface();
    // The shadow lies tilted with the ground found here.
    if (QoSpecialExists(&t->shadowObj)) {
        const QoVec normal = GroundProbe_GetSlotNormal(kGroundProbeFloor);
        DirToAnglesXZ(&normal, &b->groundAngles[0], &b->groundAngles[1]);
    }
    if (surface >= 0 && surface < kSurfaceTypeCount &&
        (SurfaceTypeTable[surface].flags & kSurfaceFlagWater)) {
        b->waterHeight = ground;
    } else {
        // Leaving the water removes the reflection; over water, the other branch keeps the last
        // solid ground height for the shadow.
        b->waterHeight = kBoltNoHeight;
        if (QoSpecialExists(&t->shadowObj))
            b->groundHeight = f < 1.0f ? ProbeSolidGroundHeight(&b->position) : ground;
    }
}

// Called when the age reaches the end time, either from old age or from a surface found by a
// probe. The bolt is ended first, then it may still strike a character, and only if it does not
// are surfaces, gizmos and parts tried. `handled` means the sound and any bounce have been dealt
// with.
void BoltRuntime_endOfLife(Bolt* b, const BoltType* t, uint32_t* updated) {
    const bool surfaceHit = b->hitObject >= 0;
    if (!surfaceHit) {
        BoltRuntime_callHitEffect(b, 0, nullptr, 0);
    } else {
        QoVec reflected;
        Bolt_ReflectVector(&b->hitNormal, &b->velocity, &reflected);
        // The effect gets the mirrored velocity cut to a fifth, in place of a surface normal.
        reflected = BoltRuntime_scale(reflected, 0.2f);
        const int32_t ricochet = (BoltRuntime_surfaceFlags(b->surface) & kBoltSurfaceRicochet) != 0;
        BoltRuntime_callHitEffect(b, -1, &reflected, ricochet);
    }
    Bolt_End(b, 1);
    if (!(t->flags & kBoltFlagNoCollide) && !Bolt_TestCharacters(b, updated)) {
        const bool player = (b->flags & (kBoltLivePlayer1 | kBoltLivePlayer2 | kBoltLiveFiredFlag));
        bool handled = false;
        if (player) {
            if (surfaceHit) {
                Bolt_HitSurface(b, updated);
                // Gizmos come first; the flying parts are tested only when no gizmo took the bolt.
                // If neither does, the code below plays the plain hit sound.
                handled = true;
            } else if (Gizmos_BoltHit(WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr,
                                      WorldInfo_Current, b, 0, 0, b->radius, 0) ||
                       Bolt_TestTargets(b, &b->points[0], &b->boxMin, &b->boxMax, b->halfLength,
                                        Bolt_SideCode(b))) {
                handled = true;
            }
        } else if (!surfaceHit) {
            // Trooper types end in silence when they hit nothing.
            if (!(t->flags & kBoltFlagTrooper))
                Bolt_PlayHitSound(b);
            handled = true;
        } else if (BoltRuntime_surfaceFlags(b->surface) & kBoltSurfaceRicochet) {
            Sfx_Play(kBoltGameSoundRicochet, &b->position, 0);
            Bolt_Deflect(b, &b->direction, &b->hitNormal, updated);
            handled = true;
        }
        if (!handled) {
            // Reached by a bolt without a player or fired flag on a surface that is not a ricochet
            // one, and by a player's bolt that ran out in the air. The latter has no surface hit,
            // so it can only take the sound branch.
            if (surfaceHit && b->surface < 32 &&
                (BoltRuntime_surfaceFlags(b->surface) & kBoltSurfaceBounce) &&
                !(t->flags & kBoltFlagNoBounce)) {
                Sfx_Play(kBoltGameSoundRicochet, &b->position, 0);
                Bolt_Deflect(b, &b->velocity, &b->hitNormal, updated);
            } else if (!(t->flags & kBoltFlagTrooper)) {
                Bolt_PlayHitSound(b);
            }
        }
    }
    BoltRuntime_playerShot(b);
}

// A random value from lo to hi (16-bit angle units) from the game's
// generator.
int32_t BoltRuntime_randomAngle(int32_t lo, int32_t hi) {
    // Both ends can come up, since the divisor is the largest 16-bit value. From -8192 to 8192, a
    // half-way draw gives 0.
    const float r = float(Rand16() & 0xFFFF) / 65535.0f;
    return lo + int32_t(r * float(hi - lo));
}

// A bolt of the type fired silently by `from` at the point along the yaw
// and pitch (16-bit angles; a negative pitch climbs), marked deflected and
// not moved again this frame.
// The old bolt keeps its record while the new one is fired (its caller
// ends it afterwards).
Bolt* BoltRuntime_fireTurned(Bolt* old, GameObject* from, int32_t yaw, int32_t pitch,
                             uint32_t* updated) {
    const float py = float(pitch) * 3.14159265f / 32768.0f;
    const float yy = float(yaw) * 3.14159265f / 32768.0f;
    // Yaw 16384 with pitch 0 gives +X. Pitch is negated for y, so that a pitch of -8192 points 45
    // degrees up.
    const QoVec d = {std::sin(yy) * std::cos(py), -std::sin(py), std::cos(yy) * std::cos(py)};
    QoMtx m;
    Bolt_HeadingFromDirection(&d, &m);
    // Copied because Bolt_Fire may take the old record itself and clear it before reading the
    // position.
    const QoVec at = old->position;
    const uint32_t kept = old->flags;
    // While the old bolt is live, this makes Bolt_Alloc pass it over in favour of another record.
    old->flags |= kBoltLiveProtected;
    g_boltRuntime.silentNext = 1;
    Bolt* nb = Bolt_Fire(from, &at, &m, old->type, 0);
    // If the same record came back, its flags already belong to the new bolt and must not be
    // overwritten with the old ones.
    if (nb != old)
        old->flags = kept;
    if (!nb)
        return nullptr;
    nb->flags |= kBoltLiveDeflected;
    // One bit per slot, so the mask can serve a pool of no more than 32 bolts.
    if (updated)
        *updated |= 1u << nb->slot;
    return nb;
}

void BoltRuntime_yawPitch(const QoVec& v, int32_t* yaw, int32_t* pitch) {
    // The unit vector's y is clamped because rounding could push it just past 1, where asin has no
    // answer. +X gives yaw 16384 and pitch 0; straight up gives pitch -16384.
    const QoVec u = BoltRuntime_unit(v);
    *yaw = int32_t(std::atan2(u.x, u.z) * (32768.0f / 3.14159265f));
    *pitch = int32_t(-std::asin(std::fmax(-1.0f, std::fmin(1.0f, u.y))) * (32768.0f / 3.14159265f));
}

// The target sends the bolt back: at the shooter, led for its motion, or
// back along the bolt's path, turned by a random yaw and pitch.
void BoltRuntime_sendBack(Bolt* b, GameObject* target, uint32_t* updated) {
    // Stays the answer when the bolt has no owner or the target owns it; otherwise the intercept
    // toward the moving shooter is asked for.
    QoVec back = BoltRuntime_scale(b->direction, -1.0f);
    if (b->owner && b->owner != target)
        PredictIntercept(&b->position, &b->owner->centre, &b->owner->vel, b->speed, &back, nullptr);
    int32_t yaw, pitch;
    BoltRuntime_yawPitch(back, &yaw, &pitch);
    // The yaw strays up to 45 degrees either way. The pitch strays from 30 degrees up to 60 down
    // and is then held within 45 degrees of level, so a returned bolt never goes off steeply.
    yaw += BoltRuntime_randomAngle(-8192, 8192);
    pitch += BoltRuntime_randomAngle(-5461, 10923);
    pitch = pitch < -8192 ? -8192 : (pitch > 8192 ? 8192 : pitch);
    BoltRuntime_fireTurned(b, target, yaw, pitch, updated);
}

// A bolt glancing off an immune target: from the hit point, away from the
// target toward the bolt, climbing.
void BoltRuntime_glance(Bolt* b, GameObject* target, uint32_t* updated) {
    int32_t yaw, pitch;
    // The height is left out because the pitch is drawn afresh: from 45 to about 10 degrees
    // upward. The yaw turns between 30 degrees one way and 60 the other. The new bolt has no
    // owner, so it may hit the first shooter.
    BoltRuntime_yawPitch({b->position.x - target->centre.x, 0.0f, b->position.z - target->centre.z},
                         &yaw, &pitch);
    yaw += BoltRuntime_randomAngle(-5461, 10923);
    pitch = BoltRuntime_randomAngle(-8191, -1820);
    BoltRuntime_fireTurned(b, nullptr, yaw, pitch, updated);
}

bool BoltRuntime_marked(const uint32_t* updated, int32_t slot) {
    return updated && (*updated & (1u << slot));
}

}  // namespace

// Clears the records directly: no end callbacks run, no effects are stopped, and the explosion
// scale and the one-shots keep their values.
void Bolts_Reset() {
    for (Bolt& b : Bolt_Pool)
        b = Bolt{};
    g_boltRuntime.speedOverride = g_boltRuntime.durationOverride = 0.0f;
    g_boltRuntime.cursor = 0;
}

// Takes the first record from the cursor on that is dead or not protected, so a live AI bolt may
// be recycled although a dead record lies further on. With the cursor at 5, a player's live bolt
// there and an AI's at 6, it returns 6 and leaves the cursor at 7. The record is not cleared here.
Bolt* Bolt_Alloc() {
    BoltRuntimePool& p = g_boltRuntime;
    for (int32_t n = 0; n < kBoltPoolSize; ++n) {
        const int32_t i = (p.cursor + n) % kBoltPoolSize;
        Bolt& b = Bolt_Pool[i];
        if (!b.live || !(b.flags & kBoltLiveProtected)) {
            p.cursor = (i + 1) % kBoltPoolSize;
            return &b;
        }
    }
    // Every record is live and protected, so the one at the cursor is given up; the result is
    // never null.
    Bolt* b = &Bolt_Pool[p.cursor];
    p.cursor = (p.cursor + 1) % kBoltPoolSize;
    return b;
}

// Hands out the pool's records in order, live or not, then null once the end is reached.
Bolt* Bolt_TakeNext() {
    if (g_boltRuntime.takeCursor >= kBoltPoolSize)
        return nullptr;
    return &Bolt_Pool[g_boltRuntime.takeCursor++];
}

// Only drops the live mark: no callback, no effect stopped, no detonation and no count. Bolt_End
// is the full way out.
void Bolt_ClearActive(Bolt* bolt) {
    if (bolt)
        bolt->live = 0;
}

// The normal must have unit length. Motion (1, -1, 0) off a floor with normal (0, 1, 0) gives d =
// -2 and so (1, 1, 0).
void Bolt_ReflectVector(const QoVec* normal, const QoVec* vector, QoVec* out) {
    const float d = 2.0f * BoltRuntime_dot(*normal, *vector);
    *out = {vector->x - d * normal->x, vector->y - d * normal->y, vector->z - d * normal->z};
}

// All checks come before Bolt_Alloc, so a refused shot disturbs no bolt in the pool. A result that
// is not null may still be an ended bolt, when the muzzle was inside a wall; check live before
// relying on it.
Bolt* Bolt_Fire(GameObject* shooter, const QoVec* position, const QoMtx* matrix, int32_t type,
                int32_t flags) {
    const BoltType* t = BoltType_Get(type, WorldInfo_Current);
    if (!t || !position || !matrix || !QoSpecialExists(&t->specials[0]))
        return nullptr;
    Bolt* b = Bolt_Alloc();
    BoltRuntime_start(b, shooter, position, matrix, type, t, flags);
    return b;
}

// Has no test for a bolt that is already dead, so every call counts and runs the callback again.
// The record's type, position and hit data stay readable until it is reused.
void Bolt_End(Bolt* bolt, int32_t runCallbacks) {
    if (!bolt)
        return;
    // Dropped before the callbacks, so that what they call sees the bolt as finished.
    bolt->live = 0;
    ++Bolts_Counts.ended;
    // Its own effect ends with it.
    if (bolt->vfxHandle >= 0) {
        if (VfxThing* vfx = BoltRuntime_vfx())
            vfx->Stop(bolt->vfxHandle);
        // Forgotten even without an effect player, so the handle cannot be passed on later.
        bolt->vfxHandle = -1;
    }
    const BoltType* t = BoltRuntime_type(bolt);
    if (runCallbacks && t && t->onEnd)
        t->onEnd(bolt);
    // Does not depend on runCallbacks: such a bolt also detonates when it is culled off screen.
    if (t && (t->flags2 & kBoltFlag2ImpactDetonate))
        Bolt_Detonate(bolt);
}

void Bolt_Detonate(Bolt* bolt) {
    const BoltType* t = BoltRuntime_type(bolt);
    // A torpedo older than ten seconds ends without a blast.
    if (!t || ((t->flags2 & kBoltFlag2Torpedo) && bolt->age > kBoltRuntimeTorpedoAge))
        return;
    // A player's bolt makes the big explosion while the extra the game names
    // for big blasts is on.
    GameObject* shooter = bolt->owner;
    const bool big = BoltRuntime_isPlayer(shooter) &&
                     (shooter->playerIndex == 0 || shooter->playerIndex == 1) &&
                     Extras_IsOn(ItemHook_Settings.bigBlastExtra);
    // The radius follows the scale in force: a scale of 2 turns 0.75 into 1.5. Bolt_UpdateAll puts
    // the scale back to 1 after each pass.
    BlastRecord* blast =
        Explosion_Spawn(&bolt->position, kBoltRuntimeExplosionKind | (big ? kExplosionBig : 0u),
                        kBoltRuntimeExplosionRadius * g_boltRuntime.explosionScale);
    // The blast is the shooter's: it spares the shooter and its side and
    // credits its hits to the shooter, or to player 1 or 2 by index.
    if (!blast || !shooter)
        return;
    blast->owner = shooter;
    blast->ownerGroup = uint32_t(Char_GetOwnerGroup(shooter));
    blast->hitFlags = Char_HitTypeBits(shooter);
    if (BoltRuntime_isPlayer(shooter) && (shooter->playerIndex == 0 || shooter->playerIndex == 1))
        blast->work8b = uint8_t(shooter->playerIndex);
}

// The type's sfxHit chooses: -2 is silence, which is not counted either, -1 the game's standard
// hit sound, and other values are a sound of the type's own.
void Bolt_PlayHitSound(Bolt* bolt) {
    const BoltType* t = BoltRuntime_type(bolt);
    if (!t || t->sfxHit == -2)
        return;
    ++Bolts_Counts.hitSounds;
    if (t->sfxHit == -1)
        Sfx_Play(kBoltGameSoundHit, &bolt->position, 0);
    else
        Sfx_PlayRaw(t->sfxHit, &bolt->position, 0);
}

// Finds the nearest bolt about to hit the character: flying toward it, within half a second's
// flight, on a line passing no further from its centre than its reach. Its own bolts are ignored,
// and with skipPlayers those of living players too. With mark, a line through the middle of the
// body also sets kCharFollowDirectHit.
Bolt* Bolt_FindThreat(GameObject* ch, int32_t skipPlayers, int32_t mark) {
    if (!ch)
        return nullptr;
    const float reach = std::max(ch->collisionRadius, ch->collisionHeight);
    Bolt* best = nullptr;
    float bestDist2 = 0.0f, bestMiss2 = 0.0f;
    for (Bolt& b : Bolt_Pool) {
        if (!b.live || b.owner == ch)
            continue;
        if (skipPlayers && b.owner && BoltRuntime_liveCharacter(b.owner) &&
            BoltRuntime_isPlayer(b.owner) && BoltRuntime_alive(b.owner))
            continue;
        const QoVec to = {ch->centre.x - b.position.x, ch->centre.y - b.position.y,
                          ch->centre.z - b.position.z};
        const float speed2 = BoltRuntime_dot(b.velocity, b.velocity);
        const float along = BoltRuntime_dot(to, b.velocity);
        // A bolt moving away has a negative product. The speed test also guards the division
        // below.
        if (!(speed2 > 0.0f) || !(along > 0.0f))
            continue;
        const float dist2 = BoltRuntime_dot(to, to);
        const float half = 0.5f * b.speed;
        // The squared distance less the squared part along the flight leaves the squared miss. For
        // an offset of (1, 0, 6) and velocity (0, 0, 20) that is 37 - 14400 / 400 = 1, a miss by 1
        // unit.
        const float miss2 = dist2 - along * along / speed2;
        if (!(dist2 < half * half) || !(miss2 <= reach * reach) || (best && !(dist2 < bestDist2)))
            continue;
        best = &b;
        bestDist2 = dist2;
        bestMiss2 = miss2;
    }
    // Narrower than the reach used to find the threat: three quarters of the body radius, checked
    // only for the nearest bolt.
    const float centre = 0.75f * ch->collisionRadius;
    if (best && mark && bestMiss2 <= centre * centre)
        ch->followFlags |= kCharFollowDirectHit;
    return best;
}

// A negative type or a null shooter matches anything. Without a point the first match in pool
// order is returned, not the nearest.
Bolt* Bolt_FindNearest(int32_t type, const QoVec* point, const GameObject* shooter,
                       uint32_t flagsMask, uint32_t flags2Mask) {
    Bolt* best = nullptr;
    float bestSq = kBoltRuntimeNearestLimit;
    for (Bolt& b : Bolt_Pool) {
        if (!b.live || (type >= 0 && b.type != type) || (shooter && b.owner != shooter))
            continue;
        const BoltType* t = b.typeRecord ? b.typeRecord : BoltType_Get(b.type, WorldInfo_Current);
        const uint32_t f = t ? t->flags : 0, f2 = t ? t->flags2 : 0;
        // A type with no flags at all passes whatever the masks; any other must share a bit with
        // one of them.
        if ((f || f2) && !(f & flagsMask) && !(f2 & flags2Mask))
            continue;
        if (!point)
            return &b;
        const QoVec d = {b.position.x - point->x, b.position.y - point->y, b.position.z - point->z};
        const float d2 = BoltRuntime_dot(d, d);
        if (d2 < bestSq) {
            bestSq = d2;
            best = &b;
        }
    }
    return best;
}

// Fires a new bolt along the mirrored direction and returns it, or null if the type allows none or
// the shot is refused. It does not end the old bolt; that is left to the caller. The new one has
// no owner but keeps the old ownerFlags, so its hits still count for the original side.
Bolt* Bolt_Deflect(Bolt* bolt, const QoVec* direction, const QoVec* normal, uint32_t* updated) {
    const BoltType* t = BoltRuntime_type(bolt);
    if (!t || !direction || !normal || (t->flags & kBoltFlagNoDeflectedBolt))
        return nullptr;
    QoVec r;
    Bolt_ReflectVector(normal, direction, &r);
    r = BoltRuntime_unit(r);
    int32_t yaw = int32_t(std::atan2(r.x, r.z) * (32768.0f / 3.14159265f));
    int32_t pitch =
        int32_t(-std::asin(std::fmax(-1.0f, std::fmin(1.0f, r.y))) * (32768.0f / 3.14159265f));
    // Only bounce surfaces mirror exactly. Elsewhere both angles are spread: a remainder of 0
    // turns the bolt by -5461, which is 30 degrees.
    if (!(BoltRuntime_surfaceFlags(bolt->surface) & kBoltSurfaceBounce)) {
        yaw += (Rand16() % 10923) - 5461;
        pitch += (Rand16() % 10923) - 5461;
    }
    int32_t type = bolt->type;
    // An index outside the type table means the bolt stays its own type.
    if (t->deflectType >= 0 && t->deflectType < BoltType_RecordCount)
        type = t->deflectType;
    const float py = float(pitch) * 3.14159265f / 32768.0f;
    const float yy = float(yaw) * 3.14159265f / 32768.0f;
    const QoVec nd = {std::sin(yy) * std::cos(py), -std::sin(py), std::cos(yy) * std::cos(py)};
    QoMtx m;
    Bolt_HeadingFromDirection(&nd, &m);
    // Starts just over half a length along the new path, to bring the bolt clear of the surface it
    // left.
    const QoVec from =
        BoltRuntime_add(bolt->position, BoltRuntime_scale(nd, bolt->halfLength * 1.01f));
    // Saved now because the new bolt may take this very record and clear it.
    const uint32_t ownerFlags = bolt->ownerFlags;
    // A bolt still flying (a gizmo's or a catcher's deflect, whose caller
    // ends it afterwards) keeps its record: the new bolt takes another.
    const uint32_t keptFlags = bolt->flags;
    if (bolt->live)
        bolt->flags |= kBoltLiveProtected;
    g_boltRuntime.silentNext = 1;
    Bolt* nb = Bolt_Fire(nullptr, &from, &m, type, 0);
    // As in BoltRuntime_fireTurned, the flags go back only if the old record was not the one
    // reused.
    if (nb != bolt)
        bolt->flags = keptFlags;
    if (!nb)
        return nullptr;
    nb->ownerFlags = ownerFlags;
    nb->flags |= kBoltLiveDeflected;
    if (updated)
        *updated |= 1u << nb->slot;
    return nb;
}

namespace {

// The first live shootable part (the kinds the shooters' aim takes, not the
// bolt shooter's own) whose box meets the bolt's and whose sphere one of the
// points (head first) lies in, the bolt's radius added.
FlyingPart* BoltRuntime_findPart(const Bolt* b, const QoVec* points, int32_t count,
                                 const QoVec* boxMin, const QoVec* boxMax) {
    if (!boxMin || !boxMax)
        return nullptr;
    // Pool order decides, not distance: the first part that passes all three tests is taken.
    for (FlyingPart& p : FlyingParts_Pool) {
        if (!Parts_IsShootable(&p) || (b->owner && p.owner == b->owner))
            continue;
        if (p.boxMax.x < boxMin->x || p.boxMin.x > boxMax->x || p.boxMax.y < boxMin->y ||
            p.boxMin.y > boxMax->y || p.boxMax.z < boxMin->z || p.boxMin.z > boxMax->z)
            continue;
        const QoVec at = Parts_Position(&p);
        // The test is for touching spheres. Radii of 0.2 and 0.5 meet at up to 0.7 apart.
        const float reach = b->radius + p.radius;
        for (int32_t k = 0; k < count; ++k) {
            const QoVec d = {at.x - points[k].x, at.y - points[k].y, at.z - points[k].z};
            if (d.x * d.x + d.y * d.y + d.z * d.z <= reach * reach)
                return &p;
        }
    }
    return nullptr;
}

}  // namespace

// Tests the bolt's own stored points, so BoltRuntime_points must have run for its present
// position. On a hit the bolt is ended and the part is killed for the given side.
FlyingPart* Bolt_TestTargets(Bolt* bolt, const QoVec*, const QoVec* boxMin, const QoVec* boxMax,
                             float, int32_t sideCode) {
    if (!bolt)
        return nullptr;
    const bool single = bolt->flags & kBoltFlagSingle;
    const QoVec pts[3] = {bolt->points[2], bolt->points[1], bolt->points[0]};
    // The centre is at index 1 in either order, so a single bolt passes just that one point.
    FlyingPart* part =
        BoltRuntime_findPart(bolt, single ? &pts[1] : pts, single ? 1 : 3, boxMin, boxMax);
    if (!part)
        return nullptr;
    BoltRuntime_callHitEffect(bolt, 1, &part->velocity, 0);
    Bolt_PlayHitSound(bolt);
    BoltRuntime_rumble(bolt->owner, 0.7f);
    Bolt_End(bolt, 1);
    // The hook takes over the part's fate by returning 1; any other answer, or no hook, kills it
    // here.
    if (!(BoltSys_Current && BoltSys_Current->targetHook &&
          BoltSys_Current->targetHook(bolt, part) == 1))
        Parts_Kill(part, sideCode);
    return part;
}

// 4 for player 1, 5 for player 2, and 3 for everyone else, including bolts without an owner.
int32_t Bolt_SideCode(const Bolt* bolt) {
    if (!bolt || !bolt->owner || !BoltRuntime_isPlayer(bolt->owner))
        return 3;
    return bolt->owner->playerIndex == 1 ? 5 : 4;
}

// Hits the first character in table order that the bolt touches and returns it, without looking
// for a nearer one. It does not ask whether the bolt is live, and BoltRuntime_endOfLife relies on
// that, having ended the bolt before calling.
GameObject* Bolt_TestCharacters(Bolt* b, uint32_t* updated) {
    const BoltType* t = BoltRuntime_type(b);
    if (!t)
        return nullptr;
    BoltRuntime_points(b);
    const bool single = b->flags & kBoltFlagSingle;
    // Once past its growing time, a 2D bolt is compared at the target's own height, so only the
    // level distance counts.
    const bool flat = (b->flags & kBoltFlag2dCollision) && b->age > t->scaleTime;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (!BoltRuntime_liveCharacter(c) || !BoltRuntime_alive(c) ||
            (c->charFlags & kCharFlagHidden))
            continue;
        // The shooter is normally spared; the PlayerDeflect flag lets its own bolt hit it.
        if (c == b->owner && !(b->flags2 & kBoltFlag2PlayerDeflect))
            continue;
        if (BoltRuntime_mountOrRider(b->owner, c))
            continue;
        if ((b->flags & kBoltFlagOnlyHitsPlayers) && !BoltRuntime_isPlayer(c))
            continue;
        if ((c->charFlags & kCharFlagProtected) || (leap::RowFlags(c) & kBoltRuntimeImmuneStates))
            continue;
        const float r = c->collisionRadius, h = c->collisionHeight;
        // A cheap box test before the ellipsoids. The character's box starts at pos, its feet, and
        // rises by its height; 2D bolts skip the vertical part.
        if (b->boxMax.x < c->pos.x - r || b->boxMin.x > c->pos.x + r ||
            b->boxMax.z < c->pos.z - r || b->boxMin.z > c->pos.z + r)
            continue;
        if (!(b->flags & kBoltFlag2dCollision) &&
            (b->boxMax.y < c->pos.y || b->boxMin.y > c->pos.y + h))
            continue;
        // Head first, so the leading point is the one reported; a single bolt runs only the middle
        // step.
        const int32_t order[3] = {2, 1, 0};
        for (int32_t k = single ? 1 : 0; k < (single ? 2 : 3); ++k) {
            QoVec p = b->points[order[k]];
            QoVec centre = c->centre;
            if (flat)
                p.y = centre.y;
            if (EllipsoidsOverlap(&p, b->radius, b->radius, &centre, r, 0.5f * h)) {
                Bolt_HitCharacter(b, c, b->points, order[k], updated);
                return c;
            }
        }
    }
    return nullptr;
}

// Settles one hit in order: a deflecting target, then an immune one, then an ordinary hit. Each
// way out ends the bolt. The effects must come before Bolt_End, and the sent-back bolt is fired
// while this record still holds its direction and owner.
void Bolt_HitCharacter(Bolt* b, GameObject* c, const QoVec*, int32_t point, uint32_t* updated) {
    const BoltType* t = BoltRuntime_type(b);
    if (!t || !c)
        return;
    ++Bolts_Counts.characterHits;
    BoltRuntime_playerShot(b);
    // The ability works for players only, and it overrides both the type's NoDeflect flag and the
    // age limit.
    const bool ability =
        BoltRuntime_isPlayer(c) && leap::TypeFlag(c, 2, kBoltRuntimeDeflectAbility);
    const bool deflecting = ability || leap::In(c, CharContextId_MagicDeflect);
    BoltRuntime_rumble(c, 0.5f);
    // A deflecting target sends the bolt back (one only just fired glances
    // off without a new bolt, unless the target has the ability).
    if (deflecting && (ability || !(t->flags & kBoltFlagNoDeflect))) {
        BoltRuntime_callHitEffect(b, point, nullptr, 1);
        Sfx_Play(kBoltGameSoundDeflect, &b->position, 0);
        if (b->age >= kBoltRuntimeDeflectAge || ability)
            BoltRuntime_sendBack(b, c, updated);
        BoltRuntime_rumble(c, 0.1f);
        Bolt_End(b, 1);
        return;
    }
    // An immune target: a shield-damaging bolt hits its shield; others
    // glance off it.
    if (c->invulnerableTime > 0.0f || leap::TypeFlag(c, 2, kCharRecordBoltImmune)) {
        if (t->flags & kBoltFlagDamagesShields) {
            Char_ShieldHit(b->owner, c, t->damage, t);
        } else {
            Sfx_Play(kBoltGameSoundRicochet, &b->position, 0);
            BoltRuntime_rumble(c, 0.1f);
            if (!(t->flags & kBoltFlagNoDeflectedBolt))
                BoltRuntime_glance(b, c, updated);
        }
        Bolt_End(b, 1);
        return;
    }
    BoltRuntime_callHitEffect(b, point, nullptr, 0);
    Bolt_PlayHitSound(b);
    // A knock-out bolt does no damage but still goes through Char_TakeHit, then Char_Deactivate.
    int32_t damage = (t->flags & kBoltFlagCanDeactivate) ? 0 : t->damage;
    // One AI character's bolt on another shows and sounds its hit without harm. The push below
    // still applies. A bolt without an owner is never friendly, so a deflected one can hurt
    // anybody.
    const bool friendly = b->owner && !BoltRuntime_isPlayer(b->owner) && !BoltRuntime_isPlayer(c) &&
                          !(t->flags2 & kBoltFlag2PlayerDeflect);
    if (!friendly) {
        if (t->flags & kBoltFlagFreeze) {
            // Frozen in place: a second freezing shot hits or shatters it.
            Freeze_Hit(c, 0, b->owner);
        } else {
            // A player loses at most 1 per bolt: damage 3 becomes 1, and 0 stays 0. Other
            // characters take the full amount.
            Char_TakeHit(b->owner, c, float(BoltRuntime_isPlayer(c) && damage > 0 ? 1 : damage),
                         b->ownerFlags, 0, 0);
            if (t->onDamage)
                t->onDamage(c, b);
        }
        if (t->flags & kBoltFlagCanDeactivate)
            Char_Deactivate(c, kBoltRuntimeKnockOutTime, nullptr);
        BoltRuntime_rumble(b->owner, 0.7f);
    }
    // Asked after the damage, so a character this bolt killed is not pushed.
    if (BoltRuntime_alive(c)) {
        const CharTypeData* d = CharType_Data(c->type);
        float push = d ? d->knockSpeed : 0.0f;
        // Only heavy characters are scaled: a knock speed of 4 becomes 2 at mass 2, while masses
        // of 1 and below get the full 4.
        if (c->mass > 1.0f)
            push /= c->mass;
        c->vel = BoltRuntime_add(c->vel, BoltRuntime_scale(b->direction, push));
    }
    if (BoltRuntime_isPlayer(c))
        GameCam_JudderRandom(&GameCam_Main);
    Bolt_End(b, 1);
}

// What a player's bolt does to the surface it ended on. BoltRuntime_endOfLife calls it after
// Bolt_End, so the hit body, surface and normal from the last sweep are still in the record.
void Bolt_HitSurface(Bolt* b, uint32_t* updated) {
    const BoltType* t = BoltRuntime_type(b);
    if (!t)
        return;
    ++Bolts_Counts.surfaceHits;
    Bolt_PlayHitSound(b);
    // A gizmo that takes the bolt stops everything after it: no push and no bounce.
    if ((b->ownerFlags & 0x800) &&
        Gizmos_BoltHit(WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr, WorldInfo_Current,
                       b, 0, 0, b->radius, 0))
        return;
    // A loose body the bolt hit is pushed by half the bolt's direction.
    Entity* body = static_cast<Entity*>(b->hitBody);
    // The kind is checked before the cast to RigidBody, and both a dynamics record and the dynamic
    // layer are needed before the velocity is touched.
    if (body && (body->GetKind() & kPholmEntityRigidBody)) {
        auto* rigid = static_cast<RigidBody*>(body);
        if (rigid->dynamics && (body->GetLayer() & kPholmLayerDynamic)) {
            // Adds to the velocity whatever the mass: a bolt flying along +X adds 0.5 to x.
            rigid->dynamics->linearVelocity.x += 0.5f * b->direction.x;
            rigid->dynamics->linearVelocity.y += 0.5f * b->direction.y;
            rigid->dynamics->linearVelocity.z += 0.5f * b->direction.z;
            body->Wake();
            b->pushedBody = body;
        }
    }
    if ((BoltRuntime_surfaceFlags(b->surface) & kBoltSurfaceShiny) &&
        !(t->flags & kBoltFlagNoDeflect) && !(t->flags2 & kBoltFlag2DestroyShiny)) {
        Sfx_Play(kBoltGameSoundRicochet, &b->position, 0);
        Bolt_Deflect(b, &b->direction, &b->hitNormal, updated);
        if (BoltRuntime_isPlayer(b->owner)) {
            BoltRuntime_rumble(b->owner, 0.4f);
            GameCam_JudderRandom(&GameCam_Main);
        }
    }
}

// Advances the live bolts by one frame. A callback or a hit can end any bolt or fire new ones into
// the pool while the loop runs, hence the mask and the repeated live test.
void Bolt_UpdateAll(WorldInfo* world) {
    const float dt = GameFrameTime;
    uint32_t updated = 0;
    for (int32_t i = 0; i < kBoltPoolSize; ++i) {
        Bolt* b = &Bolt_Pool[i];
        const BoltType* t = b->typeRecord;
        if (!b->live || !t || BoltRuntime_marked(&updated, i))
            continue;
        // Marked before anything else runs, so a slot is handled once per frame. A deflected bolt
        // in a later slot is marked when fired and first moves in the next frame.
        updated |= 1u << i;
        // Forgets a shooter that has left the game, before its record can be used for credit,
        // rumble or aim.
        if (b->owner && !BoltRuntime_liveCharacter(b->owner))
            b->owner = nullptr;
        if (!(t->flags & kBoltFlagNoTerrain))
            BoltRuntime_probe(b, t, dt);
        b->age += dt;
        if (t->onFrame)
            t->onFrame(b);
        // The type's onFrame may have ended the bolt.
        if (!b->live)
            continue;
        // Torpedoes are included without gravity so that speed and direction follow any change
        // made to the velocity.
        if (b->gravity != 0.0f || (t->flags2 & kBoltFlag2Torpedo)) {
            b->velocity.y += b->gravity * dt;
            b->speed = std::sqrt(BoltRuntime_dot(b->velocity, b->velocity));
            b->direction = BoltRuntime_unit(b->velocity);
        }
        b->prevPosition = b->position;
        b->position = BoltRuntime_add(b->position, BoltRuntime_scale(b->velocity, dt));
        BoltRuntime_points(b);
        // Tested after the move but before the ordinary hit tests, since BoltRuntime_endOfLife
        // makes its own.
        if (b->age >= b->endTime) {
            BoltRuntime_endOfLife(b, t, &updated);
            continue;
        }
        // A freezing bolt's trail also shows at its shooter's weapon.
        QoVec weapon;
        const bool atWeapon = (t->flags & kBoltFlagFreeze) && BoltRuntime_weaponPoint(b, &weapon);
        for (int32_t k = 0; k < 2; ++k)
            if (t->debrisMoving[k] >= 0 && t->debrisRate[k] > 0) {
                Particles_StartEffectAt(nullptr, t->debrisMoving[k], &b->position, 0);
                if (atWeapon)
                    Particles_StartEffectAt(nullptr, t->debrisMoving[k], &weapon, 0);
            }
        if (t->flags & kBoltFlagNoCollide)
            continue;
        if (Bolt_TestCharacters(b, &updated))
            continue;
        // Only bolts with a player or fired flag work gizmos and shoot down parts, and a gizmo hit
        // rules out the parts.
        if (b->flags & (kBoltLivePlayer1 | kBoltLivePlayer2 | kBoltLiveFiredFlag))
            if (!Gizmos_BoltHit(world ? world->gizmos : nullptr, world, b, 0, 0, b->radius, 0))
                Bolt_TestTargets(b, &b->points[0], &b->boxMin, &b->boxMax, b->halfLength,
                                 Bolt_SideCode(b));
    }
    // A scale set through Bolts_SetExplosionScale thus lasts only to the end of the next pass.
    g_boltRuntime.explosionScale = 1.0f;
    Bolt_UpdateTargeting();
}

// Draws each live bolt with its effect, reflection and shadow, and ends those long out of view.
// The visibility found here drives the culling, so the off-screen time grows only when this runs.
void Bolt_DrawAll(WorldInfo*) {
    const float dt = GameFrameTime;
    for (Bolt& b : Bolt_Pool) {
        const BoltType* t = b.typeRecord;
        if (!b.live || !t)
            continue;
        b.seenThisFrame = 0;
        QoMtx m = b.drawMatrix;
        if (b.age < t->scaleTime && t->scaleTime > 0.0f) {
            // Grows from nothing to full size: at age 0.05 of a 0.2 scale time with scale 2, it is
            // 0.5. Long bolts grow in length alone, single ones on all axes.
            const float along =
                (t->flags & kBoltFlagNoScale) ? b.scale : b.age / t->scaleTime * b.scale;
            const QoVec s = (b.flags & kBoltFlagSingle) ? QoVec{along, along, along}
                                                        : QoVec{b.scale, along, b.scale};
            QoMtxPreScale(&m, &s);
        } else if (b.scale != 1.0f) {
            const QoVec s = {b.scale, b.scale, b.scale};
            QoMtxPreScale(&m, &s);
        }
        // Written after the scaling, so the place in the world stays exact whatever the scale.
        m.m[3][0] = b.position.x;
        m.m[3][1] = b.position.y;
        m.m[3][2] = b.position.z;
        b.lastDrawMatrix = m;
        if (t->vfxBolt >= 0)
            if (VfxThing* vfx = BoltRuntime_vfx())
                vfx->StartOrUpdate(&b.vfxHandle, t->vfxBolt, &m);
        // Only the two main models count as seeing the bolt; a visible reflection or shadow does
        // not hold off the cull.
        int32_t drawn = 0;
        if (QoSpecialExists(&t->specials[0]))
            drawn |= QoSpecialDraw(&t->specials[0], &m, 0);
        if (QoSpecialExists(&t->specials[1]))
            drawn |= QoSpecialDraw(&t->specials[1], &m, 0);
        // Its reflection in the water under it.
        if (b.waterHeight < kBoltNoHeight &&
            (QoSpecialExists(&t->refObj) || QoSpecialExists(&t->refGlowObj))) {
            QoMtx r;
            MtxMirrorHeight(&m, b.waterHeight, kBoltNoHeight, &r);
            if (QoSpecialExists(&t->refObj))
                QoSpecialDraw(&t->refObj, &r, 0);
            if (QoSpecialExists(&t->refGlowObj))
                QoSpecialDraw(&t->refGlowObj, &r, 0);
        }
        // Its shadow on the ground, scaled sideways and tilted with the
        // ground's slope.
        if (b.groundHeight < kBoltNoHeight && QoSpecialExists(&t->shadowObj)) {
            QoMtx s;
            // Built from the identity and not from the bolt's matrix, so the shadow follows the
            // ground's tilt and not the flight direction.
            QoMtxSetIdentity(&s);
            const QoVec side = {b.scale, 1.0f, b.scale};
            QoMtxPreScale(&s, &side);
            QoMtxPreRotateZ(&s, b.groundAngles[1]);
            QoMtxPreRotateX(&s, b.groundAngles[0]);
            s.m[3][0] = b.position.x;
            s.m[3][1] = b.groundHeight + kBoltRuntimeShadowLift;
            s.m[3][2] = b.position.z;
            QoSpecialDraw(&t->shadowObj, &s, 0);
        }
        if (drawn) {
            b.seen = b.seenThisFrame = 1;
            b.offscreenTime = 0.0f;
            continue;
        }
        b.offscreenTime += dt;
        // A bolt never yet seen is not culled, however long it stays out of view. The cull runs no
        // onEnd callback.
        if (b.offscreenTime > kBoltRuntimeCullTime && b.seen && !(b.flags & kBoltLiveNoCull) &&
            !(t->flags & kBoltFlagNoOffscreenCull)) {
            Bolt_End(&b, 0);
        }
    }
}

// Places the type's effect at the bolt's position, or at the ground height if the type asks and
// one is known; the debris goes to the struck point. Points outside 0 to 2 mean the centre.
void Bolt_DefaultHitEffect(Bolt* bolt, const QoVec* points, int32_t point, const QoVec*, int32_t) {
    const BoltType* t = BoltRuntime_type(bolt);
    if (!t || !points)
        return;
    const QoVec* at = &points[point < 0 || point > 2 ? 1 : point];
    if (t->vfxHit >= 0) {
        if (VfxThing* vfx = BoltRuntime_vfx()) {
            QoMtx m;
            QoMtxSetIdentity(&m);
            m.m[3][0] = bolt->position.x;
            m.m[3][1] =
                (t->flags2 & kBoltFlag2VfxGroundImpact) && bolt->groundHeight < kBoltNoHeight
                    ? bolt->groundHeight
                    : bolt->position.y;
            m.m[3][2] = bolt->position.z;
            vfx->Start(t->vfxHit, &m, -1, 0);
        }
    }
    for (int16_t debris : t->debrisHit)
        if (debris >= 0)
            Particles_StartEffectAt(nullptr, debris, at, 0);
    if (t->partHit >= 0)
        Parts_SpawnDebris(t->partHit, &bolt->position, 1);
}

void Bolt_DefaultMuzzle(GameObject* c, QoVec* out) {
    if (!c || !out)
        return;
    // The body's centre: the feet would start every shot on the ground.
    *out = c->centre;
    // With this movement flag set, the start is moved on by the character's velocity.
    if (c->moveFlags1 & 0x1000)
        *out = BoltRuntime_add(*out, c->vel);
}

// Aims level along the heading: 0 is +Z, 16384 is +X. Without a character it returns 0 and leaves
// out unwritten.
uint16_t Bolt_DefaultAim(GameObject* c, QoVec* out, const BoltType*) {
    if (!c)
        return 0;
    const uint16_t yaw = c->heading;
    if (out) {
        const float a = float(yaw) * (6.28318530718f / 65536.0f);
        *out = {std::sin(a), 0.0f, std::cos(a)};
    }
    return yaw;
}

// Builds a rotation whose Z axis is the direction and whose X axis stays level, with no
// translation. For +X the rows are (0, 0, -1), (0, 1, 0) and (1, 0, 0). A null direction means +Z.
void Bolt_HeadingFromDirection(const QoVec* direction, QoMtx* out) {
    const QoVec z = BoltRuntime_unit(direction ? *direction : QoVec{0.0f, 0.0f, 1.0f});
    QoVec x = {z.z, 0.0f, -z.x};  // up x z
    // Straight up or down the cross product has no length, so the world X axis is used instead.
    if (!(BoltRuntime_dot(x, x) > 1e-8f))
        x = {1.0f, 0.0f, 0.0f};
    x = BoltRuntime_unit(x);
    const QoVec y = {z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    QoMtxSetIdentity(out);
    out->m[0][0] = x.x, out->m[0][1] = x.y, out->m[0][2] = x.z;
    out->m[1][0] = y.x, out->m[1][1] = y.y, out->m[1][2] = y.z;
    out->m[2][0] = z.x, out->m[2][1] = z.y, out->m[2][2] = z.z;
}

void Bolts_SetExplosionScale(float scale) { g_boltRuntime.explosionScale = scale; }
void Proj_SetExplosionScale(float scale) { Bolts_SetExplosionScale(scale); }
void Bolts_SetNoStartOffset(int32_t flag) { g_boltRuntime.noStartOffset = flag; }
int32_t Bolts_GetNoStartOffset() { return g_boltRuntime.noStartOffset; }
void Bolts_SetSilentNext(int32_t silent) { g_boltRuntime.silentNext = silent; }
// Both values must be other than zero to take effect, and they apply to each shot until
// Bolts_Reset or another call.
void Bolts_SetOverrides(float speed, float duration) {
    g_boltRuntime.speedOverride = speed;
    g_boltRuntime.durationOverride = duration;
}
void Bolts_GetOverrides(float* speed, float* duration) {
    if (speed)
        *speed = g_boltRuntime.speedOverride;
    if (duration)
        *duration = g_boltRuntime.durationOverride;
}
// Gives the sound index of the latest started bolt, -1 for none, together with the place it was
// fired from.
int32_t Bolts_LastFireSound(QoVec* position) {
    if (position)
        *position = g_boltRuntime.lastPosition;
    return g_boltRuntime.lastSound;
}

// Goes further than Bolts_Reset: the one-shots, the take cursor, the explosion scale, the last
// sound and the counts return to their start as well.
void BoltsResetForTests() {
    Bolts_Reset();
    g_boltRuntime = kBoltRuntimePoolStart;
    Bolts_Counts = {};
}
