/*
 * Ties a character to the holder of the whip with a simulated rope, and draws the whip as a
 * ribbon. Tether_Create builds a cloth rope with a sphere body at its far end and files both in a
 * slot keyed by the tied character, while Tether_Link sets the flags and partner pointers on the
 * two characters. Tether_Update, called on the tied end, drags that character after the rope and
 * may mark the slot snapped; Tether_CheckRelease reads that mark and ends the tether. Drawing
 * starts from the holding end and reads the rope's particles through the same slot.
 */
#include "game/characters/WhipTether.h"

#include "game/characters/WhipStrike.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLighting.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/gizmokinds/RopeStyleSeams.h"
#include "game/gizmos/GizItemSeams.h"
#include "game/gizmos/WareGizmo.h"
#include "game/levels/LevelPhysics.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemtx.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"

#include "physics/collision/geom.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/cloth.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <algorithm>

// A slot belongs to the tied character, not the whipper, and a null owner marks it free. It owns
// its rope and end body, which Tether_FreeSlot deletes.
constinit TetherSlot Tether_Slots[kTetherSlots] = {};

namespace {

// The rope and its end body collide in this group.
constexpr uint8_t kTetherRopeGroup = 13;
// The point masses add up to 1 before Tether_Create doubles the last one.
constexpr float kTetherPointMass = 1.0f / float(kTetherRopePoints);
// Ribbon drawing.
constexpr int32_t kTetherRibbonAlpha = 128;
// A tied rope is textured over this fixed length, while Whip_DrawLash passes its measured length
// instead.
constexpr float kTetherRopeTextureLength = 2.0f;
constexpr int32_t kWhipSnakeExtra = 55;
constexpr int32_t kWhipSnakeStyleFrom = 5;
constexpr int32_t kWhipSnakeStyleTo = 6;
// Each piece adds one point after the start points, so Whip_DrawLash sizes its array from this.
constexpr int32_t kWhipLashPieces = 5;
// The height of a grabbed heavy item's hop toward the hands.
constexpr float kWhipFlyHop = 0.25f;

// Tether_Create places the end body here and TetherRope_Step measures the gap from here, so both
// must keep using the same point.
QoVec tetherTiedEnd(const GameObject* tied) {
    return {tied->pos.x, tied->pos.y + kTetherEndLift, tied->pos.z};
}

QoVec tetherVec(const PholmVec& v) { return {v.x, v.y, v.z}; }

// One ramp step toward the cap; a value within half a step of it lands on
// it, so that the cap is reached on its step whatever the rounding.
float tetherRamp(float value, float cap) {
    // Landing exactly on the cap matters because TetherRope_Step compares with "less than cap" to
    // decide whether the ramp is over.
    const float next = value + kTetherRamp;
    return next > cap - 0.5f * kTetherRamp ? cap : next;
}

PholmWorld* tetherWorld() { return WorldInfo_PhysicsWorld(WorldInfo_Current); }

// A sphere cast from a to b that passes through character bodies: whether
// anything else lies between.
bool tetherBlocked(PholmWorld* world, const QoVec& a, const QoVec& b) {
    PholmRayQuery query;
    query.Init(PholmPoint(a.x, a.y, a.z), PholmVec{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f});
    // The rope passes through character bodies (the two ends' included).
    query.groupMask &= ~(1u << kWhipCharacterGroup);
    query.radius = kTetherSightRadius;
    PholmRayHit hit;
    hit.distance = 1.0f;
    hit.body = nullptr;
    hit.shape = nullptr;
    return world->SweepCast(query, &hit);
}

// Keeps the character's body out of the rope's way.
void tetherIgnoreBody(PholmWorld* world, const GameObject* ch, const Entity* rope,
                      const Entity* end) {
    // A character without a physics body has nothing to collide with the rope, so there is no pair
    // to ignore.
    if (!ch || !ch->body)
        return;
    world->IgnorePair(ch->body, rope);
    world->IgnorePair(ch->body, end);
}

// The tied end of a whip holder: the partner character's centre. Only a
// character partner is drawn: no tether ties an object end.
bool tetherDrawnEnd(const GameObject* holder, QoVec* out) {
    // The partner pointer counts as a character only while the character flag is set with it.
    const GameObject* partner = holder->tetherPartner;
    if (!partner || !(holder->tetherFlags & kTetherFlagCharacter))
        return false;
    *out = partner->centre;
    return true;
}

}  // namespace

