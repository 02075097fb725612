// The blow-ups' sensing of characters (proximity triggers, the players'
// line of sight) and the searches that aim at them: the aimed ray search,
// the projectiles' swept search, attacks' volume hits and the general
// action search. Every search walks the manager's target list, which holds
// the standing objects.
#include "game/gizmokinds/BlowUp.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/Bolts.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/TargetingSwitch.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/interactions/Rumble.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamegeom.h"
#include "game/progress/BoltAssist.h"
#include "game/progress/Darts.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>
#include <cstring>

constinit BlowUpSightBlock* BlowUps_SightBuffer = nullptr;
constinit int32_t BlowUps_ActionNeedsTurn = 0;
constinit float BlowUps_ActionDistSq = 0.0f;
void (*BlowUps_BoltHitHook)(GameObject*, const QoVec*, int32_t) = nullptr;

namespace {

// Squared, so it compares with dx * dx + dz * dz without a root: 100 means 10 units, measured
// horizontally.
constexpr float kBlowUpSenseSightRangeSq = 100.0f;
// Size of the point arrays in BlowUps_CheckProximity: the character's own position and up to four
// locators.
constexpr int32_t kBlowUpSenseMaxPoints = 5;
constexpr float kBlowUpSenseRumble = 0.4f;
constexpr uint32_t kBlowUpSenseProximityStates = 0x20100000u;
constexpr uint32_t kBlowUpSenseSuperVehiclePoint = 0x400000u;
constexpr int32_t kBlowUpSenseHubNewLevelBit = 38;
constexpr int16_t kBlowUpSenseTurnAnim = 152;

// The result list armed for one search. BlowUps_FindActionTarget takes these three over and clears
// them, so a list never serves two searches.
BlowUp** blowUpSenseArmed = nullptr;
int32_t* blowUpSenseArmedCount = nullptr;
int32_t blowUpSenseArmedCapacity = 0;

// Adapts BlowUp::Hit to the bolt hit signature; the position, team, hit byte and bolt are ignored.
// A null object counts as not destroyed.
int32_t BlowUpSenseBoltHitDefault(WorldInfo* world, BlowUp* b, const QoVec*, int32_t, int32_t,
                                  Bolt*) {
    return b ? b->Hit(world) : 0;
}

bool BlowUpSenseIsPlayer(const GameObject* c) { return c && c->playerIndex >= 0; }

bool BlowUpSenseIsVehicle(const GameObject* c) {
    return (CharType_KindFlags(c->type) & kCharTypeKindVehicle) != 0;
}

// The bottom and top of the character's box.
void BlowUpSenseBox(const GameObject* c, float* bottom, float* top) {
    // Both values are offsets from pos.y. Without a type they are 0, and a top offset below the
    // bottom one collapses to it, so top is never under bottom.
    const float lo = c->type ? c->type->defaults[2] : 0.0f;
    const float hi = c->type ? c->type->defaults[3] : 0.0f;
    *bottom = c->pos.y + lo;
    *top = c->pos.y + (hi > lo ? hi : lo);
}

// Tests the box around the sphere, so a sphere just off a corner can still pass. That is enough
// for a cheap first rejection; SpheresOverlap decides afterwards.
bool BlowUpSenseSphereInBox(const QoVec* c, float r, const QoVec* lo, const QoVec* hi) {
    return c->x + r >= lo->x && c->x - r <= hi->x && c->y + r >= lo->y && c->y - r <= hi->y &&
           c->z + r >= lo->z && c->z - r <= hi->z;
}

float BlowUpSenseDistSq(const QoVec* a, const QoVec* b) {
    const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return dx * dx + dy * dy + dz * dz;
}

// Checked again even for objects from the active list, because an object's flags and state can
// change while it is still listed.
bool BlowUpSenseStanding(const BlowUp* b) {
    return (b->flags & kGizmoVisible) && (b->flags & kGizmoActive) &&
           !(b->state & (kBlowUpStateDestroyed | kBlowUpStateBlown));
}

bool BlowUpSenseSees(const GameObject* c, const BlowUp* b) {
    // Without a block (no character, a slot other than 0 or 1, or no buffer yet) everything counts
    // as seen, so line of sight restricts just the two player slots.
    const BlowUpSightBlock* block = c ? BlowUps_SightBlockForSlot(c->playerIndex) : nullptr;
    return !block || BlowUpSight_Get(block, b->losIndex);
}

// The nearest object of the walk whose sphere overlaps the box, by the
// point walk from the last point to the first.
BlowUp* BlowUpSenseNearestInVolume(BlowUpManager* m, GameObject* c, const QoVec* points,
                                   int32_t count, float radius, const QoVec* boxMin,
                                   const QoVec* boxMax, float best, bool (*accept)(BlowUp*, void*),
                                   void* ctx) {
    // `best` comes in as the upper limit of the squared distance: an object at or beyond it is
    // never chosen, and of two equally near objects the earlier in the list wins.
    BlowUp* chosen = nullptr;
    for (auto* n = m->activeList.Head(); n; n = BlowUp_NextTarget(n)) {
        BlowUp* b = BlowUp_OfManaged(n->value);
        if (!b || !b->data || !accept(b, ctx))
            continue;
        if (!BlowUpSenseSphereInBox(&b->midpoint, b->data->radius, boxMin, boxMax))
            continue;
        // One overlapping point is enough, so the walk stops at the first one found from the end
        // and the object is measured once.
        for (int32_t i = count - 1; i >= 0; --i) {
            if (!SpheresOverlap(&points[i], radius, &b->midpoint, b->data->radius))
                continue;
            // With a character the distance runs from the character, whichever point overlapped;
            // without one it runs from the overlapping point.
            const float d = BlowUpSenseDistSq(c ? &c->pos : &points[i], &b->midpoint);
            if (d < best) {
                best = d;
                chosen = b;
            }
            break;
        }
    }
    return chosen;
}

void BlowUpSenseStruckFeedback(GameObject* c) {
    if (!c)
        return;
    Rumble_Pad(Char_RumblePad(c), kBlowUpSenseRumble);
    // The rumble is requested for any character, but the camera shake needs a player, recognised
    // by a playerIndex of 0 or more.
    if (BlowUpSenseIsPlayer(c))
        GameCam_JudderRandom(c->gameCamera);
}

// Carries the attack's details through the untyped ctx pointer of BlowUpSenseNearestInVolume. It
// lives on the caller's stack for the length of the search.
struct BlowUpSenseVolumeQuery {
    void* weapon;
    int32_t hitType;
};

bool BlowUpSenseVolumeAccepts(BlowUp* b, void* ctx) {
    const auto* q = static_cast<const BlowUpSenseVolumeQuery*>(ctx);
    if (b->IsBlownUp() || !(b->flags & kGizmoVisible) || !(b->flags & kGizmoActive))
        return false;
    const uint64_t f = b->Flags();
    // Hit types 2 and 8 are handled as explosions, both for objects that ignore explosions and for
    // shiny or sonar objects hit without a weapon.
    const bool explosion = q->hitType == 2 || q->hitType == 8;
    if (explosion && (f & kBlowUpIgnoreExplosion))
        return false;
    // Shiny and sonar objects need a weapon with bit 0 of its flags, or, with no weapon, an
    // explosion. An object that is also a fire object is judged by this branch alone.
    if (f & (kBlowUpShiny | kBlowUpSonar)) {
        if (q->weapon ? !(BlowUps_WeaponFlags(q->weapon) & 1) : !explosion)
            return false;
    } else if (f & kBlowUpFire) {
        // A fire object has two conditions: a weapon, if there is one, must carry bit 1, and the
        // hit type must be 10 in either case.
        if (q->weapon && !(BlowUps_WeaponFlags(q->weapon) & 2))
            return false;
        if (q->hitType != 10)
            return false;
    }
    // Hit type 0 reaches whip objects only. This applies on top of the shiny and fire rules above.
    if (q->hitType == 0 && !(f & kBlowUpWhip))
        return false;
    return true;
}

bool BlowUpSenseShootable(BlowUp* b, void*) {
    return (b->Flags() & kBlowUpShootable) && BlowUpSenseStanding(b);
}

}  // namespace

