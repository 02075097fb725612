// The locomote pieces: their per-frame state pass, their peg and socket
// points, the glue joints that hold clicked pieces, hits and plugs.
#include "game/gizmokinds/GizmoLocomote.h"

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "game/characters/CharChangeSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/LevelProp.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/LevelPhysics.h"
#include "game/levels/PropGroups.h"
#include "game/maths/swarmmaths.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/gluejoint.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <cmath>
#include <cstdio>
#include <new>

// Indexed by the piece state, so the order must follow the kPiece state values. A string left out
// would leave a null at the end of the array, which DrawDebug would hand to a %s.
const char* const LocomotePiece_StateNames[kPieceStateCount] = {
    "Idle",      "Levitate",      "Clicking", "Clicked",         "Glued",  "Correcting",
    "Corrected", "Out of bounds", "Respawn",  "Respawn... wait", "Plugged"};

namespace {

// Used twice by tryClick: as the greatest horizontal distance between socket and peg, and as how
// far the socket may already have sunk below the peg.
constexpr float kPiecesClickTolerance = 0.03f;
constexpr float kPiecesClickHeight = 0.1f;  // the socket at most this far above the peg
constexpr float kPiecesClickReach = 0.01f;
constexpr float kPiecesClickGiveUp = 0.5f;
constexpr float kPiecesCorrectReach = 0.1f;
// Correcting starts within 0.2 of the mark but is finished only under 0.1. At 0.15 a piece is
// already being drawn in and not yet snapped.
constexpr float kPiecesCorrectNear = 0.2f;
constexpr float kPiecesCorrectGiveUp = 0.5f;
constexpr float kPiecesOutWait = 2.0f;
constexpr float kPiecesRespawnBlink = 1.0f;
constexpr float kPiecesRespawnWait = 1.0f;
// In Levitate the press-down and pull-up ranges overlap. A follow velocity y of 70 sets both
// flags, 0 sets only press down and 120 only pull up; tryClick's caller lets pull up win.
constexpr float kPiecesPressDownLevitate = 99.9f;
constexpr float kPiecesPullUpLevitate = 50.0f;
// A clicked piece needs a much stronger pull than a levitating one. Any follow velocity y between
// -95 and 260 leaves its joins alone.
constexpr float kPiecesPressDownClicked = -95.0f;
constexpr float kPiecesPullUpClicked = 260.0f;
constexpr float kPiecesVelocityKeep = 0.7f;
constexpr float kPiecesKnockIdle = 500.0f;
constexpr float kPiecesKnockJoined = 450.0f;
constexpr float kPiecesGridPitch = 0.0762f;
constexpr float kPiecesGridInset = 0.04f;
constexpr float kPiecesPegHeight = 0.015f;
constexpr float kPiecesProbeLength = 5.0f;
constexpr float kPiecesUpFace = 0.7f;  // a peg's face normal y at least this (a socket's -y)
constexpr float kPiecesClickRumble = 0.1f;
constexpr float kPiecesClickRumbleTime = 0.01f;
constexpr uint32_t kPiecesPlateBuilt = 0x1;

// The cast is unchecked, so this is only for objects of the pieces set: a plate keeps a
// LocomotePlate in the same extra pointer. Null comes back for no object or no data.
LocomotePiece* Pieces_of(const GameAnimObj* m) {
    return m ? static_cast<LocomotePiece*>(m->extra) : nullptr;
}

Entity* Pieces_body(const GameAnimObj* m) {
    return m && m->special ? m->special->GetBody() : nullptr;
}

// Null for an object without a body, for a body that is not a rigid body and for a rigid body
// without dynamics, so callers test the result before they set velocities.
PholmDynamics* Pieces_dynamics(const GameAnimObj* m) {
    Entity* b = Pieces_body(m);
    return b && b->GetKind() == kPholmEntityRigidBody ? static_cast<RigidBody*>(b)->dynamics
                                                      : nullptr;
}

// The body's matrix comes first, because physics moves the body. Without a body the object's world
// matrix is used, and with neither the identity, so callers need no check of their own.
QoMtx Pieces_matrix(const GameAnimObj* m) {
    if (Entity* b = Pieces_body(m))
        return b->GetMatrix();
    if (m && m->special)
        return *m->special->GetWorldMatrix();
    QoMtx id;
    QoMtxSetIdentity(&id);
    return id;
}

QoVec Pieces_pos(const GameAnimObj* m) {
    const QoMtx x = Pieces_matrix(m);
    return {x.m[3][0], x.m[3][1], x.m[3][2]};
}

// The piece's matrix written to its object and its body.
void Pieces_place(GameAnimObj* m, const QoMtx& x) {
    if (!m || !m->special)
        return;
    m->special->SetAnimHold(1);
    m->special->SetWorldMatrix(&x);
    if (Entity* b = Pieces_body(m)) {
        // The matrix is set before the sync, so that the dynamics are brought in line with the new
        // place and not with the old one.
        b->SetMatrix(x);
        if (b->GetKind() == kPholmEntityRigidBody)
            static_cast<RigidBody*>(b)->SyncDynamics();
    }
}

void Pieces_show(GameAnimObj* m, bool on) {
    if (m && m->special && m->special->sceneObject)
        m->special->sceneObject->SetVisible(on ? 1 : 0);
}

// The body given back to the physics world (dynamic and awake), or frozen.
void Pieces_dynamic(GameAnimObj* m, bool on) {
    Entity* b = Pieces_body(m);
    if (!b || b->GetKind() != kPholmEntityRigidBody)
        return;
    auto* r = static_cast<RigidBody*>(b);
    // Kinematic is the opposite of dynamic. A body given back is also woken, while a frozen one
    // has its motion stopped, so no speed is left over from before the freeze.
    r->SetKinematic(!on);
    if (on)
        r->Wake();
    else if (r->dynamics)
        r->StopMotion();
}

void Pieces_clickSound(const GameAnimObj* m) {
    const QoVec at = Pieces_pos(m);
    Sfx_Play(kLocomoteClickSfx, &at, -1);
    Rumble_AllPlayers(kPiecesClickRumble, kPiecesClickRumbleTime, 0);
}

QoVec Pieces_toWorld(const QoVec& local, const QoMtx& x) {
    QoVec out;
    QoVecMtxTransform(&out, &local, &x);
    return out;
}

float Pieces_dist(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Every object of the three sets in order: pieces, plates, extra plates.
template <typename F>
void Pieces_eachObject(GizmoLocomote* l, F&& f) {
    // The next pointer is read after the callback returns, so the callback must not unlink or
    // delete the object it is given. A missing set is skipped.
    for (GameAnimSet* set : {l->pieces, l->basePlates, l->extraBasePlates})
        for (GameAnimObj* m = set ? set->head : nullptr; m; m = m->next)
            f(set, m);
}

bool Pieces_isPiece(const GizmoLocomote* l, const GameAnimObj* m) {
    // Membership is found by walking the set, not by looking at the object's data, since a plate
    // also has a non-null extra pointer.
    for (GameAnimObj* p = l->pieces ? l->pieces->head : nullptr; p; p = p->next)
        if (p == m)
            return true;
    return false;
}

// The pegs of a click partner: a plate's, or a piece's top pegs.
ZuboPegPoint* const* Pieces_pegsOf(const GizmoLocomote* l, const GameAnimObj* m, int32_t* count) {
    // The count given back is the capacity of the array, not the number of points. Readers also
    // stop at the first null entry.
    if (Pieces_isPiece(l, m)) {
        *count = kLocomotePegsMax;
        return Pieces_of(m)->pegs;
    }
    *count = kLocomotePlatePegsMax;
    return m && m->extra ? static_cast<LocomotePlate*>(m->extra)->pegs : nullptr;
}

// Half the larger horizontal size of the piece's body (0.1 without one).
float Pieces_radius(const GameAnimObj* m) {
    const Entity* b = Pieces_body(m);
    const Geom* g = b ? b->GetGeom() : nullptr;
    if (!g)
        return 0.1f;
    PholmVec lo, hi;
    g->GetBounds(&lo, &hi);
    // Bounds 0.2 wide and 0.3 deep give a radius of 0.15. The height plays no part.
    return std::fmax(hi.x - lo.x, hi.z - lo.z) * 0.5f;
}

// The player characters inside the piece's circle are moved out of it.
void Pieces_pushCharactersOut(const GameAnimObj* m) {
    const QoVec at = Pieces_pos(m);
    // The factor is the square root of two, which takes the circle out to the corners of a square
    // footprint. A radius of 0.15 becomes about 0.212.
    const float r = Pieces_radius(m) * 1.41421356f;
    for (int32_t slot = 0; slot < 2; ++slot) {
        GameObject* ch = Player_GetCharacter(slot);
        if (!ch)
            continue;
        // With 0.212 for the piece and a character radius of 0.1 the reach is 0.312, so a
        // character 0.2 away is moved out to 0.312. Height is not compared, so one standing above
        // the piece is moved as well.
        const float reach = r + ch->radius;
        const float dx = ch->pos.x - at.x, dz = ch->pos.z - at.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d >= reach)
            continue;
        // A character exactly on the centre has no direction to leave by and would divide by zero;
        // it is sent along +x.
        const float ux = d > 0.0f ? dx / d : 1.0f, uz = d > 0.0f ? dz / d : 0.0f;
        ch->pos.x = at.x + ux * reach;
        ch->pos.z = at.z + uz * reach;
    }
}

}  // namespace