int32_t Tether_FindSlot(const GameObject* ch) {
    // Free slots have a null owner, so without this test a null character would match the first
    // free slot.
    if (!ch)
        return -1;
    for (int32_t i = 0; i < kTetherSlots; ++i)
        if (Tether_Slots[i].owner == ch)
            return i;
    return -1;
}

int32_t Tether_IsSnapped(const GameObject* ch) {
    const int32_t slot = Tether_FindSlot(ch);
    // A character without a slot counts as not snapped, so a missing rope alone does not break a
    // tether in Tether_CheckRelease.
    return slot < 0 ? 0 : Tether_Slots[slot].snapped;
}

// Returns false with nothing kept when there is no free slot, no physics world, a blocked line or
// a failed build. The slot is written last, so each of these exits leaves it free. The characters'
// flags are left to Tether_Link.
bool Tether_Create(GameObject* whipper, GameObject* tied) {
    if (!whipper || !tied)
        return false;
    TetherSlot* slot = nullptr;
    for (TetherSlot& s : Tether_Slots) {
        if (!s.owner) {
            slot = &s;
            break;
        }
    }
    PholmWorld* world = tetherWorld();
    if (!slot || !world)
        return false;
    QoVec start;
    Whip_HandPoint(whipper, &start);
    const QoVec end = tetherTiedEnd(tied);
    QoVec d;
    QoVecSub(&d, &end, &start);
    const float length = QoVecMag(&d);
    // Big characters and those with the touch-through flag are tied even when something stands
    // between them and the hand.
    if (!Whip_ReachesThrough(tied) && tetherBlocked(world, start, end))
        return false;
    PholmVec points[kTetherRopePoints];
    const float step = length / float(kTetherRopePoints);
    for (int32_t k = 0; k < kTetherRopePoints; ++k) {
        // The fraction is k divided by the point count, so the last point stops one step short of
        // the tied end: with length 4 and a step of 0.5 it lies at 3.5. Zero length puts all
        // points at the hand and avoids dividing by zero.
        const float t = length > 0.0f ? step * float(k) / length : 0.0f;
        points[k] = PholmPoint(start.x + d.x * t, start.y + d.y * t, start.z + d.z * t);
    }
    Cloth* rope = new Cloth;
    if (!rope)
        return false;
    rope->BuildFromPoints(kTetherRopePoints, points);
    rope->stiffness = 0.0f;  // the rope's tension, ramped by the steps
    for (PholmClothParticle* p = rope->particles; p; p = p->next) {
        p->mass = kTetherPointMass;
        p->inverseMass = 1.0f / kTetherPointMass;
    }
    // Replaces the group bits of the layer byte and keeps its other bits.
    rope->SetLayer(uint8_t((rope->GetLayer() & ~kPholmLayerGroupMask) | kTetherRopeGroup));
    RigidBody* body = PholmMakeSphereBody(1.0f, kTetherEndRadius);
    PholmClothParticle* last = rope->LastParticle();
    if (!body || !last) {
        // Nothing has been added to the world yet, so plain deletes are enough; deleting a null
        // body is harmless.
        delete body;
        delete rope;
        return false;
    }
    // The point held by the end body weighs twice as much.
    last->mass = 2.0f * kTetherPointMass;
    // The inverse is stored separately and has to be changed together with the mass.
    last->inverseMass = 1.0f / last->mass;
    body->SetLayer(uint8_t((body->GetLayer() & ~kPholmLayerGroupMask) | kTetherRopeGroup));
    body->SetPosition(PholmPoint(end.x, end.y, end.z));
    body->SyncDynamics();
    tetherIgnoreBody(world, whipper, rope, body);
    tetherIgnoreBody(world, tied, rope, body);
    rope->AttachParticle(last->id, body);
    world->AddEntity(rope);
    world->AddEntity(body);
    slot->snapped = 0;
    slot->stiffness = 0.0f;
    slot->rope = rope;
    slot->endBody = body;
    // Setting the owner is what takes the slot and lets Tether_FindSlot find it.
    slot->owner = tied;
    return true;
}

