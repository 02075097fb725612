/*
 * Lets a character lift loose pieces and steer them inside a box, and tracks whether they have
 * been put where they belong. A character that presses the button near a piece enters the StackEm
 * state with that piece in ctx.ctxObject; from then on the manager finds the owning gizmo through
 * this pointer in each frame. One mover, frame and speed ramp in the manager serve all its gizmos,
 * so ControlPiece fills the frame again from the piece's gizmo at each call. Piece states feed the
 * outputs, completion and saved progress.
 */
#include "game/gizmokinds/GizmoLocomote.h"

#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharSupport.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/LevelProp.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelPhysics.h"
#include "game/levels/PropGroupFile.h"
#include "game/levels/PropGroups.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Null lets everybody lift. A set hook that returns 0 stops a character from starting; it is not
// asked again while a lift goes on.
int32_t (*GizmoLocomote_PermissionHook)(GameObject* character) = nullptr;
constinit uint8_t GizmoLocomote_DebugDraw = 0;

namespace {

// Compared with the cosine between facing and piece, so a piece up to about 75 degrees to either
// side can be picked.
constexpr float kLocomotePickCosine = 0.2617994f;
// The state lasts this long after the button is let go. Locomote_levitating also compares the
// timer with this exact value to notice the release.
constexpr float kLocomoteHoldTime = 0.2f;
// Shorter than the hold time on purpose of the release test: a lift whose button is never seen
// held runs out from here without refreshing any joins.
constexpr float kLocomoteStartHold = 0.1f;

GizmoLocomote* Locomote_of(GizmoBase* g) { return static_cast<GizmoLocomote*>(g); }

// Use this only on members of a gizmo's pieces set. The extra data of the two plate sets is a
// LocomotePlate, and the cast does not check.
LocomotePiece* Locomote_piece(const GameAnimObj* m) {
    return m ? static_cast<LocomotePiece*>(m->extra) : nullptr;
}

bool Locomote_on(const GizmoLocomote* l) {
    return (l->flags & kGizmoActive) && (l->flags & kGizmoVisible);
}

bool Locomote_inState(const GameObject* ch) {
    // The id is negative until the state is known, and must not reach leap::In then.
    return CharContextId_StackEm >= 0 && leap::In(ch, CharContextId_StackEm);
}

QoVec Locomote_piecePos(const GameAnimObj* m) {
    return m && m->special ? m->special->GetPosition() : QoVec{};
}

// A piece the character may lift: not corrected or respawning, plugged only
// when plugged pieces stay in play, and its object agrees.
bool Locomote_pickable(const GizmoLocomote* l, GameAnimObj* m) {
    const LocomotePiece* p = Locomote_piece(m);
    if (!p || !m->special)
        return false;
    if (p->state == kPieceCorrected || p->state == kPieceRespawn || p->state == kPieceRespawnWait)
        return false;
    // A plugged piece is out of play unless the option keeps it in, so a finished joint cannot be
    // pulled apart by accident.
    if (p->state == kPiecePlugged && !(l->options & kLocomotePluggedInPlay))
        return false;
    return m->special->BodyQuery() != 0;
}

bool Locomote_standsOn(const GameObject* ch, const GameAnimObj* m) {
    const Entity* body = m && m->special ? m->special->GetBody() : nullptr;
    // Compares body ids, not pointers, because the character keeps only the id of the body it
    // stands on.
    return body && ch->groundBody == CharMotion_BodyId(body);
}

// The cosine between the character's facing and the horizontal direction
// to the piece; -2 when the piece stands on the character's place.
float Locomote_facingCosine(const GameObject* ch, const GameAnimObj* m) {
    const QoVec p = Locomote_piecePos(m);
    const float dx = p.x - ch->pos.x, dz = p.z - ch->pos.z;
    const float l = std::sqrt(dx * dx + dz * dz);
    // Guards the division below. -2 is lower than any real cosine, so such a piece never passes
    // the pick limit.
    if (l <= 0.0f)
        return -2.0f;
    // Heading 0 faces along +z. A piece 3 along x and 4 along z from such a character is 5 away
    // and gives 4 / 5 = 0.8.
    return (dx * QoSinAng(ch->heading) + dz * QoCosAng(ch->heading)) / l;
}

QoVec Locomote_centre(const GizmoLocomote* l) {
    // The offset is added as it is, along the world axes; neither the yaw nor angleY turns it.
    return {l->position.x + l->offset.x, l->position.y + l->offset.y, l->position.z + l->offset.z};
}

bool Locomote_withinRange(const GizmoLocomote* l, const GameObject* ch) {
    const QoVec c = Locomote_centre(l);
    const float dx = c.x - ch->pos.x, dy = c.y - ch->pos.y, dz = c.z - ch->pos.z;
    // Squares are compared to avoid a root, and height counts too: with a range of 2.0 the sum may
    // reach 4.0, the limit included.
    return dx * dx + dy * dy + dz * dz <= l->useRange * l->useRange;
}

}  // namespace