// Replaceable operation for the swept search. If it is set to null, a struck object takes no hit
// and counts as not destroyed.
constinit BlowUpBoltHitFn BlowUps_BoltHit = BlowUpSenseBoltHitDefault;

int32_t BlowUps_ProximityOverride(const GameObject*) { return 0; }
// Filling no locators leaves BlowUps_CheckProximity with a single sensing point, the character's
// own position and radius.
int32_t BlowUps_ProximityLocators(const GameObject*, QoVec*, float*, int32_t) { return 0; }
bool BlowUps_IsCreature(const GameObject*) { return false; }
bool BlowUps_TriggersAnyProximity(const GameObject*) { return false; }
bool BlowUps_HasShinyAbility(const GameObject*) { return false; }
bool BlowUps_HasStandardAnim(const GameObject*, int16_t) { return false; }

uint32_t BlowUps_WeaponFlags(const void* weapon) {
    // A null weapon has no type flags, so the result is 0 and neither bit is set.
    const uint64_t f =
        static_cast<const GizItem*>(weapon) ? static_cast<const GizItem*>(weapon)->TypeFlags() : 0;
    return ((f & kGizItemFlagCanDestroyShiny) ? 1u : 0u) |
           ((f & kGizItemFlagCanDestroyFire) ? 2u : 0u);
}