// The whipper gets the holds-end flag on top of its present flags. The tied character's tether
// flags are cleared first, so a holds-end flag left from an earlier tether cannot make it look
// like the holder.
void Tether_Link(GameObject* whipper, GameObject* tied) {
    if (!whipper || !tied)
        return;
    whipper->tetherFlags |= kTetherFlagTethered | kTetherFlagHoldsEnd | kTetherFlagCharacter;
    whipper->tetherPartner = tied;
    tied->tetherFlags = (tied->tetherFlags & ~uint32_t(kTetherFlagsAll)) | kTetherFlagTethered |
                        kTetherFlagCharacter;
    tied->tetherPartner = whipper;
}

// Acts on the tied end alone, so calling it for both characters steps the rope once per frame.
// Returns 1 for a tied character even if the step found no rope.
int32_t Tether_Update(GameObject* ch) {
    if (!ch || !(ch->tetherFlags & kTetherFlagCharacter) || (ch->tetherFlags & kTetherFlagHoldsEnd))
        return 0;
    TetherRope_Step(ch->tetherPartner, ch, GameFrameTime);
    return 1;
}

void TetherRope_Step(GameObject* whipper, GameObject* tied, float dt) {
    const int32_t index = Tether_FindSlot(tied);
    // The time step is divided by below, so zero, negative and NaN values stop here.
    if (index < 0 || !whipper || !(dt > 0.0f))
        return;
    TetherSlot& slot = Tether_Slots[index];
    Cloth* rope = slot.rope;
    PholmClothParticle* first = rope ? rope->FindParticle(0) : nullptr;
    PholmClothParticle* last = rope ? rope->LastParticle() : nullptr;
    if (!first || !last)
        return;
    rope->stiffness = tetherRamp(rope->stiffness, kTetherTensionCap);
    QoVec hand;
    Whip_HandPoint(whipper, &hand);
    slot.stiffness = tetherRamp(slot.stiffness, kTetherStiffnessCap);
    // Dividing by the time step turns a share of the distance into a velocity. With stiffness 0.5,
    // a step of 0.02 and an offset of 0.2, pull is 25 and the velocity 5, which covers 0.1 in that
    // step: half the offset.
    const float pull = slot.stiffness / dt;
    first->acceleration = PholmVec{0.0f, 0.0f, 0.0f, 0.0f};
    // The first particle is driven to the hand by velocity rather than placed there, so it follows
    // more tightly as the stiffness ramps up.
    first->velocity =
        PholmVec{(hand.x - first->position.x) * pull, (hand.y - first->position.y) * pull,
                 (hand.z - first->position.z) * pull, 0.0f};
    const QoVec target = tetherTiedEnd(tied);
    const QoVec lastPoint = tetherVec(last->position);
    QoVec gap;
    QoVecSub(&gap, &lastPoint, &target);
    // The gap points from the tied character to the rope's last particle, so this pulls the
    // character along. The horizontal part is repeated in moveVelocity as x and z.
    tied->vel = {gap.x * pull, gap.y * pull, gap.z * pull};
    tied->moveVelocity[0] = gap.x * pull;
    tied->moveVelocity[1] = gap.z * pull;
    if (RigidBody* body = slot.endBody) {
        if (PholmDynamics* dyn = body->dynamics) {
            // Resetting to the identity quaternion each step keeps the end body from turning.
            dyn->orientation = PholmVec{0.0f, 0.0f, 0.0f, 1.0f};
            PholmVec& v = dyn->linearVelocity;
            v.x -= dt * v.x * kTetherEndDamping;
            v.z -= dt * v.z * kTetherEndDamping;
            // Only upward speed is damped, so the end body's fall is not slowed here.
            if (v.y > 0.0f)
                v.y -= dt * v.y * kTetherEndDamping;
        }
    }
    // The break tests wait until both ramps are at their caps, since a rope still tightening may
    // lag far behind its ends without being broken.
    if (rope->stiffness < kTetherTensionCap || slot.stiffness < kTetherStiffnessCap)
        return;
    float stretched = rope->TotalSpringLength();
    if (slot.endBody) {
        const QoMtx& m = slot.endBody->GetMatrix();
        const QoVec endPoint = {m.m[3][0], m.m[3][1], m.m[3][2]};
        QoVec reach;
        QoVecSub(&reach, &endPoint, &lastPoint);
        // The link between the last particle and the end body is not one of the rope's springs, so
        // its length is added by hand.
        stretched += QoVecMag(&reach);
    }
    if (stretched > kTetherStretchLimit)
        slot.snapped = 1;
    if (QoVecMagSqr(&gap) > kTetherGapLimitSq) {
        // A large gap would give a large pull velocity, so the one set above is cancelled before
        // the tether breaks.
        tied->vel = {0.0f, 0.0f, 0.0f};
        tied->moveVelocity[0] = tied->moveVelocity[1] = 0.0f;
        slot.snapped = 1;
    }
}

