/*
 * Runs tube-shaped volumes that hold, lift or magnetically pull characters. Tube_UpdateCharacter
 * decides whether a character enters, keeps or leaves a tube, and Tube_StateControl sets the
 * velocity of one that is being lifted. Magnet tubes bypass the state: the manager's PostUpdate
 * writes their pull straight into the characters. Both routes rest on Tube_Contains, and the tie
 * between character and tube is ctx.ctxObject, read back through GizmoTube_From.
 * GizmoTube_Describe has to store the kind index first, because the lookups and the manager's
 * creation give null while it is negative.
 */
#include "game/gizmokinds/transport/GizmoTube.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharReset.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/frontend/LinkBits.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/interactions/GameSfx.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kTubeRayLength = 150.0f;
// Added to the tube's radius for the corners of the "TubeTop" node. kTubeLinkReach is larger so
// that link ends fall outside that node: with radius 1 the corners lie at 1.1 and the link ends at
// 1.2.
constexpr float kTubeTopRing = 0.1f;
constexpr float kTubeLinkReach = 0.2f;
constexpr float kTubeLinkWidth = 0.1f;
constexpr int32_t kTubeTopPoints = 8;
// A squared distance, compared with the one from Tube_Contains without a root: 0.35 * 0.35.
constexpr float kTubeMagnetCloseSqr = 0.1225f;
// Radians to 16-bit angle units, 65536 / (2 * pi): a quarter turn, 1.5708, becomes about 16384.
constexpr float kTubeAngleScale = 10430.378f;
// The state rows' flag a tube does not take a character from.
constexpr uint32_t kTubeRowKeepsOut = 0x400000;
// Magnetic types the type table leaves out.
constexpr uint32_t kTubeTypeNotMagnetised = 0x100000;

// Unchecked cast, meant for members of the manager's own list, which CreateGizmo fills with tubes.
// A pointer from elsewhere, such as a character's ctxObject, goes through GizmoTube_From instead.
GizmoTube* Tube_of(GizmoBase* g) { return static_cast<GizmoTube*>(g); }

// A negative id counts as a state nobody can be in, so callers may pass the id variables without
// testing them first.
bool Tube_inState(const GameObject* ch, int32_t id) { return id >= 0 && leap::In(ch, id); }

// The character's body: the bottom and top of its box (world heights; its
// radius either side of its position without a box) and its middle.
float Tube_bottom(const GameObject* ch) {
    return ch->boxMax.y > ch->boxMin.y ? ch->boxMin.y : ch->pos.y - ch->radius;
}
float Tube_bodyTop(const GameObject* ch) {
    return ch->boxMax.y > ch->boxMin.y ? ch->boxMax.y : ch->pos.y + ch->radius;
}

// Halfway up the body, not at pos.y. Without a box the two ends are symmetrical: pos.y 2 and
// radius 0.5 give 1.5 and 2.5, so the middle is 2 again.
QoVec Tube_centre(const GameObject* ch) {
    return {ch->pos.x, (Tube_bottom(ch) + Tube_bodyTop(ch)) * 0.5f, ch->pos.z};
}

// Unit vector in the ground plane; angle 0 points along +z. Only horizontal tubes use it, and they
// run from position along it for `height` units.
QoVec Tube_axis(const GizmoTube* t) { return {QoSinAng(t->angleY), 0.0f, QoCosAng(t->angleY)}; }

}  // namespace

// ---------------------------------------------------------------------------
// The tube

GizmoTube::~GizmoTube() {
    // The tube owns its body entity, so it goes with the tube.
    if (body)
        World_DestroyEntity(body);
    body = nullptr;
}

int GizmoTube::GetOutputCount() { return 1; }

int GizmoTube::GetOutput(int, int) { return IsOn() ? 1 : 0; }

const char* GizmoTube::GetOutputName(int) { return "Active"; }

int GizmoTube::SetActive(int on) {
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    return 1;
}