// ---------------------------------------------------------------------------
// The gizmo

GizmoLocomote::~GizmoLocomote() {
    while (joins) {
        ZuboPegJoin* j = joins;
        // The next join is read before the current one is deleted, and the head moves on with it.
        joins = j->next;
        delete j;
    }
    // The peg points hang from the objects' extra data, so they must go before the sets that own
    // those objects.
    for (GameAnimSet* set : {pieces, basePlates, extraBasePlates})
        for (GameAnimObj* m = set ? set->head : nullptr; m; m = m->next) {
            if (!m->extra)
                continue;
            ZuboPegPoint** lists[2] = {nullptr, nullptr};
            int32_t counts[2] = {0, 0};
            // The set tells which type the extra data has: pieces carry pegs and sockets, both
            // plate sets carry pegs only, so the second list stays null for them.
            if (set == pieces) {
                lists[0] = Locomote_piece(m)->pegs;
                lists[1] = Locomote_piece(m)->sockets;
                counts[0] = counts[1] = kLocomotePegsMax;
            } else {
                lists[0] = static_cast<LocomotePlate*>(m->extra)->pegs;
                counts[0] = kLocomotePlatePegsMax;
            }
            for (int32_t k = 0; k < 2; ++k)
                for (int32_t i = 0; lists[k] && i < counts[k] && lists[k][i]; ++i) {
                    delete lists[k][i];
                    lists[k][i] = nullptr;
                }
        }
    GameAnimSet_Delete(pieces);
    GameAnimSet_Delete(basePlates);
    GameAnimSet_Delete(extraBasePlates);
    pieces = basePlates = extraBasePlates = nullptr;
}

int GizmoLocomote::GetOutputCount() { return 8; }

int GizmoLocomote::GetOutput(int index, int force) {
    // A forced query skips the active and visible test but still gets the true state, not a fixed
    // 1.
    if (!Locomote_on(this) && !force)
        return 0;
    if (index == 0)
        return IsComplete();
    if (index >= 1 && index <= 6) {
        // Outputs 1 to 6 are pieces 0 to 5. They answer 1 only in correct mode; in the other modes
        // just "Complete" tells of progress.
        const LocomotePiece* p = Locomote_piece(PieceAt(index - 1));
        return (options & kLocomoteCorrectMode) && p && p->state == kPieceCorrected ? 1 : 0;
    }
    if (index == 7) {
        for (int32_t slot = 0; slot < 2; ++slot) {
            const GameObject* ch = Player_GetCharacter(slot);
            if (ch && GizmoLocomote_IsLevitating(ch, this))
                return 1;
        }
    }
    return 0;
}

const char* GizmoLocomote::GetOutputName(int index) {
    static const char* const names[8] = {"Complete",         "Piece 1 Complete", "Piece 2 Complete",
                                         "Piece 3 Complete", "Piece 4 Complete", "Piece 5 Complete",
                                         "Piece 6 Complete", "BeingUsed"};
    const int32_t n = PieceCount();
    if (n == 0 || index < 0 || index > 7)
        return nullptr;
    // With three pieces, indices 0 to 3 and 7 have names and 4 to 6 give null, although the output
    // count stays 8. Without pieces no output has a name.
    if (index >= 1 && index <= 6 && index > n)
        return nullptr;
    return names[index];
}

int GizmoLocomote::SetActive(int on) {
    const bool was = (flags & kGizmoActive) != 0;
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    // Only the change from off to on resets the pieces. They must snap back first, because Init
    // takes each piece's present matrix as its start matrix.
    if (on && !was) {
        GameAnimSet_SnapToStart(pieces);
        endAllPieces(WorldInfo_PhysicsWorld(Gizmo_GetWorld(this)));
        Init(Gizmo_GetWorld(this));
    }
    // Switching on answers 0; switching off answers the flags that are left.
    return on ? 0 : flags;
}

void GizmoLocomote::SetVisible(int on) {
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
    GameAnimSet_SetVisible(pieces, on);
    GameAnimSet_SetVisible(basePlates, on);
    GameAnimSet_SetVisible(extraBasePlates, on);
}

// LoadData falls back on the same range, yaw, extra value and offset for records too old to hold
// them, so a change here belongs there too.
void GizmoLocomote::SetDefaults() {
    options = 0x1B20;
    useRange = 2.0f;
    plane = 1;
    // A quarter turn, with 65536 steps to the full circle.
    yaw = 0x4000;
    extentX = 1.1f;
    extentY = 2.0f;
    extentZ = 0.5f;
    extraValue = 1.0f;
    offset = {};
}