void BlowUps_DeflectWeapon(void*, const QoVec*) { QoSeamCall("BlowUps_DeflectWeapon"); }

// ---- Sight blocks ------------------------------------------------------------

void GizBlowup_InitLOS(uintptr_t* cursor, uintptr_t* end) {
    if (!cursor || !end)
        return;
    // Rounds the cursor up to a multiple of 16: 1001 becomes 1008, while 1008 stays as it is.
    const uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    // The order matters: the subtraction is unsigned and would wrap to a huge size if the aligned
    // start lay past the end. On failure the cursor is not moved and the buffer pointer is left
    // unchanged.
    if (at > *end || *end - at < uintptr_t(kBlowUpSightBufferSize))
        return;
    // Cleared bits mean "not seen", and equal zero stamps let the first sight checks go through
    // the objects in list order.
    std::memset(reinterpret_cast<void*>(at), 0, kBlowUpSightBufferSize);
    BlowUps_SightBuffer = reinterpret_cast<BlowUpSightBlock*>(at);
    *cursor = at + kBlowUpSightBufferSize;
}

BlowUpSightBlock* BlowUps_SightBlockForSlot(int32_t slot) {
    // Characters that are not players have a negative index, so they get null here and are treated
    // as seeing everything.
    if (!BlowUps_SightBuffer || slot < 0 || slot > 1)
        return nullptr;
    // The blocks lie back to back: slot 0 at byte 0 and slot 1 at byte 2176, which together fill
    // the 4352 bytes.
    return reinterpret_cast<BlowUpSightBlock*>(reinterpret_cast<uint8_t*>(BlowUps_SightBuffer) +
                                               slot * sizeof(BlowUpSightBlock));
}

bool BlowUpSight_Get(const BlowUpSightBlock* block, int32_t index) {
    if (!block || index < 0 || index >= kBlowUpSightObjects)
        return false;
    // The upper part of the index picks the word and the low five bits the bit: index 70 is bit 6
    // of word 2.
    return (block->bits[index >> 5] >> (index & 31)) & 1;
}

void BlowUpSight_Set(BlowUpSightBlock* block, int32_t index, bool on) {
    if (!block || index < 0 || index >= kBlowUpSightObjects)
        return;
    const uint32_t bit = 1u << (index & 31);
    block->bits[index >> 5] = on ? block->bits[index >> 5] | bit : block->bits[index >> 5] & ~bit;
}

// Refreshes one player's visibility bits. Cheap rules settle most cases directly, and at most one
// ray is cast per call, for the object whose last ray is oldest. Other standing objects in range
// keep their previous bit until their turn comes.
void BlowUps_UpdateLineOfSight(WorldInfo* world, GameObject* c) {
    BlowUpManager* m = BlowUps_GetManager(world);
    BlowUpSightBlock* block =
        c && BlowUpSenseIsPlayer(c) ? BlowUps_SightBlockForSlot(c->playerIndex) : nullptr;
    if (!m || !block)
        return;
    BlowUp* candidate = nullptr;
    uint16_t oldest = 0xFFFF;
    int32_t i = 0;
    // Walks all the manager's gizmos, not just the standing ones, because the place in this list
    // is the object's index into the bits and stamps. The limit keeps that index inside the block.
    for (GizmoBase* g = m->gizmos.Head(); g && i < kBlowUpSightObjects; g = g->Next(), ++i) {
        BlowUp* b = BlowUp_OfManaged(g);
        if (!b)
            continue;
        // Stored on the object so that BlowUpSenseSees can find its bit later; both players' walks
        // give it the same number for the same list.
        b->losIndex = uint16_t(i);
        const uint64_t f = b->Flags();
        // Proximity objects are marked seen without a ray, at any distance and even when blown up;
        // the searches reject blown-up ones themselves.
        if (f & kBlowUpProximityKinds) {
            BlowUpSight_Set(block, i, true);
            continue;
        }
        // "No Line Of Sight" objects are seen at any distance.
        const float dx = b->position.x - c->pos.x, dz = b->position.z - c->pos.z;
        if (f & kBlowUpNoLineOfSight) {
            BlowUpSight_Set(block, i, true);
        } else if (dx * dx + dz * dz > kBlowUpSenseSightRangeSq) {
            BlowUpSight_Set(block, i, false);
        } else if (b->IsBlownUp() || !(b->flags & kGizmoActive) || !(b->flags & kGizmoVisible)) {
            BlowUpSight_Set(block, i, false);
        } else if (!candidate || block->stamps[i] < oldest) {
            // Candidates are in range, standing and in need of a ray. The smallest stamp wins, and
            // the null test lets the first candidate in even if its stamp is 0xFFFF.
            candidate = b;
            oldest = block->stamps[i];
        }
    }
    if (!candidate)
        return;
    const int32_t k = candidate->losIndex;
    // Stamped before the cast, so a blocked object also goes to the back of the queue and can't
    // hold up the others.
    block->stamps[k] = uint16_t(world ? world->frameCounter : 0);
    // Starts as unseen; just the two outcomes below, a clear ray or a hit on the object's own
    // body, turn it on.
    BlowUpSight_Set(block, k, false);
    // Not normalised: the vector spans the whole way from the character's position to the object's
    // midpoint.
    QoVec ray = {candidate->midpoint.x - c->pos.x, candidate->midpoint.y - c->pos.y,
                 candidate->midpoint.z - c->pos.z};
    const uint32_t hit = WorldRayCast(&c->pos, &ray, 0.0f, nullptr, 0, 0xFFFF);
    if (hit == kWorldRayMiss) {
        BlowUpSight_Set(block, k, true);
        return;
    }
    // The ray ends inside the object, so a solid one is usually hit by its own ray. That counts as
    // seen; without this test an object with a body would hide itself.
    Entity* own = candidate->Body();
    if (own && WorldRayCast_GetHitEntityAny() == own && WorldRayCast_GetHitFraction() < 1.0f)
        BlowUpSight_Set(block, k, true);
}