// With bit 0 of flagsIn set this is only a question: 1 if the call would change the finished
// state, and nothing is written. Otherwise finishing also switches the tube off and unfinishing
// switches it on, so the two bits move together here.
int GizmoTube::SetFinished(int finished, int flagsIn) {
    const bool isFinished = (tubeFlags & kTubeFinished) != 0;
    if (flagsIn & 1)
        return (finished != 0) != isFinished ? 1 : 0;
    if (finished) {
        flags &= uint16_t(~kGizmoActive);
        tubeFlags |= kTubeFinished;
    } else {
        flags |= kGizmoActive;
        tubeFlags &= uint8_t(~kTubeFinished);
    }
    return 1;
}

// Drives the active bit and leaves kGizmoVisible as it is, so hiding a tube also stops it from
// taking in or pulling characters.
void GizmoTube::SetVisible(int on) { SetActive(on); }

// Turns both bits on whatever they were, which is why RestoreProgress calls this before it applies
// the stored bits.
void GizmoTube::Init(WorldInfo*) {
    flags |= kGizmoVisible | kGizmoActive;
    top = position.y + height;
    radiusSqr = radius * radius;
}

// Reads fields in stream order, each gated by the section version, so a field that is skipped or
// read out of turn shifts everything after it. A version 5 record, for instance, has its own name
// and position, no angle, stop fraction or lifting byte, and takes the default speed. Returns 0 on
// a failed read or a non-finite number, with the fields read so far already overwritten.
int GizmoTube::LoadData(WorldInfo* world, int v) {
    if (v < 7) {
        // Old records hold a 16-byte name. The whole name array is zeroed first so that no tail of
        // an earlier name survives.
        char old[16] = {};
        BinFileRead(old, 16);
        std::memset(name, 0, sizeof name);
        std::memcpy(name, old, 16);
        BinFileReadVec(&position);
    }
    if (v >= 10)
        angleY = BinFileReadUShort();
    height = BinFileReadFloat();
    radius = BinFileReadFloat();
    stopFraction = v >= 11 ? BinFileReadFloat() : 0.0f;
    const auto bit = [](bool on, uint8_t b) { return on ? b : uint8_t(0); };
    uint8_t f = 0;
    if (v >= 2)
        f |= bit(BinFileReadByte() != 0, kTubeMagnet);
    QoSpecialClear(&anchor);
    if (v >= 3) {
        // The anchor's name: a length byte and that many characters, no
        // terminator; every one is read, the lookup gets a terminated copy.
        const uint8_t n = BinFileReadByte();
        // One more than the largest length byte, 255, and zeroed, so the text is terminated at any
        // length.
        char text[256] = {};
        if (n > 0 && BinFileRead(text, n) != n)
            return 0;
        // A name missing from the scene is no load error: the anchor is left cleared and the tube
        // stays at its own position.
        if (n > 0 && world && world->levelScene && !QoSpecialFind(world->levelScene, &anchor, text))
            QoSpecialClear(&anchor);
    }
    if (v >= 4)
        f |= bit(BinFileReadByte() != 0, kTubeGlidersOnly);
    if (v >= 5)
        f |= bit(BinFileReadByte() != 0, kTubeHorizontal);
    // These versions carry a float that is no longer kept; it is still read to reach the next
    // field.
    if (v >= 5 && v <= 8)
        BinFileReadFloat();
    if (v >= 8)
        f |= bit(BinFileReadByte() != 0, kTubeLifting);
    if (v >= 11)
        f |= bit(BinFileReadByte() != 0, kTubeStops);
    speed = v >= 12 ? BinFileReadFloat() : kTubeDefaultSpeed;
    // Only the finished bit survives a load. The other bits come from the stream, and those the
    // version lacks end up clear.
    tubeFlags = uint8_t((tubeFlags & kTubeFinished) | f);
    if (BinFileBytesPastEnd() > 0 || !std::isfinite(height) || !std::isfinite(radius) ||
        !std::isfinite(speed) || !std::isfinite(stopFraction))
        return 0;
    return v > 5 ? 1 : 2;
}