void GizmoLocomote::Init(WorldInfo* world) {
    PholmWorld* physics = WorldInfo_PhysicsWorld(world);
    // Running actions end before the states are cleared below, while the old states can still be
    // seen.
    endAllPieces(physics);
    for (GameAnimObj* m = pieces ? pieces->head : nullptr; m; m = m->next) {
        LocomotePiece* p = Locomote_piece(m);
        if (!p)
            continue;
        Entity* body = m->special ? m->special->GetBody() : nullptr;
        p->target.body = body;
        p->target.gravityFactor = 1.0f;
        // Remembers whether the body falls by itself: a rigid body without the gravity flag gets
        // 0, and anything else, a missing body included, keeps 1.
        if (body && body->GetKind() == kPholmEntityRigidBody)
            p->target.gravityFactor =
                (static_cast<const RigidBody*>(body)->stateFlags & kPholmBodyGravity) ? 1.0f : 0.0f;
        // The pose at this moment becomes the start pose. Init also runs on restore and on a body
        // reset, so the pieces should stand where they belong by then.
        if (m->special)
            p->startMatrix = *m->special->GetWorldMatrix();
        else
            QoMtxSetIdentity(&p->startMatrix);
        p->state = kPieceIdle;
        p->stateTime = 0.0f;
        p->joinPartner = nullptr;
    }
}

int32_t GizmoLocomote::PieceCount() const { return pieces ? pieces->objectCount : 0; }

GameAnimObj* GizmoLocomote::PieceAt(int32_t index) const {
    // A negative index and one past the end both give null, which the outputs rely on for gizmos
    // with fewer than six pieces.
    GameAnimObj* m = pieces && index >= 0 ? pieces->head : nullptr;
    for (; m && index > 0; --index)
        m = m->next;
    return m;
}

int32_t GizmoLocomote::IsComplete() const {
    const uint16_t mode = options;
    // Without one of the three mode bits the gizmo can never be complete.
    if (!(mode & (kLocomoteCorrectMode | kLocomoteClickedComplete | kLocomotePluggedAtPlace)))
        return 0;
    for (GameAnimObj* m = pieces ? pieces->head : nullptr; m; m = m->next) {
        const LocomotePiece* p = Locomote_piece(m);
        const int32_t s = p ? p->state : kPieceIdle;
        // The modes are ranked: correct mode hides the other two, and clicked mode hides plugged
        // at place. One piece that fails the chosen test settles the answer.
        if (mode & kLocomoteCorrectMode) {
            if (s != kPieceCorrected)
                return 0;
        } else if (mode & kLocomoteClickedComplete) {
            // Plugged counts as clicked as well, so plugging a piece further does not undo
            // completion.
            if (s != kPieceClicked && s != kPiecePlugged)
                return 0;
        } else if (s != kPiecePlugged || !IsAtMarkedPlace(m)) {
            return 0;
        }
    }
    // Also reached with no pieces at all, so an empty gizmo with a mode bit set is complete.
    return 1;
}

void GizmoLocomote::GetFrameMatrix(QoMtx* out) const {
    if (!out)
        return;
    QoMtxSetRotY(out, uint16_t(yaw));
    QoVec at = Locomote_centre(this);
    // With this option the frame starts at the first base plate, and the position and offset no
    // longer matter; without a plate object the centre stays in use.
    if ((options & kLocomoteOriginAtPlate) && basePlates && basePlates->head &&
        basePlates->head->special)
        at = basePlates->head->special->GetPosition();
    QoMtxSetTrans(out, &at);
}

void GizmoLocomote::GetFocusPoint(GameAnimObj* piece, QoVec* out) const {
    if (!out)
        return;
    const QoVec at = Locomote_piecePos(piece);
    *out = at;
    const LocomotePiece* p = Locomote_piece(piece);
    if (!p || !owner)
        return;
    QoVec point;
    owner->mover.GetPoint(&point);
    // The fade moves the point from the piece (0) to the mover (1): with the piece at x 2, the
    // mover at x 6 and a fade of 0.25 it lies at x 3.
    const float f = p->selectFade;
    *out = {at.x + (point.x - at.x) * f, at.y + (point.y - at.y) * f, at.z + (point.z - at.z) * f};
}

GameAnimObj* GizmoLocomote::PickPiece(GameObject* ch) {
    if (!ch)
        return nullptr;
    GameAnimObj* best = nullptr;
    float bestCos = kLocomotePickCosine;
    for (GameAnimObj* m = pieces ? pieces->head : nullptr; m; m = m->next) {
        if (!Locomote_pickable(this, m))
            continue;
        // By default a character cannot lift the piece it stands on, which would carry it along.
        if (!(options & kLocomoteLiftStoodOn) && Locomote_standsOn(ch, m))
            continue;
        const float c = Locomote_facingCosine(ch, m);
        // A piece exactly at the limit is taken, and of two pieces with equal cosines the later
        // one in the list wins.
        if (c >= bestCos) {
            best = m;
            bestCos = c;
        }
    }
    return best;
}