// ---- Proximity ----------------------------------------------------------------

void BlowUps_CheckProximity(WorldInfo* world, GameObject* c) {
    // Nothing is triggered while the builder's mode word is 1.
    if (!c || Builder_ModeWord() == 1)
        return;
    BlowUpManager* m = BlowUps_GetManager(world);
    if (!m || !m->proxHead)
        return;
    const bool player = BlowUpSenseIsPlayer(c);
    const bool drivenByPlayer = c->vehicle && BlowUpSenseIsPlayer(c->vehicle);
    // Allowed to trigger are players, characters with at least one of the proximity state bits,
    // characters whose vehicle has a player index, and those with an override.
    if (!player && !(c->stateFlags1 & kBlowUpSenseProximityStates) && !drivenByPlayer &&
        !BlowUps_ProximityOverride(c))
        return;
    QoVec points[kBlowUpSenseMaxPoints];
    float radii[kBlowUpSenseMaxPoints];
    uint32_t pointFlags[kBlowUpSenseMaxPoints] = {};
    int32_t n = 0;
    // The character's own position always comes first; locators are appended behind it, and n
    // stays within the arrays because the remaining room is passed along.
    points[n] = c->pos;
    radii[n++] = c->radius;
    n += BlowUps_ProximityLocators(c, points + n, radii + n, kBlowUpSenseMaxPoints - n);
    // Creatures that are not players trigger nothing in levels that carry this flag.
    if (!player && BlowUps_IsCreature(c) && world && world->level &&
        LevelData_HasFlag(world->level, kBlowUpSenseHubNewLevelBit))
        return;
    // Body points of a vehicle character come with the vehicles; until then
    // every character senses through its own points.
    const bool vehicle = BlowUpSenseIsVehicle(c);
    for (BlowUp* b = m->proxHead; b; b = b->proxNext) {
        // The list can hold inactive objects, so activity is tested here. Visibility is not: a
        // hidden active object can still be triggered.
        if (!(b->flags & kGizmoActive))
            continue;
        const uint64_t f = b->Flags();
        // No template means a source gizmo. With this flag the original stays inert while the
        // instances made from it still react.
        if (!b->templateGizmo && (f & kBlowUpIgnoreProxOnOriginal))
            continue;
        if (!(f & kBlowUpProximityKinds))
            continue;
        // A vehicle needs the vehicle flag. Anyone else needs the player flag or the ability to
        // trigger any proximity, which does not help a vehicle.
        if (vehicle ? !(f & kBlowUpVehicleProximity)
                    : !(f & kBlowUpPlayerProximity) && !BlowUps_TriggersAnyProximity(c))
            continue;
        if ((f & kBlowUpShiny) && !BlowUps_HasShinyAbility(c))
            continue;
        const float pr = b->data ? b->data->proximityRadius : 0.0f;
        // A radius of 0 means any distance, so the object triggers without looking at the points,
        // unless it has the super-vehicle flag.
        bool triggered = pr == 0.0f && !(f & kBlowUpSuperVehicle);
        for (int32_t i = 0; i < n && !triggered; ++i) {
            if ((f & kBlowUpSuperVehicle) && !(pointFlags[i] & kBlowUpSenseSuperVehiclePoint))
                continue;
            // The two radii add up and are compared squared: a point radius of 0.5 and a proximity
            // radius of 2 give 2.5, so the squared distance must be below 6.25.
            const float r = radii[i] + pr;
            triggered = pr == 0.0f || BlowUpSenseDistSq(&points[i], &b->midpoint) < r * r;
        }
        if (triggered)
            b->state |= kBlowUpStateProxTriggered;
    }
}

