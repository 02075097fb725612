/*
 * Chooses the magic object a character can use and keeps the ring marker on whatever target the
 * character holds. FindMagicTarget filters the level's magic objects, refreshes one entry of the
 * visibility buffer and leaves the nearest candidate on the character. PickMagicCandidate turns
 * that candidate into the interaction target, and InteractMarker_Update then derives aimPoint and
 * aimRadius from the target's kind. InteractMarker_Draw works only from the point and radius
 * passed to it. The buffer's bits and stamps must survive from frame to frame, because most
 * candidates are judged by an earlier frame's ray.
 */
#include "game/gizmokinds/magic/MagicTarget.h"

#include "davade/pc/qoframetime.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharAsk.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMotion.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizmoLocomote.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/PropGroups.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemarkers.h"
#include "game/progress/Darts.h"

#include <cmath>
#include <cstring>

// constinit guarantees constant initialisation, so the record is valid before any dynamic
// initialiser runs.
constinit InteractMarkerRecord InteractMarker_Last = {};

namespace {

constexpr uint32_t kMagicTargetTypeNeeded = 0x4;  // kind flags: may use type-bound objects
constexpr uint16_t kMagicTargetNodeHidden = 0x1;  // GameAnimObj::flags
constexpr int32_t kMagicTargetVisWords = kMagicTargetSlots / 32;

// A null node means the object is offered as a whole. Slot -1 means it has no entry in the check
// buffer.
struct MagicCandidate {
    GizmoMagic* object;
    GameAnimObj* node;
    float distSqr;
    int32_t slot;
};

// The check buffer of a player character (players 1 and 2), null others.
uint8_t* MagicTarget_buffer(const GameObject* c) {
    if (!leap::IsPlayer(c))
        return nullptr;
    return GizmoMagic_TargetBuffer(c->playerIndex);
}

uint32_t* MagicTarget_bits(uint8_t* b) { return reinterpret_cast<uint32_t*>(b); }
// The stamps follow the visibility words directly: 384 slots take 12 words, so they start at byte
// 48 and the buffer must hold at least 48 + 384 * 4 = 1584 bytes, aligned for uint32_t.
uint32_t* MagicTarget_stamps(uint8_t* b) {
    return reinterpret_cast<uint32_t*>(b + kMagicTargetVisWords * sizeof(uint32_t));
}

// A candidate without a slot cannot be tracked and counts as visible. Otherwise slot 70, for
// example, is bit 6 of word 2.
bool MagicTarget_visible(uint8_t* b, int32_t slot) {
    if (slot < 0)
        return true;
    return (MagicTarget_bits(b)[slot / 32] >> (slot % 32)) & 1u;
}

void MagicTarget_setVisible(uint8_t* b, int32_t slot, bool on) {
    uint32_t& w = MagicTarget_bits(b)[slot / 32];
    const uint32_t bit = 1u << (slot % 32);
    w = on ? (w | bit) : (w & ~bit);
}

float MagicTarget_distSqr(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The sign of the horizontal dot product with the facing direction decides, so a point exactly to
// the side still passes and height plays no part.
bool MagicTarget_inFront(const GameObject* c, float fx, float fz, const QoVec& at) {
    return (at.x - c->pos.x) * fx + (at.z - c->pos.z) * fz >= 0.0f;
}

// A stacked object below the top of its placed members.
bool MagicTarget_blockedByStack(const GizmoMagic* g) {
    const MagicStack* s = g->stack;
    if (!s || s->placedCount == 0)
        return false;
    // The last placed member is the top: with placedCount 3 it is index 2. The modulo keeps a
    // larger count inside the array.
    const GizmoMagic* top = s->members[(s->placedCount - 1) % kGizmoMagicStackMembers];
    // This has to come before the busy test, so that the top member stays usable while its stack
    // is busy.
    if (top == g)
        return false;
    if (s->flags & kMagicStackBusy)
        return true;
    if (g->animSet && g->animSet->progressState == kGameAnimAtEnd)
        return true;
    if (top && top->animSet && (top->animSet->flags & 0x7))
        return true;
    return top && top->user;
}

bool MagicTarget_skip(const GizmoMagic* g, const GameObject* c, bool override) {
    if (!g || g->user || g->reservedBy)
        return true;
    // The override lifts only the type requirement; the tests for a user, a reservation, a stack
    // and completion still apply.
    if ((g->fileFlags & kMagicFileNeedsType) && !leap::Kind(c, kMagicTargetTypeNeeded) && !override)
        return true;
    // For a stacked object the stack test replaces the completion test, it is not added to it.
    if (g->stack ? MagicTarget_blockedByStack(g) : GizmoMagic_IsComplete(g))
        return true;
    return GizmoMagic_IsCharacterOnIt(g, c) != 0;
}

const GizmoMagicObjectData* MagicTarget_data(const GameAnimObj* n) {
    return n ? static_cast<const GizmoMagicObjectData*>(n->extra) : nullptr;
}

bool MagicTarget_hitIsBodyOf(const GameAnimObj* n, int32_t hitId) {
    const GizmoMagicObjectData* d = MagicTarget_data(n);
    // A negative bodyId means no body, so it must not be compared with the hit id.
    return d && d->bodyId >= 0 && d->bodyId == hitId;
}

// The ray of the chosen slot: visible when it hits nothing or the body of
// the candidate's level object (any of them for a whole object with bodies).
bool MagicTarget_rayClear(const GameObject* c, const MagicCandidate& k) {
    const QoVec to = k.node && k.node->special ? k.node->special->GetPosition() : k.object->centre;
    // The cast takes a displacement from the character, not an end point.
    QoVec disp = {to.x - c->pos.x, to.y - c->pos.y, to.z - c->pos.z};
    if (WorldRayCast_Simple(&c->pos, &disp, 0.0f, nullptr) == kWorldRayMiss)
        return true;
    const int32_t hit = CharMotion_BodyId(WorldRayCast_GetHitObject());
    // Something was hit but it has no body id, so it cannot be the candidate's own body and the
    // view counts as blocked.
    if (hit < 0)
        return false;
    if (k.node)
        return MagicTarget_hitIsBodyOf(k.node, hit);
    if (!(k.object->runFlags & kMagicRunHasBodies))
        return false;
    for (const GameAnimObj* n = k.object->animSet ? k.object->animSet->head : nullptr; n;
         n = n->next)
        if (MagicTarget_hitIsBodyOf(n, hit))
            return true;
    return false;
}

void MagicTarget_clearMarker(GameObject* c) { InteractTarget_Clear(c); }

}  // namespace

namespace {

// Calls fn with every candidate of the character, in list order.
template <class Fn>
void MagicTarget_each(GizmoMagicManager* manager, const GameObject* c, bool override, Fn&& fn) {
    // Heading 0 gives (0, 1), so the character then faces along +z.
    const float fx = QoSinAng(c->heading), fz = QoCosAng(c->heading);
    for (GizmoBase* b = manager->gizmos.Head(); b; b = b->Next()) {
        GizmoMagic* g = GizmoMagic_From(b);
        if (MagicTarget_skip(g, c, override))
            continue;
        const float d = MagicTarget_distSqr(g->centre, c->pos);
        // Range is measured to the object's centre even when its level objects are offered singly;
        // their own distances serve only for ranking. Squares are compared to avoid a root: a
        // useRange of 3 accepts up to 9.
        if (d > g->useRange * g->useRange)
            continue;
        if (g->fileFlags & kMagicFileSparkleEach) {
            int32_t slot = 0;
            // The slot advances in the loop header, so hidden nodes use up a number too and a node
            // keeps its slot when a neighbour is hidden or shown.
            for (GameAnimObj* n = g->animSet ? g->animSet->head : nullptr; n; n = n->next, ++slot) {
                if ((n->flags & kMagicTargetNodeHidden) || !n->special)
                    continue;
                const QoVec at = n->special->GetPosition();
                if (MagicTarget_inFront(c, fx, fz, at))
                    fn(MagicCandidate{g, n, MagicTarget_distSqr(at, c->pos),
                                      slot < kMagicTargetSlots ? slot : kMagicTargetSlots - 1});
            }
        } else if (MagicTarget_inFront(c, fx, fz, g->centre)) {
            const bool hasObjects = g->animSet && g->animSet->objectCount > 0;
            fn(MagicCandidate{g, nullptr, d, hasObjects ? 0 : -1});
        }
    }
}

}  // namespace

void FindMagicTarget(WorldInfo* world, GameObject* c) {
    GizmoMagicManager* manager = GizmoMagic_GetManager(world);
    if (!manager || !c)
        return;
    c->magicObjectCandidate = nullptr;
    c->magicNodeCandidate = nullptr;
    const bool override = leap::IsPlayer(c) && GameRule_StubFalse() != 0;
    uint8_t* buffer = MagicTarget_buffer(c);
    if (buffer) {
        // Only the slot checked longest ago is looked at again this frame.
        uint32_t* stamps = MagicTarget_stamps(buffer);
        MagicCandidate oldest = {};
        bool any = false;
        // The comparison is strict, so equal stamps go to the earlier candidate in list order:
        // with stamps 90, 88 and 88 in slots 0, 1 and 2, slot 1 is chosen.
        MagicTarget_each(manager, c, override, [&](const MagicCandidate& k) {
            if (k.slot >= 0 && (!any || stamps[k.slot] < stamps[oldest.slot])) {
                oldest = k;
                any = true;
            }
        });
        if (any) {
            // Stamping moves the slot to the back of the queue. With four steady candidates in
            // separate slots, each is looked at every fourth frame.
            stamps[oldest.slot] = QoFrameCount;
            if (oldest.object->fileFlags & kMagicFileLineOfSight) {
                MagicTarget_setVisible(buffer, oldest.slot, false);
                MagicTarget_setVisible(buffer, oldest.slot, MagicTarget_rayClear(c, oldest));
            } else {
                // Objects that need no line of sight are marked visible without a ray, as the
                // second pass reads the bit for them as well.
                MagicTarget_setVisible(buffer, oldest.slot, true);
            }
        }
    }
    MagicCandidate best = {};
    // The second pass ranks all candidates by their stored bits, not just the slot refreshed
    // above, so a result may rest on a ray several frames old. At equal distance the earlier one
    // stays.
    MagicTarget_each(manager, c, override, [&](const MagicCandidate& k) {
        if (buffer && !MagicTarget_visible(buffer, k.slot))
            return;
        if (!best.object || k.distSqr < best.distSqr)
            best = k;
    });
    c->magicObjectCandidate = best.object;
    c->magicNodeCandidate = best.node;
}

void PickMagicCandidate(GameObject* c) {
    if (!c)
        return;
    // The node must be tested first: FindMagicTarget sets the object alongside it, so the reverse
    // order would never offer a node. With no candidate at all the present target is left alone.
    if (c->magicNodeCandidate)
        Character_SetInteractTarget(c, c->magicNodeCandidate, kMagicTargetNode);
    else if (c->magicObjectCandidate)
        Character_SetInteractTarget(c, c->magicObjectCandidate, kMagicTargetObject);
    else if (c->deflectCandidate)
        Character_SetInteractTarget(c, c->deflectCandidate, kMagicTargetProjectile);
}

void InteractMarker_Update(GameObject* c, int16_t stamp, float factor) {
    // On this and every other early return the aim fields and the stamp keep their old values; the
    // stamp changes only when the marker was really placed.
    if (!c || !(c->torpedoLockTimer > 0.0f) || !c->interaction)
        return;
    float radius = 0.0f;
    QoVec point = {};
    switch (c->interactionKind) {
        case kMagicTargetObject: {
            GizmoMagic* g = static_cast<GizmoMagic*>(static_cast<GizmoBase*>(c->interaction));
            if (!(g->flags & kGizmoActive)) {
                MagicTarget_clearMarker(c);
                return;
            }
            point = g->centre;
            radius = g->radius * g->sparkleScale;
            // Set again on each update that places the marker on the object.
            g->runFlags |= kMagicRunTargeted;
            break;
        }
        case kMagicTargetNode: {
            auto* n = static_cast<GameAnimObj*>(c->interaction);
            if (!n->special) {
                MagicTarget_clearMarker(c);
                return;
            }
            const QoHSpecial* h = n->special->GetHandle();
            point = n->special->GetPosition();
            // Without a handle there is no reach to read, so the radius falls to 0 but the marker
            // still gets its position.
            radius = (h ? QoSpecialGetReach(h) : 0.0f) * factor;
            if (n->extra)
                static_cast<GizmoMagicObjectData*>(n->extra)->runWord |= 0x1;
            break;
        }
        case kMagicTargetCharacter:
        case kMagicTargetPushed: {
            const GameObject* t = InteractTarget_GetCharacter(c);
            if (!t)
                return;
            // The larger extent decides: a collision radius of 0.4 and a half height of 0.6 give
            // 1.05, before the common margin below.
            radius = 1.75f * std::fmax(t->collisionRadius, t->collisionHalfHeight);
            point = t->pos;
            // Lifts the point from the character's position by half its scaled height: scale 1
            // with offsets 1.2 and 0.2 raises it by 0.5.
            point.y += 0.5f * t->scale * (t->topOffset - t->bottomOffset);
            break;
        }
        case kMagicTargetPiece: {
            auto* piece = static_cast<GameAnimObj*>(c->interaction);
            GizmoLocomoteManager* m = GizLocomote_GetManager(WorldInfo_Current);
            // The manager has to recognise the piece before its special is read. A piece it does
            // not know is left as the target, only without a marker update.
            if (!m || !m->FindByPiece(piece) || !piece->special)
                return;
            const QoHSpecial* h = piece->special->GetHandle();
            point = piece->special->GetPosition();
            radius = (h ? QoSpecialGetReach(h) : 0.0f) * 2.0f;
            break;
        }
        case kMagicTargetProjectile: {
            const Bolt* bolt = static_cast<const Bolt*>(c->interaction);
            if (!bolt->live) {
                MagicTarget_clearMarker(c);
                return;
            }
            radius = bolt->length;
            point = bolt->position;
            break;
        }
        case kMagicTargetThrowable:
            // No throwable object record is read here: its marker goes.
            MagicTarget_clearMarker(c);
            return;
        default:
            return;  // not a kind the marker serves
    }
    c->aimPoint = point;
    // A margin common to all kinds that reach this point: a radius of 2 becomes 2.25.
    c->aimRadius = radius * 1.125f;
    c->aimMarkerStamp = stamp;
}

// The ring matrix: facing the camera along v (unit), turned about the view
// axis by turn (of a whole turn), scaled, at the point.
static QoMtx MagicTarget_ringMatrix(const QoVec& v, float turn, float scale, const QoVec& at) {
    // The cross product with the vertical shrinks to nothing as v nears it, so within about 8
    // degrees of vertical the x axis is used. This keeps the length divided by below well above
    // zero.
    const QoVec up = std::fabs(v.y) < 0.99f ? QoVec{0.0f, 1.0f, 0.0f} : QoVec{1.0f, 0.0f, 0.0f};
    QoVec x = {up.y * v.z - up.z * v.y, up.z * v.x - up.x * v.z, up.x * v.y - up.y * v.x};
    const float xl = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    x = {x.x / xl, x.y / xl, x.z / xl};
    // v and x are perpendicular unit vectors, so y has unit length without another normalisation.
    const QoVec y = {v.y * x.z - v.z * x.y, v.z * x.x - v.x * x.z, v.x * x.y - v.y * x.x};
    const float a = turn * 6.2831853f, cs = std::cos(a), sn = std::sin(a);
    const QoVec rx = {x.x * cs + y.x * sn, x.y * cs + y.y * sn, x.z * cs + y.z * sn};
    const QoVec ry = {y.x * cs - x.x * sn, y.y * cs - x.y * sn, y.z * cs - x.z * sn};
    return {{{rx.x * scale, rx.y * scale, rx.z * scale, 0.0f},
             {ry.x * scale, ry.y * scale, ry.z * scale, 0.0f},
             {-v.x * scale, -v.y * scale, -v.z * scale, 0.0f},
             {at.x, at.y, at.z, 1.0f}}};
}

void InteractMarker_Draw(const QoVec* point, float radius, int32_t model, float colour,
                         GameObject*) {
    if (!point)
        return;
    // Recorded before the model is checked, so a call with model -1 is counted too; centre, scale
    // and turn start at zero and are filled in further down.
    InteractMarker_Last = {
        InteractMarker_Last.rings + 1, *point, radius, model, colour, {}, 0.0f, 0.0f};
    if (model < 0 || model > 1)
        return;
    const QoHSpecial* first = GameDraw_Special(WorldInfo_Current, -1, &TargetMarkers[model].model);
    const QoVec eye = GameCam_Main.eye;
    QoVec v = {point->x - eye.x, point->y - eye.y, point->z - eye.z};
    // With the point exactly at the eye there is no direction to normalise, so a fixed one is
    // used.
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (l > 0.0f)
        v = {v.x / l, v.y / l, v.z / l};
    else
        v = {0.0f, 0.0f, 1.0f};
    // Moved toward the camera and scaled down by as much, so that the ring
    // keeps its apparent size and is not hidden inside the target.
    const float m = radius < l - 0.2f ? radius : (l < 0.2f ? 0.0f : l - 0.2f);
    // At distance 10 a radius of 2 moves the ring 2 closer and scales it to 2 * 8 / 10 = 1.6, and
    // 1.6 / 8 equals 2 / 10. A radius of 12 is held to a move of 9.8, which leaves the ring 0.2
    // from the eye. A move of 0 skips the division, which also covers distance 0.
    const float scale = m == 0.0f ? radius : radius * (l - m) / l;
    const QoVec at = {point->x - v.x * m, point->y - v.y * m, point->z - v.z * m};
    // The two rings turn in opposite directions, once in 20 and once in 16.777 units of GameTime.
    // Each wraps after a whole turn, so there is no visible jump; at GameTime 5 turnA is -0.25.
    const float turnA = -std::fmod(GameTime, 20.0f) / 20.0f;
    const float turnB = std::fmod(GameTime, 16.777f) / 16.777f;
    InteractMarker_Last.at = at;
    InteractMarker_Last.scale = scale;
    InteractMarker_Last.turn = turnA;
    if (!first || !GameDraw.drawFaded)
        return;
    QoMtx mtx = MagicTarget_ringMatrix(v, turnA, scale, at);
    GameDraw.drawFaded(first, &mtx, colour, nullptr);
    // Only model 0 has a following entry in the table, so model 1 is drawn as a single ring.
    if (model + 1 >= 2)
        return;
    if (const QoHSpecial* second =
            GameDraw_Special(WorldInfo_Current, -1, &TargetMarkers[model + 1].model)) {
        mtx = MagicTarget_ringMatrix(v, turnB, scale, at);
        GameDraw.drawFaded(second, &mtx, colour, nullptr);
    }
}

void MagicTargetResetForTests() { InteractMarker_Last = InteractMarkerRecord{}; }