int GizmoLocomote::LoadData(WorldInfo* world, int v) {
    char text[17] = {};
    // Names are 16 bytes that need not end in a zero.
    BinFileRead(text, 16);
    // The buffer has one byte more than is read, so a name that uses all 16 bytes still ends.
    text[16] = 0;
    std::memset(name, 0, sizeof name);
    std::snprintf(name, sizeof name, "%s", text);
    BinFileReadVec(&position);
    // CreateGizmo has made the sets already for gizmos it built; creating them only when absent
    // avoids losing those.
    if (!pieces)
        pieces = GameAnimSet_Create(world, int32_t(sizeof(LocomotePiece)));
    if (!basePlates)
        basePlates = GameAnimSet_Create(world, int32_t(sizeof(LocomotePlate)));
    if (!extraBasePlates)
        extraBasePlates = GameAnimSet_Create(world, int32_t(sizeof(LocomotePlate)));
    // The sets lie one after another in the record and must be read in this order. The first
    // failure ends the load, as the place in the stream is then unknown.
    if (GameAnimSet_Load(pieces, world, nullptr, nullptr, nullptr, nullptr) < 0 ||
        GameAnimSet_Load(basePlates, world, nullptr, nullptr, nullptr, nullptr) < 0 ||
        GameAnimSet_Load(extraBasePlates, world, nullptr, nullptr, nullptr, nullptr) < 0)
        return 0;
    pieceCount = 0;
    if (v >= 2) {
        const uint16_t n = BinFileReadUShort();
        pieceCount = n;
        GameAnimObj* m = pieces ? pieces->head : nullptr;
        // All n masks are read even when the set has fewer pieces, because the fields that follow
        // start right after them. Surplus masks are dropped.
        for (uint32_t i = 0; i < n; ++i) {
            const uint16_t mask = BinFileReadUShort();
            // Checked inside the loop so that a cut-off record with a large count stops at once.
            if (BinFileBytesPastEnd() > 0)
                return 0;
            if (m) {
                if (LocomotePiece* p = Locomote_piece(m))
                    p->plugMask = mask;
                m = m->next;
            }
        }
        useRange = BinFileReadFloat();
    } else {
        useRange = 2.0f;
    }
    extentX = BinFileReadFloat();
    extentY = BinFileReadFloat();
    // Records before version 2 hold no depth, so the width serves for both.
    extentZ = v >= 2 ? BinFileReadFloat() : extentX;
    plane = BinFileReadByte();
    yaw = v >= 1 ? BinFileReadShort() : int16_t(0x4000);
    options = uint16_t(BinFileReadShort());
    extraValue = v >= 3 ? BinFileReadFloat() : 1.0f;
    if (v >= 4)
        BinFileReadVec(&offset);
    else
        offset = {};
    // Refuses a record that ended early or has broken numbers before Init runs on it.
    if (BinFileBytesPastEnd() > 0 || !std::isfinite(useRange) || !std::isfinite(extentX) ||
        !std::isfinite(extentY) || !std::isfinite(extentZ))
        return 0;
    // Only 0 and 1 are valid planes; a larger byte becomes 1, the upright plane in ControlPiece.
    if (plane > 1)
        plane = 1;
    Init(world);
    return v >= 2 ? 1 : 0;
}