// ---- Searches ----------------------------------------------------------------

void GizmoAimRay_Init(GizmoAimRay* ray, const QoVec* origin, const QoVec* direction,
                      float halfWidth, float maxDistSq, int32_t aimed, int32_t flat,
                      int32_t boltType) {
    ray->origin = *origin;
    ray->dir = *direction;
    ray->halfWidth = halfWidth;
    ray->maxDistSq = maxDistSq;
    ray->aimed = aimed;
    ray->flat = flat;
    ray->boltType = BoltType_Get(boltType, nullptr);
    ray->flatBolt = ray->boltType && (ray->boltType->flags & kBoltTypeFlatAim);
    // For an aimed flat bolt the direction is levelled and brought back to length 1: (3, 4, 4)
    // becomes (0.6, 0, 0.8). A vertical direction has no horizontal part and is left at zero,
    // which avoids a division by zero. An unaimed ray is left alone because GizmoAimRay_Test
    // builds its own direction.
    if (aimed && ray->flatBolt) {
        ray->dir.y = 0.0f;
        const float l = std::sqrt(ray->dir.x * ray->dir.x + ray->dir.z * ray->dir.z);
        if (l > 0.0f)
            ray->dir = {ray->dir.x / l, 0.0f, ray->dir.z / l};
    }
}

float GizmoAimRay_Test(const GizmoAimRay* ray, const QoVec* p) {
    const QoVec& o = ray->origin;
    const float w = ray->halfWidth;
    // A quick square test on x and z; height is limited further down, by the distance and the
    // cone.
    if (p->x < o.x - w || p->x > o.x + w || p->z < o.z - w || p->z > o.z + w)
        return -1.0f;
    QoVec off = {p->x - o.x, p->y - o.y, p->z - o.z};
    const float d = ray->flat ? off.x * off.x + off.z * off.z : BlowUpSenseDistSq(p, &o);
    // Written as a negation so that a NaN distance is refused too.
    if (!(d < ray->maxDistSq))
        return -1.0f;
    QoVec look = ray->dir;
    // An unaimed ray looks horizontally toward the point itself, so the cone then limits only how
    // far the point lies above or below. The factor is 65536 / (2 pi), radians to 16-bit angles,
    // and heading 0 faces +Z.
    if (!ray->aimed) {
        const int yaw = int(std::atan2(off.x, off.z) * 10430.378f);
        look = {QoSinAng(yaw), 0.0f, QoCosAng(yaw)};
    }
    if (ray->flatBolt)
        off.y = 0.0f;
    const float len = std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z);
    // A point at the origin has no direction to compare. For a flat bolt this also refuses points
    // straight above or below, as their height was just dropped.
    if (!(len > 0.0f))
        return -1.0f;
    const BoltTypeRecord* bt = ray->boltType;
    // Without a bolt type the angle stays 0, a cone with no width.
    uint16_t angle = 0;
    // The ranges are squared like d. With nearRangeSqr 25 and midRangeSqr 100, an aimed point at
    // 16 uses nearAngle, an unaimed one at 16 uses midAngle, and one at 150 uses farAngle.
    if (bt)
        angle = ray->aimed && d < bt->nearRangeSqr ? bt->nearAngle
                : d < bt->midRangeSqr              ? bt->midAngle
                                                   : bt->farAngle;
    const float dot = (off.x * look.x + off.y * look.y + off.z * look.z) / len;
    // A larger cosine means a smaller angle, so the point lies inside the cone when its dot
    // product exceeds the cosine of the limit.
    return QoCosAng(angle) < dot ? d : -1.0f;
}