// Must write exactly what LoadData reads for the current version, in the same order. A new field
// needs a higher kTubeSectionVersion and its own version test in LoadData. The finished bit is not
// written.
int GizmoTube::SaveData(GizSaveContext*) {
    GizWrite_UShort(angleY);
    GizWrite_Float(height);
    GizWrite_Float(radius);
    GizWrite_Float(stopFraction);
    GizWrite_UChar((tubeFlags & kTubeMagnet) ? 1 : 0);
    const char* anchorName = QoSpecialExists(&anchor) ? QoSpecialGetName(&anchor) : nullptr;
    const size_t n = anchorName ? std::strlen(anchorName) : 0;
    // The length is a single byte, so a longer name is cut: 300 characters are stored as 255, and
    // the count here must match the bytes written below.
    GizWrite_UChar(uint8_t(n > 255 ? 255 : n));
    if (n)
        GizWrite_Bytes(anchorName, int32_t(n > 255 ? 255 : n));
    GizWrite_UChar((tubeFlags & kTubeGlidersOnly) ? 1 : 0);
    GizWrite_UChar((tubeFlags & kTubeHorizontal) ? 1 : 0);
    GizWrite_UChar((tubeFlags & kTubeLifting) ? 1 : 0);
    GizWrite_UChar((tubeFlags & kTubeStops) ? 1 : 0);
    GizWrite_Float(speed);
    return 1;
}

// ---------------------------------------------------------------------------
// The character side

int32_t Tube_Contains(const GameObject* ch, const GizmoTube* t, float* outDistanceSqr,
                      int32_t ignoreHeight) {
    if (!ch || !t || Builder_IsEditing(ch) || (ch->charFlags & 0x2) || !(t->flags & kGizmoActive))
        return 0;
    const QoVec c = Tube_centre(ch);
    const QoVec d = {c.x - t->position.x, c.y - t->position.y, c.z - t->position.z};
    if (t->tubeFlags & kTubeHorizontal) {
        const QoVec axis = Tube_axis(t);
        // Projects the middle onto the axis, then measures what is left over. With angle 0, height
        // 4, radius 0.6 and an offset of (0.3, 0.4, 2), along is 2, the remainder is (0.3, 0.4, 0)
        // and its square 0.25 is below 0.36: inside.
        const float along = d.x * axis.x + d.y * axis.y + d.z * axis.z;
        if (along < 0.0f || along > t->height)
            return 0;
        const QoVec off = {d.x - axis.x * along, d.y - axis.y * along, d.z - axis.z * along};
        const float sq = off.x * off.x + off.y * off.y + off.z * off.z;
        if (sq > t->radius * t->radius)
            return 0;
        if (outDistanceSqr)
            *outDistanceSqr = sq;
        return 1;
    }
    // Checked after the horizontal case has returned, so types with this flag are kept out of
    // upright tubes only.
    if (leap::Kind(ch, kTubeTypeNotCarried))
        return 0;
    if (!ignoreHeight) {
        const float bottom = Tube_bottom(ch);
        const float bodyTop = Tube_bodyTop(ch);
        // Touching counts as overlap at either end, since only a strict gap rejects.
        if (t->position.y > bodyTop || t->position.y + t->height < bottom)
            return 0;
    }
    const float sq = d.x * d.x + d.z * d.z;
    // The two circles need only meet: radii 0.3 and 1 give a reach of 1.3, so a squared distance
    // up to 1.69 is inside.
    const float reach = ch->radius + t->radius;
    if (sq > reach * reach)
        return 0;
    if (outDistanceSqr)
        *outDistanceSqr = sq;
    return 1;
}