// Writes the newest layout, field by field in the order LoadData reads it. A new field needs a
// step in both and a higher section version.
int GizmoLocomote::SaveData(GizSaveContext*) {
    char text[16] = {};
    // A name of 16 letters or more fills the field without a closing zero; shorter ones are padded
    // with zeros.
    std::memcpy(text, name, std::min(sizeof text, std::strlen(name)));
    GizWrite_Bytes(text, 16);
    GizWrite_Vec3(&position);
    GameAnimSet_Save(pieces, nullptr, nullptr);
    GameAnimSet_Save(basePlates, nullptr, nullptr);
    GameAnimSet_Save(extraBasePlates, nullptr, nullptr);
    // LoadData reads exactly as many masks as this count says, so it must match the number of
    // objects in the list. A piece without data writes 0 to keep its place.
    const int32_t n = PieceCount();
    GizWrite_UShort(uint16_t(n));
    for (GameAnimObj* m = pieces ? pieces->head : nullptr; m; m = m->next)
        GizWrite_UShort(Locomote_piece(m) ? Locomote_piece(m)->plugMask : 0);
    GizWrite_Float(useRange);
    GizWrite_Float(extentX);
    GizWrite_Float(extentY);
    GizWrite_Float(extentZ);
    GizWrite_UChar(plane);
    GizWrite_Short(yaw);
    GizWrite_Short(int16_t(options));
    GizWrite_Float(extraValue);
    GizWrite_Vec3(&offset);
    return kLocomoteSectionVersion > 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The manager

GizmoLocomoteManager::GizmoLocomoteManager(WorldInfo* world, uint16_t kind)
    : GizmoManager(world, kind) {
    mover.Reset();
    frame.marginX = frame.marginY = frame.marginZ = 0.1f;
    QoMtxSetIdentity(&frame.matrix);
}

void GizmoLocomoteManager::Update(WorldInfo*, float) {}

void GizmoLocomoteManager::PostUpdate(WorldInfo* world, float dt) {
    // The mover advances before the pieces are updated, so they work with this frame's mover.
    mover.Update(dt, &frame);
    // With nothing held the ramp falls back, and the next lift begins slowly again.
    if (!mover.IsHeld())
        ramp = 0.0f;
    PholmWorld* physics = WorldInfo_PhysicsWorld(world);
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        Locomote_of(g)->UpdatePieces(physics, dt);
}

void GizmoLocomoteManager::Draw(WorldInfo*, float) {
    mover.DrawDebug();
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        Locomote_of(g)->DrawDebug();
}

void* GizmoLocomoteManager::CreateProgress(WorldInfo*) {
    const int32_t n = gizmos.GetCount();
    // Three arrays with an entry per gizmo: active, visible, and a byte of finished pieces. An
    // empty level has no record, which storing, restoring and resetting all accept.
    return n > 0 ? GizmoProgress_CreateWithByteArray(3, n) : nullptr;
}

void GizmoLocomoteManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoLocomote_ResetProgress(world, record);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoLocomote* l = Locomote_of(g);
        if (GizmoProgressItem* a = record->Item(0))
            a->SetBit(i, (l->flags & kGizmoActive) ? 1 : 0);
        if (GizmoProgressItem* b = record->Item(1))
            b->SetBit(i, (l->flags & kGizmoVisible) ? 1 : 0);
        int32_t bits = 0, k = 0;
        // What counts as finished depends on the mode: corrected in correct mode, plugged
        // otherwise.
        const int32_t done = (l->options & kLocomoteCorrectMode) ? kPieceCorrected : kPiecePlugged;
        // One bit per place in the list, at most eight. Pieces 0 and 2 finished give 1 + 4 = 5. A
        // piece without data still uses up its bit, so restoring finds the same pieces.
        for (GameAnimObj* m = l->pieces ? l->pieces->head : nullptr; m && k < 8; m = m->next, ++k)
            if (Locomote_piece(m) && Locomote_piece(m)->state == done)
                bits |= 1 << k;
        if (GizmoProgressItem* c = record->Item(2))
            c->SetByte(i, bits);
    }
}

void GizmoLocomoteManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    PholmWorld* physics = WorldInfo_PhysicsWorld(world);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoLocomote* l = Locomote_of(g);
        // Runs even without a record, so the pieces are idle before any saved state is laid on
        // top.
        l->Init(world);
        if (!record)
            continue;
        const GizmoProgressItem* a = record->Item(0);
        const GizmoProgressItem* b = record->Item(1);
        const GizmoProgressItem* c = record->Item(2);
        // Replaces just the active and visible bits; a missing array leaves its bit clear.
        l->flags = uint16_t((l->flags & ~(kGizmoActive | kGizmoVisible)) |
                            (a && a->GetBit(i) ? kGizmoActive : 0) |
                            (b && b->GetBit(i) ? kGizmoVisible : 0));
        const int32_t bits = c ? c->GetByte(i) : 0;
        int32_t k = 0;
        for (GameAnimObj* m = l->pieces ? l->pieces->head : nullptr; m && k < 8; m = m->next, ++k) {
            LocomotePiece* p = Locomote_piece(m);
            if (!p || !(bits & (1 << k)))
                continue;
            // A corrected piece is put back into the correcting state, not straight into the
            // corrected one. A plugged piece returns only if its mask is not zero.
            if (l->options & kLocomoteCorrectMode)
                l->SetPieceState(m, kPieceCorrecting, physics);
            else if (p->plugMask)
                l->SetPieceState(m, kPiecePlugged, physics);
        }
    }
}

int GizmoLocomoteManager::GetSectionVersion() { return kLocomoteSectionVersion; }

void GizmoLocomoteManager::AfterLevelLoad(WorldInfo*) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        GameAnimSet_MarkObjects(Locomote_of(g)->pieces);
}

void GizmoLocomoteManager::OnSceneLinked(void*) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GameAnimSet_UpdateProgress(Locomote_of(g)->pieces);
        GameAnimSet_UpdateProgress(Locomote_of(g)->basePlates);
    }
}