BlowUp* BlowUpManager::FindRayBlowUp(float* outDistSq, QoVec* outPoint, QoVec* outNormal,
                                     GameObject* c, const QoVec* origin, const QoVec* direction,
                                     float halfWidth, float maxDistSq, int32_t aimed, int32_t flat,
                                     int32_t boltType) {
    // Zero is the only value this search gives the normal. The distance and point are written only
    // when an object is found.
    if (outNormal)
        *outNormal = {};
    if (!origin || !direction)
        return nullptr;
    GizmoAimRay ray;
    GizmoAimRay_Init(&ray, origin, direction, halfWidth, maxDistSq, aimed, flat, boltType);
    float best = 1e9f;
    BlowUp* chosen = nullptr;
    // The object the character already aims at, set aside so that another one is preferred. It is
    // returned only when nothing else qualifies.
    BlowUp* fallback = nullptr;
    const void* excluded = c ? c->aimTargetObject : nullptr;
    for (auto* n = activeList.Head(); n; n = BlowUp_NextTarget(n)) {
        BlowUp* b = BlowUp_OfManaged(n->value);
        if (!b || !BlowUpSenseSees(c, b) || !BlowUpSenseStanding(b) ||
            !(b->Flags() & kBlowUpShootable))
            continue;
        const float d = GizmoAimRay_Test(&ray, &b->midpoint);
        if (d < 0.0f || !(d < best))
            continue;
        if (&b->aim == excluded) {
            fallback = b;
            continue;
        }
        best = d;
        chosen = b;
    }
    BlowUp* result = chosen ? chosen : fallback;
    if (result) {
        if (outPoint)
            *outPoint = result->midpoint;
        // The fallback reports 1e9 rather than its true distance, so it ranks behind any other
        // find when distances are compared.
        if (outDistSq)
            *outDistSq = chosen ? best : 1e9f;
    }
    return result;
}

// Adapts FindRayBlowUp to the manager interface: reach serves as the half width of the search
// square and reachSqr as the squared distance limit. The distance handed back is squared as well.
int BlowUpManager::FindRayTarget(WorldInfo*, GameObject* c, const QoVec* point, const QoVec* vector,
                                 float reach, float reachSqr, int32_t aimed, int32_t flat,
                                 int32_t boltType, BoltAimTarget** outTarget, float* outDistance) {
    float d = 1e9f;
    QoVec at = {}, normal = {};
    BlowUp* b =
        FindRayBlowUp(&d, &at, &normal, c, point, vector, reach, reachSqr, aimed, flat, boltType);
    if (!b)
        return 0;
    b->aim.position = at;
    b->aim.vector = normal;
    // Points into the blow-up itself, so it is valid only as long as that object exists. The next
    // ray search that finds the object overwrites the record.
    if (outTarget)
        *outTarget = &b->aim;
    if (outDistance)
        *outDistance = d;
    return 1;
}

int BlowUpManager::FindSweptTarget(WorldInfo* world, GameObject* c, const QoVec* points,
                                   int pointCount, float radius, int32_t, int32_t, Bolt* bolt,
                                   int32_t, int32_t) {
    if (!points || pointCount <= 0 || !activeList.Head())
        return 0;
    // The box of the swept points: rejects before any distance work.
    QoVec lo = points[0], hi = points[0];
    for (int32_t i = 1; i < pointCount; ++i) {
        lo = {std::fmin(lo.x, points[i].x), std::fmin(lo.y, points[i].y),
              std::fmin(lo.z, points[i].z)};
        hi = {std::fmax(hi.x, points[i].x), std::fmax(hi.y, points[i].y),
              std::fmax(hi.z, points[i].z)};
    }
    // Widened by the bolt's radius so that grazing hits survive the rejection: points at x 0 and 4
    // with radius 0.5 give a box from -0.5 to 4.5.
    lo = {lo.x - radius, lo.y - radius, lo.z - radius};
    hi = {hi.x + radius, hi.y + radius, hi.z + radius};
    BlowUp* b = BlowUpSenseNearestInVolume(this, c, points, pointCount, radius, &lo, &hi, 1e9f,
                                           BlowUpSenseShootable, nullptr);
    if (!b)
        return 0;
    const QoVec boltPos = bolt ? bolt->position : points[pointCount - 1];
    // The low byte of the owner's side flags; -1 when there is no bolt or no owner.
    const int32_t team = bolt && bolt->owner ? int32_t(bolt->owner->sideFlags & 0xFF) : -1;
    const BoltTypeRecord* bt = bolt ? BoltType_Get(bolt->type, nullptr) : nullptr;
    const int32_t hitByte = bt ? bt->kind : 0;
    const int32_t destroyed =
        BlowUps_BoltHit ? BlowUps_BoltHit(world, b, &boltPos, team, hitByte, bolt) : 0;
    // Rumble and camera shake are for a shooter whose bolt destroyed the object, not for a hit it
    // survived.
    if (destroyed && c) {
        BlowUpSenseStruckFeedback(c);
    } else if (!destroyed && !(b->Flags() & kBlowUpFire)) {
        QoVec d = {b->midpoint.x - boltPos.x, b->midpoint.y - boltPos.y, b->midpoint.z - boltPos.z};
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (l > 0.0f)
            d = {d.x / l, d.y / l, d.z / l};
        Bolt_Deflect(bolt, &bolt->direction, &d, nullptr);
    }
    // The hook runs after any hit, destroying or not, and is given a count of 1, so it should read
    // just the first point.
    if (BlowUps_BoltHitHook)
        BlowUps_BoltHitHook(c, points, 1);
    // Means that something was struck; it does not say whether it was destroyed.
    return 1;
}