// ctxObject may hold some other gizmo, which GizmoTube_From turns into null. A glider counts as
// carried in whatever tube it holds; a character in the tube state does not in a gliders-only
// tube.
int32_t Tube_IsCarrying(const GameObject* ch) {
    if (!ch)
        return 0;
    const GizmoTube* t = GizmoTube_From(ch->ctx.ctxObject);
    if (!t)
        return 0;
    if (Tube_inState(ch, CharContextId_Tube))
        return (t->tubeFlags & kTubeGlidersOnly) ? 0 : 1;
    return Tube_inState(ch, CharContextId_Glide) ? 1 : 0;
}

void Tube_UpdateCharacter(GameObject* ch, WorldInfo* world) {
    if (!ch || (ch->charFlags3 & kCharFlag3TubeExempt))
        return;
    // A glider stays in its glide state and merely lets go of a tube it has left. The return means
    // no other tube is tried until the next call.
    if (Tube_inState(ch, CharContextId_Glide) && ch->ctx.ctxObject) {
        GizmoTube* t = GizmoTube_From(ch->ctx.ctxObject);
        if (t && !Tube_Contains(ch, t, nullptr, 0))
            ch->ctx.ctxObject = nullptr;
        return;
    }
    if (CharContextId_Tube < 0)
        return;
    if (Tube_inState(ch, CharContextId_Tube)) {
        // A null tube is never contained, so a character whose ctxObject no longer names a tube
        // also leaves the state here.
        if (!Tube_Contains(ch, GizmoTube_From(ch->ctx.ctxObject), nullptr, 0))
            leap::Leave(ch);
        return;
    }
    if (leap::RowFlags(ch) & kTubeRowKeepsOut)
        return;
    GizmoTubeManager* m = GizmoTube_GetManager(world);
    if (!m)
        return;
    // The first match in list order wins, not the nearest tube.
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        GizmoTube* t = Tube_of(g);
        // A request waives only the containment test; the tube must still be on and not a magnet.
        // The character has to be inside by the next call, or the check above takes it out of the
        // state again.
        const bool asked = ch->ctx.ctxRequest == kCharRequestTube && ch->ctx.ctxRequestArg != 0;
        if (!t->IsOn() || (t->tubeFlags & kTubeMagnet) ||
            (!Tube_Contains(ch, t, nullptr, 0) && !asked))
            continue;
        // Reached by a glider with no ctxObject, as others returned earlier. It takes the tube
        // without changing state, so this comes before the release and the state changes below.
        if (!(t->tubeFlags & kTubeHorizontal) && Tube_inState(ch, CharContextId_Glide)) {
            ch->ctx.ctxObject = t;
            return;
        }
        Char_ReleaseFromGizmos(ch, 0);
        if ((t->tubeFlags & kTubeGlidersOnly) || Tube_inState(ch, CharContextId_Deactivated))
            return;
        // A special move is wound up before the tube state replaces it. For a victim it is the
        // ctxTarget that is made to leave its state, so ctxTarget is read while the old context
        // still stands.
        if (Tube_inState(ch, CharContextId_SpecialMoveAttacker))
            SpecialMove_End(ch, 0);
        else if (Tube_inState(ch, CharContextId_SpecialMoveVictim) && ch->ctx.ctxTarget)
            leap::Leave(ch->ctx.ctxTarget);
        leap::Enter(ch, CharContextId_Tube);
        // The next call tests this tube; without it the character would leave at once.
        ch->ctx.ctxObject = t;
        ch->landingByte = 0;
        // The cooldown belongs to the tube, not the character, so several players entering
        // together make one sound. PostUpdate counts it down.
        if (leap::IsPlayer(ch) && t->soundCooldown <= 0.0f) {
            t->soundCooldown = kTubeSoundCooldown;
            const QoVec c = Tube_centre(ch);
            Sfx_Play(kTubeSfxEnter, &c, 0);
        }
        return;
    }
}