GizmoBase* GizmoLocomoteManager::CreateGizmo(WorldInfo* world, const QoVec* position,
                                             uint16_t yaw) {
    auto* l = new GizmoLocomote;
    if (!l)
        return nullptr;
    // GetFocusPoint reaches the mover through the owner, and without one it stays at the piece.
    l->owner = this;
    l->joins = nullptr;
    l->releaseRequest = 0;
    l->currentPiece = nullptr;
    l->pieces = GameAnimSet_Create(world, int32_t(sizeof(LocomotePiece)));
    l->basePlates = GameAnimSet_Create(world, int32_t(sizeof(LocomotePlate)));
    l->extraBasePlates = GameAnimSet_Create(world, int32_t(sizeof(LocomotePlate)));
    l->SetDefaults();
    if (position)
        l->position = *position;
    // Sets the gizmo's own angle only. The box turns by the separate yaw field, which SetDefaults
    // has just set to a quarter turn.
    l->angleY = yaw;
    return l;
}

GizmoLocomote* GizmoLocomoteManager::FindByPiece(const GameAnimObj* piece) {
    if (!piece)
        return nullptr;
    // Only pointer values are compared, so a ctxObject that is no piece of this manager gives null
    // without being read here.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        for (GameAnimObj* m = Locomote_of(g)->pieces ? Locomote_of(g)->pieces->head : nullptr; m;
             m = m->next)
            if (m == piece)
                return Locomote_of(g);
    return nullptr;
}

GizmoLocomote* GizmoLocomoteManager::FindForCharacter(GameObject* ch, GameAnimObj** outPiece) {
    if (outPiece)
        *outPiece = nullptr;
    if (!ch)
        return nullptr;
    GizmoLocomote* bestLocomote = nullptr;
    GameAnimObj* best = nullptr;
    float bestCos = kLocomotePickCosine;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoLocomote* l = Locomote_of(g);
        // The range is measured from the gizmo's centre to the character, not from the piece, so a
        // piece far from the character can still be chosen.
        if (!Locomote_on(l) || !Locomote_withinRange(l, ch))
            continue;
        GameAnimObj* m = l->PickPiece(ch);
        if (!m)
            continue;
        const float c = Locomote_facingCosine(ch, m);
        // The gizmos compete by how squarely the character faces their best piece; distance plays
        // no part, and a tie goes to the later gizmo.
        if (c >= bestCos) {
            best = m;
            bestLocomote = l;
            bestCos = c;
        }
    }
    if (outPiece)
        *outPiece = best;
    return bestLocomote;
}

void GizmoLocomoteManager::ControlPiece(GameObject* ch) {
    GameAnimObj* piece = ch ? static_cast<GameAnimObj*>(ch->ctx.ctxObject) : nullptr;
    GizmoLocomote* l = FindByPiece(piece);
    LocomotePiece* p = Locomote_piece(piece);
    if (!l || !p)
        return;
    l->currentPiece = piece;
    const QoVec at = Locomote_piecePos(piece);
    mover.Begin(&at, &frame);
    // The frame is shared, so box, margins, plane and clamp are set at each call. The matrix is
    // not touched here; it must have been set when the lift began.
    frame.extentX = l->extentX;
    frame.extentZ = l->extentZ;
    frame.extentY = l->extentY;
    frame.marginX = marginX;
    frame.marginY = marginY;
    frame.marginZ = marginZ;
    frame.plane = l->plane == 0 ? kMagicPlaneXZ : kMagicPlaneXY;
    frame.flags = (l->options & kLocomoteClampToBox) ? kMagicFrameClamp : 0;
    // Grows by the frame time while the mover holds something and is full after one second.
    ramp = mover.IsHeld() ? std::fmin(1.0f, ramp + GameFrameTime) : 0.0f;
    // Goes in a straight line from rampStart to 300: from a start of 0, half a second of holding
    // gives 150.
    mover.farSpeed = rampStart + (300.0f - rampStart) * ramp;
    mover.nearSpeed = 20.0f;
    mover.flags |= kMagicMoverNoWobble;
    const QoVec push = {p->push.x, p->push.y, p->push.z};
    mover.Control(ch, &p->target, &frame, &push, 1.0f);
    // The sound's handle is kept in two fields of the mover. It is put together for the call and
    // stored again, so that the next frame can update the same hum instead of starting another.
    SoundHandle handle;
    handle.index = mover.soundHandle;
    handle.serial = int16_t(mover.turnHandle);
    Sfx_PlayOrUpdate(kMagicMoverHumSfx, &at, 1.0f, &handle);
    mover.soundHandle = handle.index;
    mover.turnHandle = uint16_t(handle.serial);
}

int32_t GizmoLocomoteManager::GetMoverPoint(GameObject* ch, QoVec* out) {
    // The shared mover's point is given out only to a character whose ctxObject is a piece of this
    // manager.
    if (!ch || !out || !FindByPiece(static_cast<GameAnimObj*>(ch->ctx.ctxObject)))
        return 0;
    mover.GetPoint(out);
    return 1;
}

// ---------------------------------------------------------------------------
// The kind