// A respawning piece's free place: its marked place when no other piece
// stands on it, else the first base-plate peg (plates in order, pegs in
// order) where its first socket fits without another piece there; the
// plate it then clicks onto goes to onto. Nothing free: the marked place.
void GizmoLocomote::findFreePlace(GameAnimObj* m, QoMtx* place, GameAnimObj** onto) {
    LocomotePiece* p = Pieces_of(m);
    *place = p->startMatrix;
    *onto = nullptr;
    const float r = Pieces_radius(m);
    // Tests whether the piece could stand at a point. The piece itself is left out, and so are
    // pieces that are out of bounds or respawning, since they are about to leave where they are.
    const auto free = [&](const QoVec& at) {
        for (GameAnimObj* o = pieces ? pieces->head : nullptr; o; o = o->next) {
            if (o == m || !Pieces_of(o))
                continue;
            const int32_t s = Pieces_of(o)->state;
            if (s == kPieceRespawn || s == kPieceRespawnWait || s == kPieceOutOfBounds)
                continue;
            const QoVec q = Pieces_pos(o);
            const float dx = q.x - at.x, dz = q.z - at.z;
            const float reach = r + Pieces_radius(o);
            // The factor 0.81 is 0.9 squared, so footprints may overlap by a tenth. Two pieces of
            // radius 0.1 block each other when they are under 0.18 apart sideways and under 0.2
            // apart in height.
            if (dx * dx + dz * dz < reach * reach * 0.81f && std::fabs(q.y - at.y) < 2.0f * r)
                return false;
        }
        return true;
    };
    const QoVec start = {place->m[3][0], place->m[3][1], place->m[3][2]};
    // Without a first socket there is nothing to fit onto a peg, so the marked place is kept even
    // when it is taken.
    if (free(start) || !p->sockets[0])
        return;
    for (GameAnimSet* set : {basePlates, extraBasePlates})
        for (GameAnimObj* plateObj = set ? set->head : nullptr; plateObj;
             plateObj = plateObj->next) {
            const auto* plateData = static_cast<const LocomotePlate*>(plateObj->extra);
            if (!plateData)
                continue;
            const QoMtx plateMatrix = Pieces_matrix(plateObj);
            QoMtx turn;
            QoMtxSetRotY(&turn, p->target.yaw);
            QoMtx rot;
            // The piece takes the plate's orientation turned by its own target yaw, the same rule
            // the snap in the Clicking state uses. The product fills only the 3x3 part, so the
            // last column is set by hand.
            QoMtxMul3x3(&rot, &turn, &plateMatrix);
            rot.m[0][3] = rot.m[1][3] = rot.m[2][3] = 0.0f;
            rot.m[3][3] = 1.0f;
            QoVec socket;
            // The socket's offset from the piece's origin, turned but not moved. It depends only
            // on the plate, so it is worked out once before the loop over the pegs.
            QoVecMtxRotate(&socket, &p->sockets[0]->position, &rot);
            for (int32_t k = 0; k < kLocomotePlatePegsMax && plateData->pegs[k]; ++k) {
                const QoVec peg = Pieces_toWorld(plateData->pegs[k]->position, plateMatrix);
                // The origin goes where the turned socket lands on the peg. A peg at (1, 0.2, 0)
                // and a turned socket offset of (0.1, 0, 0) put the piece at (0.9, 0.2, 0).
                const QoVec at = {peg.x - socket.x, peg.y - socket.y, peg.z - socket.z};
                if (!free(at))
                    continue;
                *place = rot;
                place->m[3][0] = at.x;
                place->m[3][1] = at.y;
                place->m[3][2] = at.z;
                *onto = plateObj;
                return;
            }
        }
}