// Returns 1 in every case and steers only in an upright, lifting tube; elsewhere the velocities
// stay untouched.
int32_t Tube_StateControl(GameObject* ch, uint16_t, PadInput*, float, float*) {
    GizmoTube* t = ch ? GizmoTube_From(ch->ctx.ctxObject) : nullptr;
    if (!t || (t->tubeFlags & kTubeHorizontal) || !(t->tubeFlags & kTubeLifting))
        return 1;
    ch->moveVelocity[0] = ch->moveVelocity[1] = 0.0f;
    ch->pushVelocity = {};
    ch->wantedVel = {0.0f, t->speed, 0.0f};
    // Past the stop height the wanted velocity flips, so the character hovers around it instead of
    // leaving through the top. With the base at 10, height 8 and fraction 0.5 the limit is 14:
    // feet at 14.1 and speed 3 give -3, and below 14 it is +3 again.
    if ((t->tubeFlags & kTubeStops) &&
        Tube_bottom(ch) >= t->position.y + t->stopFraction * t->height)
        ch->wantedVel.y = -t->speed;
    ch->tube = t;
    return 1;
}

// ---------------------------------------------------------------------------
// The manager

void GizmoTubeManager::PostUpdate(WorldInfo* world, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTube* t = Tube_of(g);
        // An anchored tube follows its anchor before any containment test of this pass. Only the
        // position is taken; angle and size stay.
        if (QoSpecialExists(&t->anchor))
            if (const QoVec* at = QoSpecialGetPosition(&t->anchor))
                t->position = *at;
        t->soundCooldown = t->soundCooldown - dt > 0.0f ? t->soundCooldown - dt : 0.0f;
        if (!(t->tubeFlags & kTubeMagnet) || !t->IsOn())
            continue;
        Sfx_Play(kTubeSfxMagnet, &t->position, 0);
        for (int32_t i = 0; world && world->charList && i < world->charListCount; ++i) {
            GameObject* ch = world->charList[i].character;
            if (!ch || !(ch->charFlags & kCharFlagInUse) || !ch->active || ch->health == 0 ||
                !leap::Kind(ch, kTubeTypeMagnetic) || leap::Kind(ch, kTubeTypeNotMagnetised))
                continue;
            float sq = 0.0f;
            if (!Tube_Contains(ch, t, &sq, 0))
                continue;
            const QoVec c = Tube_centre(ch);
            // The horizontal direction from the character to the tube, as a unit vector: a tube
            // straight along +x gives about 16384 and so (1, 0). With overlapping magnets the last
            // one in the list sets the pull.
            const float dx = t->position.x - c.x, dz = t->position.z - c.z;
            const int a = int(std::atan2(dx, dz) * kTubeAngleScale);
            ch->magnetPushDir[0] = QoSinAng(a);
            ch->magnetPushDir[1] = QoCosAng(a);
            ch->magnetPushTarget = t->position;
            // The mask has 64 places. A character with an index outside 0 to 63 gets no bit and so
            // no contact sound, but is pulled all the same.
            const uint64_t bit = ch->index >= 0 && ch->index < 64 ? uint64_t(1) << ch->index : 0;
            // Speed towards the tube; negative while moving away from it.
            const float along = ch->vel.x * ch->magnetPushDir[0] + ch->vel.z * ch->magnetPushDir[1];
            if (bit && !(t->visited & bit) && ch->landingByte && sq < kTubeMagnetCloseSqr &&
                std::fabs(ch->vel.y) < QoSinAng(30947) && along < -QoSinAng(18204)) {
                Sfx_Play(kTubeSfxMagnet, &c, leap::IsPlayer(ch) ? 1 : 0);
                t->visited |= bit;
            }
        }
    }
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        Tube_of(g)->visited = 0;
}

void GizmoTubeManager::Draw(WorldInfo*, float) {}