void GizmoLocomote_Describe(int32_t kind, GizmoTypeDesc* desc) {
    if (!desc)
        return;
    *desc = GizmoType_Defaults;
    desc->typeName = "GizLocomote";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoLocomote_CreateManager;
    desc->callbacks.progressDefaults = GizmoLocomote_ResetProgress;
    desc->callbacks.flags = 0x380;
    // Creating and finding the manager and GizmoLocomote_From all depend on this index and give
    // null while it is negative, so the kind must be described first.
    GizKind_Locomote = kind;
}

GizmoManager* GizmoLocomote_CreateManager(WorldInfo* world) {
    if (GizKind_Locomote < 0 || GizKind_Locomote >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoLocomoteManager(world, uint16_t(GizKind_Locomote));
}

void GizmoLocomote_ResetProgress(WorldInfo*, void* progress) {
    auto* p = static_cast<GizmoProgress*>(progress);
    if (!p)
        return;
    // A fresh level starts with all gizmos active and visible and no piece finished. StoreProgress
    // also begins from this state.
    for (int32_t a = 0; a < 2; ++a)
        if (GizmoProgressItem* item = p->Item(a))
            item->SetAll(1);
    if (GizmoProgressItem* bytes = p->Item(2))
        bytes->FillBytes(0);
}

GizmoLocomoteManager* GizLocomote_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Locomote < 0)
        return nullptr;
    return dynamic_cast<GizmoLocomoteManager*>(Gizmos_GetManager(world->gizmos, GizKind_Locomote));
}

GizmoLocomote* GizmoLocomote_From(void* gizmo) {
    auto* header = static_cast<GIZMO*>(gizmo);
    // The kind test is what makes the cast below valid; a gizmo of another kind gives null.
    if (!header || !header->classFlag || GizKind_Locomote < 0 ||
        header->kindIndex != uint8_t(GizKind_Locomote))
        return nullptr;
    return static_cast<GizmoLocomote*>(static_cast<GizmoBase*>(header));
}

// ---------------------------------------------------------------------------
// The character side

namespace {

void Locomote_endState(GameObject* ch) { leap::Leave(ch); }

// A piece the character in StackEm may go on steering.
bool Locomote_steerable(const GizmoLocomote* l, const LocomotePiece* p) {
    // Looser than the test for a new lift: visibility and the body's answer are not asked, so
    // losing either does not drop a piece already in the air.
    if (!(l->flags & kGizmoActive))
        return false;
    if (p->state == kPieceCorrected || p->state == kPieceRespawn || p->state == kPieceRespawnWait)
        return false;
    return p->state != kPiecePlugged || (l->options & kLocomotePluggedInPlay);
}

void Locomote_levitating(GizmoLocomoteManager* m, GameObject* ch) {
    GameAnimObj* piece = static_cast<GameAnimObj*>(ch->ctx.ctxObject);
    GizmoLocomote* l = m->FindByPiece(piece);
    const bool stands = l && !(l->options & kLocomoteLiftStoodOn) && Locomote_standsOn(ch, piece);
    // A release request is used up here, so it ends one lift and does not carry over to the next.
    if (!l || stands || l->releaseRequest) {
        if (l)
            l->releaseRequest = 0;
        Locomote_endState(ch);
        return;
    }
    Character_SetInteractTarget(ch, piece, kLocomoteInteractionKind);
    // Also runs while the timer counts down after the button is let go, so steering fades out with
    // the state and not before.
    m->ControlPiece(ch);
    float& timer = ch->ctx.ctxTimer;
    const bool held = (leap::Held(ch) & kLocomoteMagicButton) != 0;
    if (held && Locomote_steerable(l, Locomote_piece(piece))) {
        // Lifts the starting 0.1 to 0.2 on the first held frame and then keeps it there.
        timer = std::fmax(timer, kLocomoteHoldTime);
        return;
    }
    // The exact comparison works because the line above stores the constant itself. It is true
    // only in the first frame after holding ends, before the subtraction, so the joins are
    // refreshed once per release.
    if (timer == kLocomoteHoldTime)
        l->RefreshJoins(piece);
    // With frames of 0.06 the timer goes 0.14, 0.08, 0.02 and then below zero, so the state ends
    // in the fourth frame. Holding again before that fills it up.
    timer -= GameFrameTime;
    if (timer <= 0.0f)
        Locomote_endState(ch);
}

void Locomote_offer(GizmoLocomoteManager* m, GameObject* ch) {
    const bool waiting = Char_IsWaitingFor(ch, CharContextId_StackEm);
    if (!(Char_InHoldingState(ch) || waiting))
        return;
    if (GizmoLocomote_PermissionHook && !GizmoLocomote_PermissionHook(ch))
        return;
    // Only players search for a piece. Other characters get no further than this unless a target
    // of this kind has been set for them elsewhere.
    if (leap::IsPlayer(ch) && Char_IsNotBusy(ch, kLocomoteInteractionKind)) {
        GameAnimObj* piece = nullptr;
        if (GizmoLocomote* l = m->FindForCharacter(ch, &piece))
            if (GameAnimObj* picked = l->PickPiece(ch))
                Character_SetInteractTarget(ch, picked, kLocomoteInteractionKind);
    }
    // This frame's target goes before the standing interaction, and the kind is read from the same
    // source so that the two always match.
    void* target = ch->interactFrameTarget ? ch->interactFrameTarget : ch->interaction;
    const int32_t kind = ch->interactFrameTarget ? ch->interactFrameKind : ch->interactionKind;
    GameAnimObj* piece =
        kind == kLocomoteInteractionKind ? static_cast<GameAnimObj*>(target) : nullptr;
    GizmoLocomote* l = m->FindByPiece(piece);
    if (!l)
        return;
    // A character waiting for this state may start with the button already down; otherwise a new
    // press is needed, so holding the button does not chain lifts.
    const bool go = waiting ? (leap::Held(ch) & kLocomoteMagicButton) != 0
                            : (leap::Pressed(ch) & kLocomoteMagicButton) != 0;
    if (!go)
        return;
    m->ramp = 0.0f;
    m->rampStart = 0.0f;
    leap::Enter(ch, CharContextId_StackEm);
    // ControlPiece finds the piece and its gizmo through ctxObject, so this must be set before the
    // call below.
    ch->ctx.ctxObject = piece;
    ch->ctx.ctxTimer = kLocomoteStartHold;
    // Taken once per lift. A base plate that moves during the lift does not move the box with it.
    l->GetFrameMatrix(&m->frame.matrix);
    m->ControlPiece(ch);
}

}  // namespace