BlowUp* BlowUps_HitInVolume(GameObject* c, const QoVec* points, int32_t count, float radius,
                            const QoVec* boxMin, const QoVec* boxMax, void* weapon, int32_t hitType,
                            void*) {
    BlowUpManager* m = BlowUps_CurrentManager();
    if (!m || !points || count <= 0 || !boxMin || !boxMax)
        return nullptr;
    BlowUpSenseVolumeQuery q = {weapon, hitType};
    // The caller supplies the box here, unlike in the swept search. The limit of 1000000 is
    // squared and stands for 1000 units.
    BlowUp* b = BlowUpSenseNearestInVolume(m, c, points, count, radius, boxMin, boxMax, 1000000.0f,
                                           BlowUpSenseVolumeAccepts, &q);
    if (!b)
        return nullptr;
    // Hit is nonzero only when this blow destroyed the object. If it survives, a weapon is turned
    // away from it, and a blow without a weapon has no further effect here.
    if (b->Hit(WorldInfo_Current)) {
        BlowUpSenseStruckFeedback(c);
    } else if (weapon) {
        const QoMtx* mtx = b->special ? b->special->GetWorldMatrix() : nullptr;
        // The fourth matrix row holds the translation, so the deflection uses the place of the
        // level object. The gizmo's own position serves when there is no matrix.
        const QoVec origin = mtx ? QoVec{mtx->m[3][0], mtx->m[3][1], mtx->m[3][2]} : b->position;
        BlowUps_DeflectWeapon(weapon, &origin);
    }
    if (BlowUps_BoltHitHook)
        BlowUps_BoltHitHook(c, points, 1);
    return b;
}

// The array and count stay the caller's and must remain valid until the next
// BlowUps_FindActionTarget, which uses them once and forgets them.
void BlowUps_ArmResultList(BlowUp** array, int32_t* count, int32_t capacity) {
    blowUpSenseArmed = array;
    blowUpSenseArmedCount = count;
    blowUpSenseArmedCapacity = capacity;
}