int GizmoTubeManager::DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t yaw, int flag) {
    // A non-zero flag is answered with 1 and nothing is drawn.
    if (flag)
        return 1;
    GizmoTube* t = GizmoTube_From(gizmo);
    if (!t || !position)
        return 0;
    QoPrimVertex v[2] = {};
    v[0].x = position->x, v[0].y = position->y, v[0].z = position->z;
    // The line uses the position and yaw passed in, not the tube's own, so a preview can be shown
    // before the tube is moved.
    if (t->tubeFlags & kTubeHorizontal) {
        v[1].x = position->x + QoSinAng(yaw) * t->height;
        v[1].y = position->y;
        v[1].z = position->z + QoCosAng(yaw) * t->height;
    } else {
        v[1].x = position->x, v[1].y = position->y + t->height, v[1].z = position->z;
    }
    v[0].colour = v[1].colour = (t->tubeFlags & kTubeMagnet) ? 0xFFFFFF00u : 0xFFFF00FFu;
    QoPrimLine3dVerts(v, nullptr, nullptr);
    return 1;
}

void* GizmoTubeManager::CreateProgress(WorldInfo*) {
    // Without tubes there is no record, so the store and restore calls have to accept null.
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateArrays(2, gizmos.GetCount()) : nullptr;
}

void GizmoTubeManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // Puts the record back to its defaults before the bits are written. Array 0 is active and
    // array 1 visible, indexed by list position, so the tubes must stand in the same order when
    // restored.
    GizmoTube_ResetProgress(world, record);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        if (GizmoProgressItem* item = record->Item(0))
            item->SetBit(i, (g->flags & kGizmoActive) ? 1 : 0);
        if (GizmoProgressItem* item = record->Item(1))
            item->SetBit(i, (g->flags & kGizmoVisible) ? 1 : 0);
    }
}

void GizmoTubeManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        // Init also recomputes the derived sizes. With no record its result stands: every tube
        // visible and active.
        g->Init(world);
        if (!record)
            continue;
        const GizmoProgressItem* a = record->Item(0);
        const GizmoProgressItem* v = record->Item(1);
        // Replaces both bits outright; an array the record lacks reads as off.
        g->flags = uint16_t((g->flags & ~(kGizmoActive | kGizmoVisible)) |
                            (a && a->GetBit(i) ? kGizmoActive : 0) |
                            (v && v->GetBit(i) ? kGizmoVisible : 0));
    }
}

int GizmoTubeManager::GetSectionVersion() { return kTubeSectionVersion; }

void GizmoTubeManager::OnSceneReset(void* aiManager) {
    auto* ai = static_cast<AIManager*>(aiManager);
    if (!ai)
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTube* t = Tube_of(g);
        const float r = t->radius + kTubeTopRing;
        VuVec ring[kTubeTopPoints];
        CMList<VuVec*> points;
        // Corners run from 315 degrees down to 0 in steps of 45, which fixes the polygon's
        // winding.
        for (int32_t k = kTubeTopPoints - 1, n = 0; k >= 0; --k, ++n) {
            const float a = float(k) * 3.14159265f / 4.0f;
            ring[n] = VuVecMake(t->position.x + std::cos(a) * r, t->position.y + t->height,
                                t->position.z + std::sin(a) * r);
            // The list holds pointers into the local ring array, so it is emptied before the array
            // goes out of scope.
            points.AddTail(&ring[n]);
        }
        ai->AddCustomNode(points, "TubeTop", uint32_t(reinterpret_cast<uintptr_t>(t)));
        points.Clear();
    }
}