void GizmoLocomote_UpdateCharacter(GameObject* ch) {
    if (!ch || CharContextId_StackEm < 0 || leap::Ability(ch, 0x2010u))
        return;
    GizmoLocomoteManager* m = GizLocomote_GetManager(WorldInfo_Current);
    if (!m)
        return;
    // One branch per frame: a lift that starts here has its first control call inside
    // Locomote_offer and goes on in Locomote_levitating from the next frame.
    if (Locomote_inState(ch))
        Locomote_levitating(m, ch);
    else
        Locomote_offer(m, ch);
}

int32_t GizmoLocomote_IsLevitating(const GameObject* ch, const GizmoLocomote* l) {
    // The state alone is not enough, since the character may be lifting a piece of another gizmo;
    // the loop looks for its piece among this one's.
    if (!ch || !l || !Locomote_inState(ch))
        return 0;
    const GameAnimObj* piece = static_cast<const GameAnimObj*>(ch->ctx.ctxObject);
    for (GameAnimObj* m = l->pieces ? l->pieces->head : nullptr; m; m = m->next)
        if (m == piece)
            return 1;
    return 0;
}

void GizmoLocomote_EndAction(GameObject* ch, int32_t blendCamera) {
    // Outside the state nothing happens, so the camera blends only when a lift has really been
    // ended.
    if (!ch || !Locomote_inState(ch))
        return;
    Locomote_endState(ch);
    GameCam_BlendFromCurrent(nullptr, 0.5f, blendCamera ? 0.6f : 0.0f, 1);
}

int32_t GizmoLocomote_StateControl(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 1;
    // Stops the character sideways while it lifts. The vertical speed is left as it is.
    ch->vel.x = 0.0f;
    ch->vel.z = 0.0f;
    return 1;
}

void GizmoLocomoteResetForTests() {
    GizmoLocomote_PermissionHook = nullptr;
    GizmoLocomote_DebugDraw = 0;
}

// ---------------------------------------------------------------------------
// The level's steps and the AI conditions' test

void GizmoLocomote_LevelStep(WorldInfo* world) {
    GizmoLocomoteManager* m = GizLocomote_GetManager(world);
    if (!m)
        return;
    bool levitating = false;
    for (int32_t slot = 0; slot < 2 && !levitating; ++slot)
        if (const GameObject* ch = Player_GetCharacter(slot))
            levitating = Locomote_inState(ch);
    // While a player is lifting, a pending request must survive until Locomote_levitating uses it.
    // With nobody lifting it is stale and would end the next lift in its first frame.
    if (levitating)
        return;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
        Locomote_of(g)->releaseRequest = 0;
}

void GizmoLocomote_ResetBodies(WorldInfo* world) {
    GizmoLocomoteManager* m = GizLocomote_GetManager(world);
    if (!m)
        return;
    // Ends running actions, makes the pieces idle, and takes their present poses and bodies as the
    // new start.
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
        Locomote_of(g)->Init(world);
}

int32_t GizLocomote_IsUsedBy(const GIZMO* locomote, const GameObject* character) {
    // The const is dropped only because GizmoLocomote_From takes a plain pointer; nothing is
    // changed. A null or another kind of gizmo answers 0.
    const GizmoLocomote* l = GizmoLocomote_From(const_cast<GIZMO*>(locomote));
    return l && character ? GizmoLocomote_IsLevitating(character, l) : 0;
}