bool Whip_ReachesThrough(const GameObject* ch) {
    return (ch->statusFlags & kWhipBigCharacter) || (ch->touchFlags & kWhipTouchThrough);
}

// A null character counts as ended, which Tether_CheckRelease relies on for a missing partner.
int32_t Tether_MustEnd(const GameObject* ch) {
    return !ch || !(ch->charFlags & kCharFlagInUse) || !(ch->charFlags & kCharFlagActive) ||
           ch->deadKind != 0;
}

// Accepts either end. The tied character is worked out before the flags are cleared, because the
// slot is found through it and the flags tell which end it is. A missing slot gives -1, which
// Tether_FreeSlot ignores.
void Tether_Release(GameObject* ch) {
    if (!ch)
        return;
    GameObject* partner = (ch->tetherFlags & kTetherFlagCharacter) ? ch->tetherPartner : nullptr;
    GameObject* tied = (ch->tetherFlags & kTetherFlagHoldsEnd) ? partner : ch;
    Tether_FreeSlot(Tether_FindSlot(tied));
    for (GameObject* end : {ch, partner}) {
        if (!end)
            continue;
        end->tetherFlags &= ~uint32_t(kTetherFlagsAll);
        end->tetherPartner = nullptr;
    }
}

void Tether_CheckRelease(GameObject* ch) {
    if (!ch || !(ch->tetherFlags & kTetherFlagCharacter))
        return;
    GameObject* partner = ch->tetherPartner;
    GameObject* tied = (ch->tetherFlags & kTetherFlagHoldsEnd) ? partner : ch;
    bool broken = Tether_IsSnapped(tied) != 0 || Tether_MustEnd(ch) || Tether_MustEnd(partner);
    // A null partner has already set broken through Tether_MustEnd, so both pointers are valid
    // here.
    if (!broken)
        broken = QoVecDistSqrOnly(&ch->centre, &partner->centre) > kTetherSeparationSq;
    // An unbroken tether is kept only while the tied character is in the deactivated context; once
    // it leaves that context, the tether is released. If that context has no id (-1), the tether
    // is released too.
    if (CharContextId_Deactivated != -1 && !broken && tied &&
        tied->ctx.contextId == CharContextId_Deactivated)
        return;
    Tether_Release(ch);
}

void Tether_FreeSlot(int32_t index) {
    if (index < 0 || index >= kTetherSlots)
        return;
    TetherSlot& slot = Tether_Slots[index];
    if (slot.endBody) {
        // Each entity leaves its world before it is deleted, so the world keeps no pointer to
        // freed memory.
        if (PholmWorld* world = slot.endBody->world)
            world->RemoveEntity(slot.endBody);
        delete slot.endBody;
    }
    if (slot.rope) {
        if (PholmWorld* world = slot.rope->world)
            world->RemoveEntity(slot.rope);
        delete slot.rope;
    }
    // Clears the owner as well, which makes the slot free for Tether_Create.
    slot = TetherSlot{};
}

// ---- Drawing -------------------------------------------------------------------------

bool Whip_HandPoint(GameObject* ch, QoVec* out) {
    *out = {};
    if (!ch)
        return false;
    const CharTypeData* data = CharType_Data(ch->type);
    // The value 255 means that the type has no such locator, and is passed on as -1.
    const int32_t locator = data && data->handLocators[0] != 255 ? data->handLocators[0] : -1;
    // Starting from the character's own matrix gives a usable point if the locator call leaves the
    // pointer alone.
    const QoMtx* m = &ch->world;
    Char_GetLocatorMatrix(ch, locator, &m);
    *out = {m->m[3][0], m->m[3][1], m->m[3][2]};
    return true;
}