void GizmoTubeManager::OnSceneLinked(void* aiManager) {
    auto* ai = static_cast<AIManager*>(aiManager);
    if (!ai)
        return;
    const VuVec down = VuVecMake(0.0f, -kTubeRayLength, 0.0f, 0.0f);
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTube* t = Tube_of(g);
        const VuVec s = VuVecMake(t->position.x, t->position.y + t->height, t->position.z);
        ConvexNode* a = ai->FindNodeBelow(s, down);
        if (!a)
            continue;
        const float r = t->radius + kTubeLinkReach;
        const float offsets[4][2] = {{r, 0.0f}, {-r, 0.0f}, {0.0f, r}, {0.0f, -r}};
        // The low 32 bits of the tube's address serve as owner id, the same value OnSceneReset
        // gives the node.
        const uint32_t owner = uint32_t(reinterpret_cast<uintptr_t>(t));
        for (const auto& o : offsets) {
            VuVec p = VuVecMake(s.x + o[0], s.y, s.z + o[1]);
            ConvexNode* b = ai->FindNodeBelow(p, down);
            // No link where there is nothing below, or where the point still falls on the top's
            // own node.
            if (!b || b == a)
                continue;
            b->ProjectOnto(&p);
            // Links run both ways: from the top outwards with no flags, and back up as a jump
            // without the destination check.
            ai->AddDynamicLink(a, b, s, p, kTubeLinkWidth, kTubeLinkWidth, 0.0f, 0.0f, 0, 0.0f,
                               owner, false);
            ai->AddDynamicLink(b, a, p, s, kTubeLinkWidth, kTubeLinkWidth, 0.0f, 0.0f,
                               kGameLinkNoDestCheck | kGameLinkJump, 0.0f, owner, false);
        }
    }
}

GizmoBase* GizmoTubeManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoTube;
}

GizmoBase* GizmoTubeManager::CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                                        uint16_t, uint16_t yaw, uint16_t, void*) {
    GizmoTube* from = GizmoTube_From(source);
    GizmoTubeManager* m = GizmoTube_GetManager(world);
    if (!from || !m)
        return nullptr;
    // Goes through the manager so that the copy joins its list. Position and yaw come from the
    // arguments; size, speed and the bits in `kept` come from the source.
    GizmoTube* t = GizmoTube_From(m->AddGizmo(world, position, yaw, 0));
    if (!t)
        return nullptr;
    t->height = from->height;
    t->radius = from->radius;
    t->stopFraction = from->stopFraction;
    t->speed = from->speed;
    constexpr uint8_t kept = kTubeMagnet | kTubeHorizontal | kTubeLifting | kTubeStops;
    t->tubeFlags = uint8_t((t->tubeFlags & ~kept) | (from->tubeFlags & kept));
    return t;
}

GizmoTube* GizmoTubeManager::FindByName(const char* name) {
    for (GizmoBase* g = name ? gizmos.Head() : nullptr; g; g = g->Next())
        if (QoStrICmp(g->name, name) == 0)
            return Tube_of(g);
    return nullptr;
}

// ---------------------------------------------------------------------------
// The kind

GizmoTube* GizmoTube_From(const void* gizmo) {
    auto* header = static_cast<const GIZMO*>(gizmo);
    if (!header || !header->classFlag || GizKind_Tube < 0 ||
        header->kindIndex != uint8_t(GizKind_Tube))
        return nullptr;
    return dynamic_cast<GizmoTube*>(static_cast<GizmoBase*>(const_cast<GIZMO*>(header)));
}

GizmoTubeManager* GizmoTube_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Tube < 0)
        return nullptr;
    return dynamic_cast<GizmoTubeManager*>(Gizmos_GetManager(world->gizmos, GizKind_Tube));
}

void GizmoTube_ResetProgress(WorldInfo*, void* progress) {
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

GizmoManager* GizmoTubeManager_Create(WorldInfo* world) {
    // The kind index must lie from 0 to kGizTypeMaxKinds - 1, otherwise no manager is made.
    if (GizKind_Tube < 0 || GizKind_Tube >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoTubeManager(world, uint16_t(GizKind_Tube));
}

void GizmoTube_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Tube";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoTubeManager_Create;
    desc->callbacks.progressDefaults = GizmoTube_ResetProgress;
    desc->callbacks.flags = 0x1C2;
    // Everything that looks up a tube or its manager depends on this index.
    GizKind_Tube = kind;
}