BlowUp* BlowUps_FindActionTarget(GameObject* c, float range, float innerReach, float outerReach,
                                 int32_t searchType, uint64_t anyMask, uint64_t exactMask,
                                 uint64_t excludeMask, BlowUp* only) {
    BlowUp** list = nullptr;
    int32_t* listCount = nullptr;
    int32_t capacity = 0;
    // All three parts are needed; an incomplete arming is dropped and the search runs in its
    // normal mode.
    if (blowUpSenseArmed && blowUpSenseArmedCount && blowUpSenseArmedCapacity >= 1) {
        list = blowUpSenseArmed;
        listCount = blowUpSenseArmedCount;
        capacity = blowUpSenseArmedCapacity;
        *listCount = 0;
    }
    // Disarmed before the early return below, so that a search without a character or manager
    // can't leave the caller's pointers for a later one.
    blowUpSenseArmed = nullptr;
    blowUpSenseArmedCount = nullptr;
    blowUpSenseArmedCapacity = 0;
    BlowUps_ActionNeedsTurn = 0;
    BlowUpManager* m = BlowUps_CurrentManager();
    if (!c || !m)
        return nullptr;
    const float rangeSq = range * range;
    float best = rangeSq;
    BlowUp* chosen = nullptr;
    float bottom = 0.0f, top = 0.0f;
    BlowUpSenseBox(c, &bottom, &top);
    auto* node = m->activeList.Head();
    for (;;) {
        BlowUp* b = nullptr;
        // With `only` set the list is not walked: this one object goes through the same tests, and
        // the loop ends after it.
        if (only) {
            b = only;
        } else {
            if (!node)
                break;
            b = BlowUp_OfManaged(node->value);
            node = BlowUp_NextTarget(node);
            if (!b)
                continue;
        }
        const uint64_t f = b->Flags();
        bool pass = BlowUpSenseSees(c, b) && !b->IsBlownUp() && (b->flags & kGizmoVisible) &&
                    (b->flags & kGizmoActive) && b->data;
        // With an exact mask, the bits under anyMask must equal it. For anyMask 0x840 and
        // exactMask 0x800, flags 0x800 pass and 0x840 fail; with exactMask 0, either of the two
        // bits is enough.
        if (pass && anyMask)
            pass = exactMask ? (f & anyMask) == exactMask : (f & anyMask) != 0;
        if (pass && (f & excludeMask))
            pass = false;
        if (pass && (searchType == 3 || searchType == 4) && !(f & kBlowUpPunch))
            pass = false;
        // Objects that begin above the character's top are out of reach for all search types;
        // those ending below its bottom are refused for type 5 alone.
        if (pass && b->boundsMin.y > top)
            pass = false;
        if (pass && searchType == 5 && b->boundsMax.y < bottom)
            pass = false;
        // While a boss holds the targeting switch, low objects are left out.
        if (pass && Gizmos_TargetingLeavesOut(c, b->midpoint.y))
            pass = false;
        float d = 0.0f;
        bool inWindow = false;
        if (pass) {
            const float dx = b->midpoint.x - c->pos.x, dy = b->midpoint.y - c->pos.y,
                        dz = b->midpoint.z - c->pos.z;
            // Type 5 ignores height here, having already checked the vertical overlap through the
            // bounds.
            d = searchType == 5 ? dx * dx + dz * dz : dx * dx + dy * dy + dz * dz;
            // Adding both radii makes the reaches count from surface to surface rather than
            // between centres.
            const float t = b->data->radius + c->radius;
            if (innerReach > 0.0f) {
                const float in = innerReach + t, out = outerReach + t;
                // Both limits apply when outerReach is above 0, so the smaller one decides. With t
                // 1, innerReach 2 and outerReach 1.5, d must be below 9 and below 6.25.
                inWindow = d < in * in && !(outerReach > 0.0f && !(d < out * out));
            } else {
                inWindow = !(d > rangeSq);
            }
            // With an armed list, all objects in the window are collected regardless of facing,
            // and those past the capacity are dropped. Nothing is chosen, so the function returns
            // null and the results are in the list.
            if (list && inWindow) {
                if (*listCount < capacity)
                    list[(*listCount)++] = b;
            } else if (!list && d < best) {
                // Type 2 takes the nearest object within range and skips both the window and the
                // facing test.
                if (searchType == 2) {
                    best = d;
                    chosen = b;
                } else if (inWindow) {
                    // The offset along the character's facing (heading h
                    // faces (sin h, cos h)): above 0 it lies in front.
                    const float z = dx * QoSinAng(c->heading) + dz * QoCosAng(c->heading);
                    if (z > 0.0f) {
                        best = d;
                        chosen = b;
                    } else if (searchType == 4 &&
                               BlowUps_HasStandardAnim(c, kBlowUpSenseTurnAnim)) {
                        // An object beside or behind the character is accepted for type 4 alone,
                        // and only if the character has the turn animation.
                        best = d;
                        chosen = b;
                        BlowUps_ActionNeedsTurn = 1;
                    }
                }
            }
        }
        if (only)
            break;
    }
    // Stays at the squared range when nothing was chosen, so the value means a distance only
    // together with a non-null result.
    BlowUps_ActionDistSq = best;
    return chosen;
}

void BlowUpResetForTests() {
    // Only the pointer is dropped, since the memory belongs to the arena. Until GizBlowup_InitLOS
    // runs again, players see all objects.
    BlowUps_SightBuffer = nullptr;
    BlowUps_ActionNeedsTurn = 0;
    BlowUps_ActionDistSq = 0.0f;
    BlowUps_BoltHitHook = nullptr;
    BlowUps_BoltHit = BlowUpSenseBoltHitDefault;
    blowUpSenseArmed = nullptr;
    blowUpSenseArmedCount = nullptr;
    blowUpSenseArmedCapacity = 0;
    // These level-wide values and the state reader are reset here too, although the searches in
    // this file don't use them; -1 means no sparkle type.
    BlowUps_DefaultDecal = {};
    BlowUps_SparkleTypes[0] = BlowUps_SparkleTypes[1] = -1;
    BlowUps_SparkleCameraMode = 0;
    BlowUp_GizmoStateReader = nullptr;
    TargetingSwitchResetForTests();
}