uint32_t Whip_LightColour(const GameObject* ch, const QoVec* at) {
    const CharLighting& light = ch->light;
    const QoVec& keyColour = light.colours[0];
    const QoVec& keyDir = light.directions[0];
    // This sum of ambient and key light is the result when no point is given or no probe set is
    // found.
    float rgb[3] = {light.ambient.x + keyColour.x, light.ambient.y + keyColour.y,
                    light.ambient.z + keyColour.z};
    RTL_LIGHTSET set;
    if (at && Lighting_GetProbeSet(at, &set)) {
        // The character's key light folded by the probes' three lights, each
        // channel weighted by that light's colour, averaged with the
        // probes' ambient.
        const float key[3] = {keyColour.x, keyColour.y, keyColour.z};
        for (int32_t c = 0; c < 3; ++c) {
            float weight = 0.0f;
            for (int32_t i = 0; i < 3; ++i) {
                const float* dir = set.dirDirection[i];
                const float facing = keyDir.x * dir[0] + keyDir.y * dir[1] + keyDir.z * dir[2];
                weight += std::max(facing, 0.0f) * set.dirColour[i][c];
            }
            rgb[c] = (key[c] * weight + set.ambientColour[c]) * 0.5f;
        }
    }
    uint32_t colour = 0xFF000000u;
    for (int32_t c = 0; c < 3; ++c) {
        // The extra half maps 1.0 to 127 and 2.0 or more to 255. For example 1.0, 0.5 and 3.0
        // become 7F, 3F and FF, packed as 0xFF7F3FFF.
        const float v = std::min(std::max(rgb[c], 0.0f) * 255.0f * 0.5f, 255.0f);
        colour |= uint32_t(v) << (16 - 8 * c);
    }
    return colour;
}

int32_t Whip_RibbonStyle(const GameObject* ch) {
    const CharTypeData* data = ch ? CharType_Data(ch->type) : nullptr;
    const int32_t style = data ? data->whipTexture : kWhipSnakeStyleFrom;
    // Only style 5 is swapped for 6 by the extra; other styles stay. A null character or one
    // without type data starts at 5, so it follows the extra too.
    return style == kWhipSnakeStyleFrom && Extras_IsOn(kWhipSnakeExtra) ? kWhipSnakeStyleTo : style;
}

void Whip_DrawRibbon(const QoVec* points, int32_t n, uint32_t colour, int32_t style,
                     float textureLength) {
    if (n < 2)
        return;
    n = std::min(n, kRibbonMaxPoints + 1);
    // The first point starts the ribbon; the records carry the rest.
    RibbonPointRecord records[kRibbonMaxPoints] = {};
    for (int32_t i = 1; i < n; ++i) {
        RibbonPointRecord& r = records[i - 1];
        r.x = points[i].x, r.y = points[i].y, r.z = points[i].z;
        // The bytes go in lowest first, so the third channel of the packed colour comes first. The
        // top byte is dropped, as the alpha is passed to the drawer separately.
        r.colour[0] = uint8_t(colour);
        r.colour[1] = uint8_t(colour >> 8);
        r.colour[2] = uint8_t(colour >> 16);
    }
    int32_t count = n - 1;
    if (count == 1) {
        // Two points: the drawer takes at least two records after the
        // start, so the end is given twice.
        records[1] = records[0];
        count = 2;
    }
    RibbonStyleRow row = {};
    RibbonStyle_Get(style, &row);
    RibbonSettings settings = {row.material, textureLength, row.startWidth, row.endWidth, row.skew};
    DrawRibbonFromSettings(&points[0], records, count, &settings, row.maxLength, 0.0f,
                           kTetherRibbonAlpha);
}

void Whip_DrawLash(GameObject* ch, const QoVec* target) {
    if (!ch || !target)
        return;
    const uint32_t colour = Whip_LightColour(ch, target);
    const CharTypeData* data = CharType_Data(ch->type);
    QoVec starts[2];
    int32_t count = 1;
    Whip_HandPoint(ch, &starts[0]);
    const QoMtx* second = nullptr;
    // With a second hand locator the ribbon runs from the first hand to the second and on to the
    // target, and the lash pieces are measured from the second.
    if (data && data->handLocators[1] != 255 &&
        Char_GetLocatorMatrix(ch, data->handLocators[1], &second)) {
        starts[1] = {second->m[3][0], second->m[3][1], second->m[3][2]};
        count = 2;
    }
    QoVec points[2 + kWhipLashPieces];
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        points[n++] = starts[i];
    const QoVec& from = starts[count - 1];
    QoVec d;
    QoVecSub(&d, target, &from);
    for (int32_t k = 1; k <= kWhipLashPieces; ++k) {
        const float t = float(k) / float(kWhipLashPieces);
        points[n++] = {from.x + d.x * t, from.y + d.y * t, from.z + d.z * t};
    }
    // The added 0.1 keeps the texture length above zero when the target is at the hand.
    Whip_DrawRibbon(points, n, colour, Whip_RibbonStyle(ch), QoVecMag(&d) + 0.1f);
}