// ---------------------------------------------------------------------------
// Joins

ZuboPegJoin::ZuboPegJoin(GlueJoint* j, PholmWorld* w, GameAnimObj* first, GameAnimObj* second)
    : joint(j), world(w), a(first), b(second) {}

// The join owns its joint. The joint leaves the world before it is destroyed, and because it was
// built in a pool block its destructor is called by hand and the block goes back under the pool
// lock, by the same size class it was taken with.
ZuboPegJoin::~ZuboPegJoin() {
    if (!joint)
        return;
    if (world)
        world->RemoveJoint(joint);
    joint->~GlueJoint();
    PholmLock_Enter();
    PholmPool_Free(joint, PholmPoolClassOf(sizeof(GlueJoint)));
    PholmLock_Leave();
    joint = nullptr;
}

// Glues two objects and returns 1, or returns 0 without the piece's data, the other object, the
// matrix or a free pool block. No piece state changes here; callers set the state and run
// RefreshJoins afterwards.
int32_t GizmoLocomote::Join(GameAnimObj* piece, GameAnimObj* other, const QoMtx* matrix,
                            PholmWorld* world) {
    LocomotePiece* p = Pieces_of(piece);
    if (!p || !other || !matrix)
        return 0;
    PholmLock_Enter();
    void* block = PholmPool_Alloc(PholmPoolClassOf(sizeof(GlueJoint)));
    PholmLock_Leave();
    if (!block)
        return 0;
    auto* glue = ::new (block) GlueJoint(Pieces_body(piece), Pieces_body(other));
    // Both frames get the same world matrix, so they coincide when the joint is made. The piece
    // must already stand at its final place, which is why callers run Pieces_place first.
    glue->SetFramesFromWorld(*matrix, *matrix);
    auto* join = new ZuboPegJoin(glue, world, piece, other);
    if (!join) {
        glue->~GlueJoint();
        PholmLock_Enter();
        PholmPool_Free(block, PholmPoolClassOf(sizeof(GlueJoint)));
        PholmLock_Leave();
        return 0;
    }
    if (world)
        world->AddJoint(glue);
    // The join is added at the tail through a pointer to the link itself, so an empty list needs
    // no case of its own and the list keeps the order in which joins were made.
    ZuboPegJoin** at = &joins;
    while (*at)
        at = &(*at)->next;
    *at = join;
    p->joinedTo = other;
    return 1;
}

// Removes every join between the two, whichever of them was named first. States are not touched,
// so RefreshJoins has to follow when a piece may have lost its last join.
void GizmoLocomote::UnjoinPair(GameAnimObj* piece, GameAnimObj* other, PholmWorld*) {
    for (ZuboPegJoin** at = &joins; *at;) {
        ZuboPegJoin* j = *at;
        if ((j->a == piece && j->b == other) || (j->a == other && j->b == piece)) {
            *at = j->next;
            delete j;
            continue;
        }
        at = &j->next;
    }
}

// Removes all joins of the piece, both those it made itself and those other pieces made onto it.
// After a removal the link already points at the next join, so the walk does not advance.
void GizmoLocomote::Unjoin(GameAnimObj* piece, PholmWorld*) {
    for (ZuboPegJoin** at = &joins; *at;) {
        ZuboPegJoin* j = *at;
        if (j->a == piece || j->b == piece) {
            *at = j->next;
            delete j;
            continue;
        }
        at = &j->next;
    }
}

int32_t GizmoLocomote::JoinCount(const GameAnimObj* piece) const {
    int32_t n = 0;
    for (const ZuboPegJoin* j = joins; j; j = j->next)
        n += (j->a == piece || j->b == piece) ? 1 : 0;
    return n;
}

// Brings the states in line with the join list: Clicked without joins becomes Levitate for the
// current piece and Idle for others, Idle with joins becomes Glued, and Glued without joins
// becomes Idle. All pieces are walked whatever the argument, because a join gained or lost also
// changes the partner.
void GizmoLocomote::RefreshJoins(GameAnimObj*) {
    for (GameAnimObj* m = pieces ? pieces->head : nullptr; m; m = m->next) {
        LocomotePiece* p = Pieces_of(m);
        if (!p)
            continue;
        const int32_t n = JoinCount(m);
        if (p->state == kPieceClicked && n == 0) {
            // The state is written directly. SetPieceState calls this method when a piece leaves
            // Clicked, so going through it would re-enter the walk, and it would also play the
            // click sound.
            p->state = m == currentPiece ? kPieceLevitate : kPieceIdle;
            p->stateTime = 0.0f;
        } else if (p->state == kPieceIdle && n > 0) {
            p->state = kPieceGlued;
            p->stateTime = 0.0f;
        } else if (p->state == kPieceGlued && n == 0) {
            p->state = kPieceIdle;
            p->stateTime = 0.0f;
        }
    }
}