void Tether_Draw(GameObject* ch) {
    if (!ch || !(ch->tetherFlags & kTetherFlagHoldsEnd))
        return;
    QoVec tiedPoint;
    if (!tetherDrawnEnd(ch, &tiedPoint))
        return;
    QoVec hand;
    Whip_HandPoint(ch, &hand);
    Whip_DrawRope(ch, &hand, &tiedPoint, Whip_RibbonStyle(ch), Whip_LightColour(ch, &tiedPoint));
}

void Whip_DrawRope(GameObject* ch, const QoVec* handPoint, const QoVec* tiedPoint, int32_t style,
                   uint32_t light) {
    if (!ch || !handPoint || !tiedPoint)
        return;
    // The slot is keyed by the tied character, so a holder has to be swapped for its partner
    // before the lookup.
    const GameObject* tied = (ch->tetherFlags & kTetherFlagHoldsEnd) ? ch->tetherPartner : ch;
    const int32_t index = Tether_FindSlot(tied);
    const Cloth* rope = index >= 0 ? Tether_Slots[index].rope : nullptr;
    if (!rope)
        return;
    QoVec points[kRibbonMaxPoints + 1];
    int32_t n = 0;
    for (int32_t id = 0; id < kRibbonMaxPoints; ++id) {
        const PholmClothParticle* p = rope->FindParticle(id);
        if (!p)
            break;
        points[n++] = tetherVec(p->position);
    }
    // Drops the last two particles so that the ribbon runs smoothly into the tied point. With 8
    // particles, 6 remain, the first becomes the hand point and the tied point is added: 7 points.
    if (n >= 5)
        n -= 2;
    // Keeps index 0 for the hand, so the tied point goes to index 1 even for a rope without
    // particles.
    if (n == 0)
        n = 1;
    points[0] = *handPoint;
    points[n++] = *tiedPoint;
    Whip_DrawRibbon(points, n, light, style, kTetherRopeTextureLength);
}

void Whip_FlyGrabbedItem(GameObject* ch) {
    if (!ch || !leap::In(ch, CharContextId_Whip) || ch->actionKind != kWhipModeSuperCarryGrab ||
        !(ch->ctx.ctxBits & kWhipBitImpactDone))
        return;
    // The cast relies on the mode checked above, since ctxObject holds other kinds of object in
    // other modes.
    GizItem* item = static_cast<GizItem*>(ch->ctx.ctxObject);
    if (!item || !item->object)
        return;
    const float span = ch->ctx.ctxDuration - ch->actionPhase;
    // Runs from 0 at actionPhase to 1 at the anim's end: with phase 0.4, duration 1.0 and timer
    // 0.7 it is 0.5. If no time is left after the phase, the item goes straight to the hands.
    float t = span > 0.0f ? (ch->ctx.ctxTimer - ch->actionPhase) / span : 1.0f;
    t = std::min(std::max(t, 0.0f), 1.0f);
    QoVec hold;
    SuperCarry_GetHoldPoint(ch, &hold, 0.0f);
    QoMtx end;
    QoMtxSetRotY(&end, ch->heading + SuperCarry_Block(ch)->carrySide);
    const QoMtx& start = item->matrix;
    QoMtx m;
    MtxSlerpRot(&m, &start, &end, t);
    m.m[3][0] = start.m[3][0] + (hold.x - start.m[3][0]) * t;
    m.m[3][1] = start.m[3][1] + (hold.y - start.m[3][1]) * t +
                kWhipFlyHop * QoSinAng(int32_t(t * 32768.0f));
    m.m[3][2] = start.m[3][2] + (hold.z - start.m[3][2]) * t;
    m.m[3][3] = 1.0f;
    GizItem_Place(item, m);
}

// Frees ropes and bodies but leaves the characters' tether flags and partners as they are, unlike
// Tether_Release.
void Tether_FreeAll() {
    for (int32_t i = 0; i < kTetherSlots; ++i)
        Tether_FreeSlot(i);
}