// Both position and orientation must match. The distance must be under 0.1, and the dot product of
// each pair of axes at least 0.99, which presumes matrices without scale.
int32_t GizmoLocomote::IsAtMarkedPlace(GameAnimObj* piece) const {
    const LocomotePiece* p = Pieces_of(piece);
    if (!p)
        return 0;
    const QoMtx x = Pieces_matrix(piece);
    const QoVec at = {x.m[3][0], x.m[3][1], x.m[3][2]};
    const QoVec mark = {p->startMatrix.m[3][0], p->startMatrix.m[3][1], p->startMatrix.m[3][2]};
    if (Pieces_dist(at, mark) >= kPiecesCorrectReach)
        return 0;
    // Axes aligned: each axis within about 8 degrees of the mark's.
    for (int32_t r = 0; r < 3; ++r) {
        const float dot = x.m[r][0] * p->startMatrix.m[r][0] + x.m[r][1] * p->startMatrix.m[r][1] +
                          x.m[r][2] * p->startMatrix.m[r][2];
        if (dot < 0.99f)
            return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Pegs

int32_t ZuboPeg_FindPoints(GameAnimObj* object, ZuboPegPoint** list, int32_t max, int32_t kind,
                           const QoVec* direction, float height, float length, int32_t anyHit) {
    Entity* body = Pieces_body(object);
    Geom* shape = body ? body->GetGeom() : nullptr;
    if (!list || max <= 0 || !shape)
        return 0;
    PholmVec lo, hi;
    shape->GetBounds(&lo, &hi);
    // Only the sign of the direction's y matters; a null direction, zero or a negative y means
    // downward. The signs of height and length have no effect, since both are used by size.
    const float dirY = direction && direction->y > 0.0f ? 1.0f : -1.0f;
    const QoMtx& x = body->GetMatrix();
    QoMtx inv;
    QoMtxInvAffine(&inv, &x);
    int32_t n = 0;
    while (n < max && list[n])
        ++n;
    // The grid starts one inset inside the low edge. Bounds from -0.2 to 0.2 give -0.16, -0.0838,
    // -0.0076, 0.0686 and 0.1448, while the next step, 0.221, lies outside: five positions on that
    // axis.
    for (float gx = lo.x + kPiecesGridInset; gx <= hi.x && n < max; gx += kPiecesGridPitch)
        for (float gz = lo.z + kPiecesGridInset; gz <= hi.z && n < max; gz += kPiecesGridPitch) {
            // From outside the bounds on the probe's far side, across them.
            const float span = (hi.y - lo.y) + std::fabs(length);
            const float fromY =
                dirY < 0.0f ? hi.y + std::fabs(length) * 0.5f : lo.y - std::fabs(length) * 0.5f;
            const PholmVec start = {gx, fromY, gz, 1.0f};
            const PholmVec dir = {0.0f, dirY * span, 0.0f, 0.0f};
            PholmRayQuery query;
            query.Init(start, dir);
            PholmRayHit hit{};
            hit.distance = 1.0f;
            if (!shape->RayTest(query, &hit))
                continue;
            const bool upward = hit.normal.y >= kPiecesUpFace;
            const bool downward = hit.normal.y <= -kPiecesUpFace;
            // Kind 0 keeps hits on faces that look up and any other kind those that look down. A
            // limit of 0.7 on the normal's y drops faces tilted more than about 45 degrees, unless
            // anyHit is set.
            if (!anyHit && !(kind == 0 ? upward : downward))
                continue;
            // Both kinds lie the height's size above the face they are on,
            // so that a socket on a peg puts the faces together.
            const QoVec world = {hit.point.x, hit.point.y + std::fabs(height), hit.point.z};
            QoVec local;
            // Points are kept in the body's own space, so they stay on the piece as it moves and
            // turns. Readers turn them back with the current matrix.
            QoVecMtxTransform(&local, &world, &inv);
            auto* peg = new ZuboPegPoint;
            if (!peg)
                return n;
            peg->position = local;
            peg->word = 0;
            peg->kind = kind;
            list[n++] = peg;
        }
    // The closing null is written only when there is room. A full list has none, so every reader
    // must also stop at the capacity.
    if (n < max)
        list[n] = nullptr;
    return n;
}

// Pieces get pegs from rays cast down and sockets from rays cast up; plates get pegs only.
// UpdatePieces calls this each time, and the built flags make it do its work once per object. The
// flag is set even when no point was found, so such an object is not tried again.
void GizmoLocomote::BuildPegs() {
    const QoVec down = {0.0f, -1.0f, 0.0f};
    const QoVec up = {0.0f, 1.0f, 0.0f};
    Pieces_eachObject(this, [&](GameAnimSet* set, GameAnimObj* m) {
        if (!m->extra)
            return;
        if (set == pieces) {
            LocomotePiece* p = Pieces_of(m);
            if (p->pieceFlags & kPiecePegsBuilt)
                return;
            ZuboPeg_FindPoints(m, p->pegs, kLocomotePegsMax, 0, &down, kPiecesPegHeight,
                               kPiecesProbeLength, 0);
            ZuboPeg_FindPoints(m, p->sockets, kLocomotePegsMax, 1, &up, -kPiecesPegHeight,
                               -kPiecesProbeLength, 0);
            p->pieceFlags |= kPiecePegsBuilt;
            return;
        }
        auto* plate = static_cast<LocomotePlate*>(m->extra);
        if (plate->flags & kPiecesPlateBuilt)
            return;
        ZuboPeg_FindPoints(m, plate->pegs, kLocomotePlatePegsMax, 0, &down, kPiecesPegHeight,
                           kPiecesProbeLength, 0);
        plate->flags |= kPiecesPlateBuilt;
    });
}

// ---------------------------------------------------------------------------
// States

void GizmoLocomote::SetPieceState(GameAnimObj* piece, int32_t state, PholmWorld* world) {
    LocomotePiece* p = Pieces_of(piece);
    if (!p || state < 0 || state >= kPieceStateCount)
        return;
    const int32_t was = p->state;
    if (was == kPieceClicked && state != kPieceClicked) {
        Pieces_clickSound(piece);
        p->joinPartner = nullptr;
    }
    // The wait state hides the piece, so whichever state follows has to show it again.
    if (was == kPieceRespawnWait)
        Pieces_show(piece, true);
    p->state = state;
    p->stateTime = 0.0f;
    switch (state) {
        case kPieceIdle:
            // Only a real change gives the body back to physics; setting Idle again does not wake
            // a body that has come to rest.
            if (was != kPieceIdle)
                Pieces_dynamic(piece, true);
            break;
        case kPieceCorrecting:
            if (piece->special)
                piece->special->SetAnimHold(1);
            break;
        case kPieceRespawn:
            Pieces_show(piece, true);
            if (piece->special)
                piece->special->RestoreBodyEnabled();
            break;
        case kPiecePlugged:
            // A plugged piece is frozen unless the option keeps it in play, in which case its body
            // stays free to be moved.
            if (!(options & kLocomotePluggedInPlay))
                Pieces_dynamic(piece, false);
            if ((options & kLocomoteHidePluggedMarker) && !(options & kLocomotePluggedInPlay))
                Pieces_show(piece, false);
            break;
        default:
            break;
    }
    // This must come after the new state is stored. A piece put to Idle while another is still
    // joined to it becomes Glued here, and partners left without joins fall back to Idle.
    if (was == kPieceClicked && state != kPieceClicked)
        RefreshJoins(piece);
    (void)world;
}

// Brings every piece to Idle with no joins, whatever it was doing. States are set directly and no
// refresh is needed, because no join is left once the loop is done.
void GizmoLocomote::endAllPieces(PholmWorld* world) {
    for (GameAnimObj* m = pieces ? pieces->head : nullptr; m; m = m->next) {
        LocomotePiece* p = Pieces_of(m);
        if (!p)
            continue;
        if (p->state == kPieceClicked)
            Pieces_clickSound(m);
        if (p->state == kPieceRespawn || p->state == kPieceRespawnWait)
            Pieces_show(m, true);
        // A piece that is not Idle may have been frozen, as Corrected, Plugged and the respawn
        // states do, so its body is given back to physics.
        if (p->state != kPieceIdle)
            Pieces_dynamic(m, true);
        Unjoin(m, world);
        p->state = kPieceIdle;
        p->stateTime = 0.0f;
        p->joinPartner = nullptr;
    }
}

// A socket of the piece over a peg of a plate or a Clicked piece (or, from
// below, a peg of the piece under a Clicked piece's socket) within the
// tolerance: the click starts. 1 when one did.
int32_t GizmoLocomote::tryClick(GameAnimObj* m, LocomotePiece* p, bool fromBelow) {
    // The first pair that fits wins, not the nearest: base plates are tried first, then extra
    // plates, then pieces. Only the click data is written; the caller changes the state.
    const QoMtx own = Pieces_matrix(m);
    const auto consider = [&](GameAnimObj* partner) -> bool {
        if (partner == m)
            return false;
        // Among pieces only a Clicked one can be a partner. Plates are left out from below,
        // because BuildPegs gives them no sockets.
        const bool isPiece = Pieces_isPiece(this, partner);
        if (isPiece && Pieces_of(partner)->state != kPieceClicked)
            return false;
        if (fromBelow && !isPiece)
            return false;
        const QoMtx other = Pieces_matrix(partner);
        int32_t partnerCount = 0;
        ZuboPegPoint* const* partnerPoints =
            fromBelow ? Pieces_of(partner)->sockets : Pieces_pegsOf(this, partner, &partnerCount);
        if (fromBelow)
            partnerCount = kLocomotePegsMax;
        ZuboPegPoint* const* ownPoints = fromBelow ? p->pegs : p->sockets;
        for (int32_t i = 0; i < kLocomotePegsMax && ownPoints[i]; ++i) {
            const QoVec src = Pieces_toWorld(ownPoints[i]->position, own);
            for (int32_t k = 0; partnerPoints && k < partnerCount && partnerPoints[k]; ++k) {
                const QoVec dst = Pieces_toWorld(partnerPoints[k]->position, other);
                const float dx = src.x - dst.x, dz = src.z - dst.z;
                // The height is measured from peg up to socket in both directions. A socket 0.05
                // above a peg and 0.02 to the side clicks; at 0.04 to the side it does not.
                const float dy = fromBelow ? dst.y - src.y : src.y - dst.y;
                if (dx * dx + dz * dz > kPiecesClickTolerance * kPiecesClickTolerance ||
                    dy < -kPiecesClickTolerance || dy > kPiecesClickHeight)
                    continue;
                // The target is a world point taken once, while the source stays in the piece's
                // own space, because the piece still has to travel to the target and its socket
                // moves with it.
                p->clickTarget = {dst.x, dst.y, dst.z, 1.0f};
                p->clickSource = {ownPoints[i]->position.x, ownPoints[i]->position.y,
                                  ownPoints[i]->position.z, 1.0f};
                p->clickPartner = partner;
                if (fromBelow)
                    p->pieceFlags |= kPieceClickFromBelow;
                else
                    p->pieceFlags &= uint16_t(~kPieceClickFromBelow);
                return true;
            }
        }
        return false;
    };
    if (!fromBelow)
        for (GameAnimSet* set : {basePlates, extraBasePlates})
            for (GameAnimObj* plate = set ? set->head : nullptr; plate; plate = plate->next)
                if (consider(plate))
                    return 1;
    for (GameAnimObj* other = pieces ? pieces->head : nullptr; other; other = other->next)
        if (consider(other))
            return 1;
    return 0;
}

// One frame for one piece; the caller makes sure that it has data. The steps depend on their
// order: the press and pull flags that step 4 reads were set by step 6 of the frame before, and
// step 5 clears them in between.
void GizmoLocomote::piecesStep(GameAnimObj* m, PholmWorld* world, float dt) {
    LocomotePiece* p = Pieces_of(m);
    GizmoLocomoteManager* mgr = owner;
    const bool held = mgr && mgr->mover.IsHeld();
    const bool steered = held && m == currentPiece;
    // While the object is disabled, its time in the state stands still and it cannot newly go out
    // of bounds. A piece without an object counts as active.
    const bool objectActive = !m->special || m->special->IsEnabled();

    // 1. The selection fade.
    const float goal = (p->target.flags & 1) ? 1.0f : 0.0f;
    // The fade rises at 3 and falls at 8. With a dt of 1/30 it closes a tenth of the gap when
    // rising and about a quarter when falling. The cap of 1 keeps a long frame from overshooting.
    const float rate = goal > p->selectFade ? 3.0f : 8.0f;
    p->selectFade += (goal - p->selectFade) * std::fmin(1.0f, rate * dt);
    // The bit is used up here, so it must be set again each frame for the fade to stay up.
    p->target.flags &= uint16_t(~1u);

    // 2. Leaving the play box.
    if (options & kLocomoteRespawnOutside) {
        QoMtx frame, inv;
        GetFrameMatrix(&frame);
        // The test is made in the locomote's own frame, so the box turns and moves with it.
        QoMtxInvAffine(&inv, &frame);
        const QoVec at = Pieces_pos(m);
        QoVec local;
        QoVecMtxTransform(&local, &at, &inv);
        const bool outside = local.x < -extentX || local.x > extentX || local.y < -1.0f ||
                             local.y > extentY || local.z < -extentZ || local.z > extentZ;
        const int32_t s = p->state;
        // The out-of-bounds and respawn states are excluded because setting the state again would
        // restart its time each frame and the wait would not end. Levitate, Clicking and
        // Correcting pieces are left to finish first.
        if (objectActive && outside && s != kPieceLevitate && s != kPieceClicking &&
            s != kPieceCorrecting && s != kPieceOutOfBounds && s != kPieceRespawn &&
            s != kPieceRespawnWait)
            SetPieceState(m, kPieceOutOfBounds, world);
    }

    // 3. A plugged piece in play stays plugged while a plug is within reach
    // (its own counts: it stays free for it); out of reach it leaves its
    // plug, steered or not.
    if ((options & kLocomotePluggedInPlay) && p->state == kPiecePlugged) {
        float d2 = 1e9f;
        const QoVec at = Pieces_pos(m);
        GizmoPlugManager* plugs = GizmoPlugs_GetManager(Gizmo_GetWorld(this));
        GizmoPlug* plug =
            plugs ? plugs->FindNearestPlug(&at, &d2, 1, 1, p->plugMask, 0, 0, nullptr) : nullptr;
        // The distance comes back squared, so it is compared with the squared radius: for a radius
        // of 0.5 the piece leaves its plug once the value is over 0.25.
        if (!plug || d2 > plug->radius * plug->radius) {
            // A piece plugs in without an item: it takes its identity bits
            // back out of the plug it leaves.
            if (plug && !plug->heldItem)
                plug->pluggedMask = uint16_t(plug->pluggedMask & ~p->plugMask);
            SetPieceState(m, steered ? kPieceLevitate : kPieceIdle, world);
        }
    }

    // 4. By state.
    switch (p->state) {
        case kPieceIdle:
            if (m == currentPiece)
                SetPieceState(m, kPieceLevitate, world);
            break;
        case kPieceLevitate:
            if (!steered) {
                // A piece let go while others are still joined to it becomes Glued, not Idle.
                SetPieceState(m, JoinCount(m) ? kPieceGlued : kPieceIdle, world);
                break;
            }
            if ((options & kLocomoteCorrectMode)) {
                const QoVec at = Pieces_pos(m);
                const QoVec mark = {p->startMatrix.m[3][0], p->startMatrix.m[3][1],
                                    p->startMatrix.m[3][2]};
                if (Pieces_dist(at, mark) < kPiecesCorrectNear) {
                    SetPieceState(m, kPieceCorrecting, world);
                    break;
                }
            }
            // Pressing down tries the piece's sockets on pegs below, and pulling up tries its pegs
            // under sockets above. When both flags are set only the pull counts.
            if (((p->pieceFlags & kPiecePressDown) && !(p->pieceFlags & kPiecePullUp) &&
                 tryClick(m, p, false)) ||
                ((p->pieceFlags & kPiecePullUp) && tryClick(m, p, true)))
                SetPieceState(m, kPieceClicking, world);
            break;
        case kPieceClicking: {
            const QoVec src = Pieces_toWorld({p->clickSource.x, p->clickSource.y, p->clickSource.z},
                                             Pieces_matrix(m));
            const QoVec dst = {p->clickTarget.x, p->clickTarget.y, p->clickTarget.z};
            // The click is complete once the socket is within 0.01 of the peg; the rest of the
            // distance is closed by the snap.
            if (Pieces_dist(src, dst) <= kPiecesClickReach) {
                // Snapped: the partner's heading turned by the piece's yaw,
                // the socket on the peg.
                const QoMtx partner = Pieces_matrix(p->clickPartner);
                QoMtx turn;
                QoMtxSetRotY(&turn, p->target.yaw);
                QoMtx placed;
                QoMtxMul3x3(&placed, &turn, &partner);
                // The product filled only the 3x3 part. The rest must be set before the rotation
                // and before the matrix is handed to the object and the joint.
                placed.m[0][3] = placed.m[1][3] = placed.m[2][3] = 0.0f;
                placed.m[3][0] = placed.m[3][1] = placed.m[3][2] = 0.0f;
                placed.m[3][3] = 1.0f;
                QoVec rotated;
                const QoVec source = {p->clickSource.x, p->clickSource.y, p->clickSource.z};
                QoVecMtxRotate(&rotated, &source, &placed);
                // The origin is the peg minus the turned socket offset, so the socket lies exactly
                // on the peg.
                placed.m[3][0] = dst.x - rotated.x;
                placed.m[3][1] = dst.y - rotated.y;
                placed.m[3][2] = dst.z - rotated.z;
                Pieces_place(m, placed);
                if (PholmDynamics* d = Pieces_dynamics(m)) {
                    d->linearVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
                    d->angularVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
                }
                Join(m, p->clickPartner, &placed, world);
                p->joinPartner = p->clickPartner;
                Pieces_clickSound(m);
                Pieces_clickSound(m);
                p->state = kPieceClicked;
                p->stateTime = 0.0f;
                // If Join failed, the piece has no join and this takes it out of Clicked again: to
                // Levitate while it is the current piece, else to Idle.
                RefreshJoins(m);
                releaseRequest = 1;
            } else if (p->stateTime > kPiecesClickGiveUp) {
                SetPieceState(m, kPieceIdle, world);
            } else if (PholmDynamics* d = Pieces_dynamics(m)) {
                // Toward the target at the follow step's near gain.
                const float k = 1.0f / std::fmax(dt, 1e-3f) * 0.5f;
                d->linearVelocity = {(dst.x - src.x) * k, (dst.y - src.y) * k, (dst.z - src.z) * k,
                                     0.0f};
                Pieces_body(m)->Wake();
            }
            break;
        }
        case kPieceClicked:
        case kPieceCorrected:
            p->push = {};
            break;
        case kPieceCorrecting:
            if (IsAtMarkedPlace(m)) {
                // Close enough counts as right: the piece is put exactly on the mark and frozen
                // there, so later contacts do not move it off.
                Pieces_place(m, p->startMatrix);
                Pieces_dynamic(m, false);
                p->state = kPieceCorrected;
                p->stateTime = 0.0f;
                releaseRequest = 1;
            } else if (p->stateTime > kPiecesCorrectGiveUp) {
                SetPieceState(m, kPieceIdle, world);
            } else if (PholmDynamics* d = Pieces_dynamics(m)) {
                const QoVec at = Pieces_pos(m);
                const float k = 1.0f / std::fmax(dt, 1e-3f) * 0.5f;
                d->linearVelocity = {(p->startMatrix.m[3][0] - at.x) * k,
                                     (p->startMatrix.m[3][1] - at.y) * k,
                                     (p->startMatrix.m[3][2] - at.z) * k, 0.0f};
            }
            break;
        case kPieceOutOfBounds: {
            QoMtx frame, inv;
            GetFrameMatrix(&frame);
            QoMtxInvAffine(&inv, &frame);
            const QoVec at = Pieces_pos(m);
            QoVec local;
            QoVecMtxTransform(&local, &at, &inv);
            const bool inside = local.x >= -extentX && local.x <= extentX && local.y >= -1.0f &&
                                local.y <= extentY && local.z >= -extentZ && local.z <= extentZ;
            // The time is tested before the position, so a piece that rolls back in on the very
            // frame the two seconds are up still respawns.
            if (p->stateTime >= kPiecesOutWait) {
                Unjoin(m, world);
                Pieces_dynamic(m, false);
                Pieces_show(m, true);
                SetPieceState(m, kPieceRespawn, world);
                // SetPieceState refreshes only when a piece leaves Clicked, so former partners
                // need this call to drop from Glued to Idle.
                RefreshJoins(m);
            } else if (inside) {
                SetPieceState(m, kPieceIdle, world);
            }
            break;
        }
        case kPieceRespawn:
            if (p->stateTime >= kPiecesRespawnBlink) {
                SetPieceState(m, kPieceRespawnWait, world);
            } else {
                // Blinks in cycles of six thirtieths of a second, three shown and three hidden. At
                // 0.05 seconds the value is 1 and the piece shows; at 0.12 it is 3 and the piece
                // is hidden.
                Pieces_show(m, (int32_t(p->stateTime * 30.0f) % 6) <= 2);
            }
            break;
        case kPieceRespawnWait:
            Pieces_show(m, false);
            Pieces_dynamic(m, false);
            // The hidden piece is put back on its mark every frame and characters are moved out of
            // its circle, so that none stands inside it when it appears.
            Pieces_place(m, p->startMatrix);
            Pieces_pushCharactersOut(m);
            if (p->stateTime >= kPiecesRespawnWait) {
                Pieces_show(m, true);
                QoMtx place = p->startMatrix;
                GameAnimObj* onto = nullptr;
                if (options & kLocomoteFindFreePlace)
                    findFreePlace(m, &place, &onto);
                Pieces_place(m, place);
                // Going from the wait to Idle makes the body dynamic again. The velocities are
                // cleared after that, so the piece starts at rest.
                SetPieceState(m, kPieceIdle, world);
                if (PholmDynamics* d = Pieces_dynamics(m)) {
                    d->linearVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
                    d->angularVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
                }
                // With a free peg the piece is glued to the plate at once, without passing through
                // Clicking. If the join fails it simply stays Idle at that place.
                if (onto && Join(m, onto, &place, world)) {
                    p->joinPartner = onto;
                    p->state = kPieceClicked;
                    RefreshJoins(m);
                }
            }
            break;
        case kPiecePlugged:
            // With the hide option the marker shows only while plugged pieces stay in play. It is
            // set every frame, so a change of the options takes effect without a change of state.
            if (options & kLocomoteHidePluggedMarker)
                Pieces_show(m, (options & kLocomotePluggedInPlay) != 0);
            if (options & kLocomotePluggedInPlay)
                Pieces_dynamic(m, true);
            break;
        default:
            break;
    }

    // 5. The push decays; this frame's flags are cleared.
    p->push.x *= 0.1f;
    p->push.z *= 0.1f;
    p->pieceFlags &= uint16_t(~(kPiecePressDown | kPiecePullUp));
    p->speedRatio = 0.0f;

    // 6. The follow step of the steered piece.
    if (mgr && steered) {
        // Only these states are moved by the follow step. For a Clicked piece the same velocity is
        // worked out but serves only to measure how hard the player pulls.
        const bool follows = p->state == kPieceLevitate || p->state == kPieceGlued ||
                             (p->state == kPiecePlugged && (options & kLocomotePluggedInPlay));
        if (follows || p->state == kPieceClicked) {
            QoVec dir, vel;
            mgr->mover.Follow(&p->target, &mgr->frame, &dir, &vel, dt, world);
            if (follows) {
                // A follow velocity of length 150 gives 0.5. The ratio is not capped, so it goes
                // above 1 for lengths over 300.
                p->speedRatio = std::sqrt(vel.x * vel.x + vel.y * vel.y + vel.z * vel.z) / 300.0f;
                QoVec spin;
                mgr->mover.RotateTowardYaw(&p->target, &spin, dt, 0.0f);
                if (vel.y <= kPiecesPressDownLevitate)
                    p->pieceFlags |= kPiecePressDown;
                if (vel.y >= kPiecesPullUpLevitate)
                    p->pieceFlags |= kPiecePullUp;
                if (PholmDynamics* d = Pieces_dynamics(m)) {
                    // Keeping 0.7 of the old velocity smooths the motion. A steady follow velocity
                    // of 60 with a dt of 1/30 adds 2 a frame, and the speed settles where 0.3 of
                    // it equals 2, at about 6.7.
                    d->linearVelocity = {d->linearVelocity.x * kPiecesVelocityKeep + vel.x * dt,
                                         d->linearVelocity.y * kPiecesVelocityKeep + vel.y * dt,
                                         d->linearVelocity.z * kPiecesVelocityKeep + vel.z * dt,
                                         0.0f};
                    d->angularVelocity = {spin.x, spin.y, spin.z, 0.0f};
                    Pieces_body(m)->Wake();
                }
            } else {
                if (vel.y <= kPiecesPressDownClicked)
                    p->pieceFlags |= kPiecePressDown;
                if (vel.y >= kPiecesPullUpClicked)
                    p->pieceFlags |= kPiecePullUp;
                // A strong pull up frees the pieces that clicked onto this one, and a strong press
                // down frees this one from its own partner. Other joins stay in place.
                if (p->pieceFlags & kPiecePullUp) {
                    // The pieces clicked on top of it come loose.
                    for (GameAnimObj* o = pieces->head; o; o = o->next)
                        if (o != m && Pieces_of(o) && Pieces_of(o)->joinPartner == m)
                            UnjoinPair(o, m, world);
                } else if (p->pieceFlags & kPiecePressDown) {
                    if (p->joinPartner)
                        UnjoinPair(m, p->joinPartner, world);
                }
                if (p->pieceFlags & (kPiecePullUp | kPiecePressDown)) {
                    // With its last join gone, this steered piece turns from Clicked to Levitate
                    // here; with a join left it stays Clicked. The freed pieces are brought up to
                    // date by the same call.
                    RefreshJoins(m);
                    if (JoinCount(m) == 0 && p->state != kPieceLevitate) {
                        SetPieceState(m, kPieceLevitate, world);
                        releaseRequest = 1;
                    }
                }
            }
        }
    }

    // 7. A plug within reach takes the piece.
    if (p->plugMask && p->state != kPiecePlugged && p->state != kPieceRespawn &&
        p->state != kPieceRespawnWait) {
        float d2 = 1e9f;
        const QoVec at = Pieces_pos(m);
        GizmoPlugManager* plugs = GizmoPlugs_GetManager(Gizmo_GetWorld(this));
        GizmoPlug* plug =
            plugs ? plugs->FindNearestPlug(&at, &d2, 1, 1, p->plugMask, 1, 0, nullptr) : nullptr;
        // PlugIn is last in the condition, so it is called only for a plug within reach, and the
        // piece changes nothing unless it succeeds. A radius of 0.3 allows a squared distance up
        // to 0.09.
        if (plug && d2 <= plug->radius * plug->radius &&
            GizmoPlug::PlugIn(plug, p->plugMask, nullptr, nullptr)) {
            // The joins go first, so the piece is not seated while still glued to others and the
            // refresh for a piece leaving Clicked finds none of them.
            Unjoin(m, world);
            SetPieceState(m, kPiecePlugged, world);
            QoMtx seat;
            GizmoPlug::GetPlugMatrix(plug, &seat);
            Pieces_place(m, seat);
        }
    }

    // 8. Time in the state.
    if (objectActive)
        p->stateTime += dt;
}

// Runs one frame of all pieces, and only while the locomote is active. The current piece is
// dropped first when nothing is held, so that the steps do not take it for a steered one.
void GizmoLocomote::UpdatePieces(PholmWorld* world, float dt) {
    if (!(flags & kGizmoActive))
        return;
    if (owner && !owner->mover.IsHeld())
        currentPiece = nullptr;
    // Once complete, the locomote is switched off before any piece is stepped, so the pieces get
    // no further state changes in that frame.
    if ((options & kLocomoteOffWhenComplete) && IsComplete()) {
        SetActive(0);
        return;
    }
    // Pegs and sockets must exist before the steps, which use them for clicking and for finding a
    // free place.
    BuildPegs();
    for (GameAnimObj* m = pieces ? pieces->head : nullptr; m; m = m->next)
        if (Pieces_of(m))
            piecesStep(m, world, dt);
}

// ---------------------------------------------------------------------------
// Hits

void GizmoLocomote::OnPieceHit(GameAnimObj* object, PholmWorld* world, const QoVec* direction) {
    // Knocks a piece loose and gives it a push. Only Idle, Clicked and Glued pieces react; one
    // that is steered, plugged or respawning ignores the hit.
    LocomotePiece* p = Pieces_of(object);
    if (!p || !Pieces_isPiece(this, object))
        return;
    QoVec dir = direction ? *direction : QoVec{0.0f, 0.0f, 0.0f};
    const float l = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // Only the direction counts, not its length. A null or zero direction still breaks the joins
    // but adds no speed.
    if (l > 0.0f)
        dir = {dir.x / l, dir.y / l, dir.z / l};
    float speed = 0.0f;
    if (p->state == kPieceIdle) {
        Unjoin(object, world);
        RefreshJoins(object);
        speed = kPiecesKnockIdle;
    } else if (p->state == kPieceClicked || p->state == kPieceGlued) {
        // The joins go before the state change; otherwise the refresh inside SetPieceState could
        // turn the new Idle straight back into Glued.
        Unjoin(object, world);
        SetPieceState(object, kPieceIdle, world);
        RefreshJoins(object);
        speed = kPiecesKnockJoined;
    } else {
        return;
    }
    if (PholmDynamics* d = Pieces_dynamics(object)) {
        // With no frame time a thirtieth of a second is used, so the hit still has an effect. At
        // that dt an Idle piece gains 500 / 30, about 16.7, and a joined one 15.
        const float dt = GameFrameTime > 0.0f ? GameFrameTime : 1.0f / 30.0f;
        d->linearVelocity.x += dir.x * speed * dt;
        d->linearVelocity.y += dir.y * speed * dt;
        d->linearVelocity.z += dir.z * speed * dt;
        Pieces_body(object)->Wake();
    }
}

// Returns 1 when a locomote owns the object, even if the piece's state made it ignore the hit, and
// 0 without a manager or an owner.
int32_t GizmoLocomotes_OnObjectHit(WorldInfo* world, GameAnimObj* object, const QoVec* direction) {
    GizmoLocomoteManager* m = GizLocomote_GetManager(world);
    GizmoLocomote* l = m ? m->FindByPiece(object) : nullptr;
    if (!l)
        return 0;
    l->OnPieceHit(object, WorldInfo_PhysicsWorld(world), direction);
    return 1;
}

// ---------------------------------------------------------------------------
// The debug display

void GizmoLocomote::DrawDebug() {
    if (!GizmoLocomote_DebugDraw)
        return;
    char text[64];
    for (GameAnimObj* m = pieces ? pieces->head : nullptr; m; m = m->next) {
        const LocomotePiece* p = Pieces_of(m);
        if (!p)
            continue;
        const QoVec at = Pieces_pos(m);
        // A state out of range borrows the first name so the table is not read past its end; the
        // number printed beside it is still the real one.
        const int32_t s = p->state >= 0 && p->state < kPieceStateCount ? p->state : 0;
        std::snprintf(text, sizeof text, "%s: %i", LocomotePiece_StateNames[s], int(p->state));
        CharDebug_Text3D(&at, text, 1, 1);
        const Entity* body = Pieces_body(m);
        const RigidBody* rigid = body && body->GetKind() == kPholmEntityRigidBody
                                     ? static_cast<const RigidBody*>(body)
                                     : nullptr;
        const QoVec below = {at.x, at.y - 0.05f, at.z};
        CharDebug_Text3D(
            &below,
            JoinCount(m) ? "Glued" : (rigid && rigid->IsKinematic() ? "Kinematic" : "Dynamic"), 1,
            1);
        const QoVec mark = {p->startMatrix.m[3][0], p->startMatrix.m[3][1], p->startMatrix.m[3][2]};
        CharDebug_Text3D(&mark, "Correct Pos", 2, 1);
    }
    for (const ZuboPegJoin* j = joins; j; j = j->next) {
        const QoVec a = Pieces_pos(j->a), b = Pieces_pos(j->b);
        DrawLine3(&a, &b, 0xFFFFFF00u);
        CharDebug_Text3D(&a, "Joins", 3, 1);
    }
    // The play box: its circles at the floor and the top, 32 segments.
    QoMtx frame;
    GetFrameMatrix(&frame);
    constexpr int32_t kSegments = 32;
    // The lower circle lies at -1, the same floor the out-of-bounds test uses. That test is a box,
    // so its corners reach beyond the drawn curve.
    for (float h : {-1.0f, extentY}) {
        for (int32_t i = 0; i < kSegments; ++i) {
            // Each segment spans a 32nd of a turn, 11.25 degrees, and the last one ends where the
            // first began. Unequal extents in x and z draw an ellipse.
            const float a0 = 6.2831853f * float(i) / kSegments;
            const float a1 = 6.2831853f * float(i + 1) / kSegments;
            const QoVec l0 = {std::cos(a0) * extentX, h, std::sin(a0) * extentZ};
            const QoVec l1 = {std::cos(a1) * extentX, h, std::sin(a1) * extentZ};
            const QoVec w0 = Pieces_toWorld(l0, frame), w1 = Pieces_toWorld(l1, frame);
            DrawLine3(&w0, &w1, 0xFF00FFFFu);
        }
    }
    const QoVec centre = {frame.m[3][0], frame.m[3][1], frame.m[3][2]};
    CharDebug_Text3D(&centre, plane == 0 ? "XZ" : (plane == 1 ? "XY" : "- unknown type -"), 4, 1);
}
