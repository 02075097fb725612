/*
 * Runs lifts that carry a platform up and down between the ground and a set height, and makes them
 * known to the AI's navigation graph. The manager's PostUpdate passes each lift to GizmoLift_Step,
 * which moves a four-phase cycle on and changes the offset; UpdatePlacement then turns the offset
 * into matrices for the parts and for the bodies that show them. On the navigation side
 * OnSceneReset has to come before OnSceneLinked, because the first asks for the platform's node
 * and the second looks it up and links it. The destructor undoes both, finding the edge groups
 * again by the lift's name. GizKind_Lift ties it together: GizmoLift_Describe sets it, and
 * creation, casts and manager lookups depend on it.
 */
#include "game/gizmokinds/transport/GizmoLift.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/gameflow.h"
#include "game/frontend/LinkBits.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/transport/TransportParts.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/NamedSetups.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelBorrow.h"
#include "physics/dynamics/entity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The index is shared by the names, the offsets, a lift's parts and the manager's partHandles: 0
// is the platform, 1 the base that stays down, 2 the strut that rises with the platform.
const char* const kLiftPartNames[kLiftParts] = {"lift", "liftbase", "liftstrut"};
const float kLiftPartOffsets[kLiftParts] = {0.0305f, -0.061f, 0.0305f};
// Ordered by length, 1, 2, 4 and 8 units; DrawPreview picks a piece by this index, so the order
// must stay.
const char* const kLiftStrutNames[4] = {"LiftStrut1", "LiftStrut2", "LiftStrut4", "LiftStrut8"};

namespace {

constexpr float kLiftRayLength = 150.0f;
// Compared with squared distances over the ground, so this is a reach of 1.3 and the next a
// closeness of 0.55.
constexpr float kLiftNeighbourReachSqr = 1.69f;
constexpr float kLiftNeighbourCloseSqr = 0.3025f;
constexpr float kLiftLinkWidth = 0.1f;
constexpr float kLiftMaxDrop = 0.4f;
// The edge-group values of the lift's two automatic groups.
constexpr uint32_t kLiftGroupValueA = 14;
constexpr uint32_t kLiftGroupValueB = 6;
constexpr float kLiftGroupRadius = 0.25f;

GizmoLift* Lift_of(GizmoBase* g) { return static_cast<GizmoLift*>(g); }

bool Lift_active(const GizmoLift* l) { return (l->flags & kGizmoActive) != 0; }

void Lift_showParts(GizmoLift* l, int on) {
    for (ZuboSpecial* p : l->parts)
        if (p && p->sceneObject)
            p->sceneObject->SetVisible(on ? 1 : 0);
}

// Up wins when both are asked for: at the greatest height with both set, the height stays as it is
// instead of dropping.
uint8_t Lift_clampedStep(uint8_t h, int up, int down) {
    if (up && h < kLiftMaxHeight)
        return uint8_t(h + 1);
    if (!up && down && h > kLiftMinHeight)
        return uint8_t(h - 1);
    return h;
}

void Lift_sound(const GizmoLift* l, int32_t id) { Sfx_Play(id, &l->position, 0); }

// The eased offset of a rise (or a fall) at timer / duration.
float Lift_eased(float top, float timer, float duration, bool rising) {
    // A quarter turn is 0x4000, so the sine is taken from 90 to 270 degrees, which is the cosine
    // from 0 to 180. Halfway the angle is 0x8000, the cosine 0 and the offset half of top. A
    // quarter of the way the cosine is about 0.707, which gives a rise 0.146 of top and a fall
    // 0.854 of it, so both ends of the travel are slow.
    const int a = int(0x4000 + 0x8000 * (timer / duration));
    const float c = QoSinAng(a);  // cos(pi x timer / duration)
    return rising ? top * (1.0f - (c + 1.0f) * 0.5f) : top * (c + 1.0f) * 0.5f;
}

// The lift's record for whoever checks the running game from outside (with
// the camera records): where it stands at each end of its travel.
void Lift_record(const char* where, const GizmoLift* l) {
    if (!GameCam_RecordsOn())
        return;
    char line[128];
    // Without a platform part the height is worked out from the lift's own position and offset. A
    // long name is cut to fit the line.
    std::snprintf(
        line, sizeof line, "lift: %s %s, %.3f m up, platform at %.3f\n", l->name, where,
        double(l->offset),
        double(l->parts[0] ? l->parts[0]->worldMatrix.m[3][1] : l->position.y + l->offset));
    QoDebugPrint(line);
}

VuVec Lift_vu(const QoVec& p) { return VuVecMake(p.x, p.y, p.z); }

// Looks straight down from a point lifted by raise, so that a node level with the point still lies
// under the start of the ray.
ConvexNode* Lift_nodeBelow(AIManager* ai, const QoVec& p, float raise) {
    return ai->FindNodeBelow(VuVecMake(p.x, p.y + raise, p.z),
                             VuVecMake(0.0f, -kLiftRayLength, 0.0f, 0.0f));
}

// Links carry their owner as a 32-bit word, so where pointers are wider this keeps the low half.
// It serves as a tag and can't be turned back into a pointer.
uint32_t Lift_ownerWord(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

// The owner comes through a hook that may be unset; the result is then null, and callers go
// without a node for the part.
ConvexNodeOwner* Lift_nodeOwner(ZuboSpecial* part) {
    return part && NamedSetups_Hooks.model ? NamedSetups_Hooks.model(part) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The lift

GizmoLift::~GizmoLift() {
    // The AI's data is looked up only for a lift that has a world.
    WorldInfo* w = Gizmo_GetWorld(this);
    AIManager* ai = w ? AIManager::Current() : nullptr;
    if (ai) {
        // OnSceneLinked named the groups after the lift, and the name is what finds them here, so
        // it must not change between the two. The groups are emptied and stay in the manager's
        // list.
        for (Game_ConvexEdgePtrList* g = ai->edgeGroups.Head(); g; g = g->Next())
            if (g->IsAuto() && g->GetName() && std::strcmp(g->GetName(), name) == 0) {
                g->Clear();
                static_cast<AutoEdgeGroup*>(g)->rules = 0;
            }
        // This has to run before the parts are let go below, because a part is the way to its
        // node.
        for (ZuboSpecial* p : parts)
            if (ConvexNodeOwner* owner = Lift_nodeOwner(p))
                if (ConvexDynamicNode* node = ai->FindNodeByOwner(owner))
                    static_cast<ConvexNode*>(node)->zones &= ~1u;
    }
    auto* list = w ? static_cast<ZuboSpecialList*>(w->specialList) : nullptr;
    for (ZuboSpecial*& p : parts) {
        // Run-time copies go back to the world's list; other specials are merely forgotten.
        // Clearing the pointer leaves nothing that could reach a deleted part.
        if (p && list && p->IsRunTimeInstance())
            list->Delete(p);
        p = nullptr;
    }
}

int GizmoLift::GetOutputCount() { return 1; }

int GizmoLift::GetOutput(int, int) {
    // Both flags must be set: a lift that is switched on but hidden gives 0.
    return (flags & (kGizmoVisible | kGizmoActive)) == (kGizmoVisible | kGizmoActive) ? 1 : 0;
}

const char* GizmoLift::GetOutputName(int index) { return index == 0 ? "Active" : nullptr; }

int GizmoLift::SetActive(int on) {
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    return 1;
}

int GizmoLift::SetFinished(int finished, int flagsIn) {
    // With bit 0 set this is a question and changes nothing: the answer is nonzero when the call
    // would switch the lift over. For an active lift asked about finished = 1 it is 1, for one
    // already off it is 0.
    if (flagsIn & 1)
        return Lift_active(this) ? finished : !finished;
    SetActive(!finished);
    return 1;
}

void GizmoLift::SetVisible(int on) {
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
    Lift_showParts(this, on);
}

void GizmoLift::SetLayer(int layerIn, int keepHigher) {
    for (ZuboSpecial* p : parts)
        if (p)
            p->SetMinAnimLevel(layerIn, keepHigher);
}

// Puts the lift at the bottom, visible and active. With timer and duration both 0 the first step
// finds the wait over and the lift sets off at once. Height and mode are left alone.
void GizmoLift::Init(WorldInfo*) {
    flags |= kGizmoVisible;
    SetActive(1);
    offset = timer = duration = 0.0f;
    phase = kLiftAtBottom;
    Lift_showParts(this, 1);
    UpdatePlacement();
}

int GizmoLift::LoadData(WorldInfo*, int v) {
    // Sections before version 4 hold a name of 16 bytes and the position here; from version 4 on
    // the data starts at the angle. The extra byte of the buffer keeps the name terminated.
    if (v < 4) {
        char old[17] = {};
        BinFileRead(old, 16);
        std::memset(name, 0, sizeof name);
        std::memcpy(name, old, 16);
        BinFileReadVec(&position);
    }
    angleY = BinFileReadUShort();
    height = BinFileReadByte();
    // Checked after the reads, so on a short file the angle and height have already been
    // overwritten when 0 is returned.
    if (BinFileBytesPastEnd() > 0)
        return 0;
    return v > 1 ? 1 : 2;
}

int GizmoLift::SaveData(GizSaveContext*) {
    // The order must match LoadData: the angle, then the height.
    GizWrite_UShort(angleY);
    GizWrite_UChar(height);
    return 1;
}

void GizmoLift::LoadInstanceData(WorldInfo*, int value) {
    // Older instance data has no height, so nothing is read and the lift keeps the one it has. The
    // value is stored as a whole int, though the field is a byte.
    if (value > 2)
        height = uint8_t(BinFileReadInt());
}

void GizmoLift::SaveInstanceData(GizSaveContext*) { GizWrite_Int(height); }

void GizmoLift_PartMatrix(const GizmoLift* l, int32_t part, QoMtx* out) {
    Gizmo_MtxFromAngles(out, 0, l->angleY, 0);
    out->m[3][0] = l->position.x;
    // The base ignores the offset and stays put. With position.y 2 and offset 1 the platform and
    // the strut stand at 3.0305 and the base at 1.939.
    out->m[3][1] = l->position.y + kLiftPartOffsets[part] + (part == 1 ? 0.0f : l->offset);
    out->m[3][2] = l->position.z;
}

// Must follow each change of offset, position or angle, since the parts hold matrices of their
// own. Parts the level lacks are null and are passed over.
void GizmoLift::UpdatePlacement() {
    for (int32_t i = 0; i < kLiftParts; ++i) {
        ZuboSpecial* p = parts[i];
        if (!p)
            continue;
        QoMtx m;
        GizmoLift_PartMatrix(this, i, &m);
        p->SetWorldMatrix(&m);
        if (p->GetFlags() & kZuboSpecialPhysics)
            if (Entity* body = p->GetBody())
                body->Wake();
        // The level's bodies are made when it links, after this copy: a
        // kinematic body showing the part's special is moved with the part
        // (over the frame, so that what stands on it rides along).
        if (SceneObject* carrier =
                p->definition ? ZuboSpecial_KinematicBodyOf(p->definition->GetHandle()) : nullptr) {
            const VuMtx v{m};
            carrier->SetMatrixEx(&v, GameFrameTime, 0);
        }
    }
}

int GizmoLift::IsHeightAdjustable() { return 1; }

void* GizmoLift::UpdateBuildItArray(WorldInfo*, void*, int) { return nullptr; }

int GizmoLift::AdjustParamAnalog(void* input) {
    if (!input)
        return 0;
    // Just the sign of the second float counts: a call moves the height by one step at most,
    // however far the stick is pushed. Zero leaves it, and the result tells whether it changed.
    const float v = static_cast<const float*>(input)[1];
    const uint8_t before = height;
    if (v > 0.0f && height < kLiftMaxHeight)
        ++height;
    else if (v < 0.0f && height > kLiftMinHeight)
        --height;
    return height != before ? 1 : 0;
}

int GizmoLift::GetParamCount() { return 1; }

int GizmoLift::GetDefaultParam() { return 0; }

int GizmoLift::GetParamHandle(int index, QoVec* out) {
    if (index != 0 || !out)
        return 0;
    *out = {position.x, position.y + kLiftPartOffsets[0] + Top(), position.z};
    return 1;
}

const char* GizmoLift::GetParamName(int index) { return index == 0 ? "Height" : ""; }

float GizmoLift::GetParamValue(int index) { return index == 0 ? float(height) : 0.0f; }

void GizmoLift::SetParamValue(int index, float value) {
    // The fraction is dropped, so 3.9 gives 3. Infinity and NaN leave the height alone, as they
    // have no integer value to convert to.
    if (index == 0 && std::isfinite(value))
        height = uint8_t(int64_t(value) & 0xFF);
}

int GizmoLift::StepParam(int index, int, int up, int down, int, int) {
    if (index != 0)
        return 0;
    const uint8_t before = height;
    height = Lift_clampedStep(height, up, down);
    return height != before ? 1 : 0;
}

// The visible flag isn't touched, so when the cutscene ends a lift that was hidden before stays
// hidden.
void GizmoLift::SetHiddenByCutscene(int on) {
    for (ZuboSpecial* p : parts)
        if (p && p->sceneObject)
            p->sceneObject->SetVisible(on ? 0 : ((flags & kGizmoVisible) ? 1 : 0));
}

// ---------------------------------------------------------------------------
// The cycle

void GizmoLift_Step(GizmoLift* l, float dt) {
    // One step of the cycle: bottom, rising, top, lowering. Each phase counts timer up to
    // duration, and whoever changes the phase must set both for the next one.
    if (!l)
        return;
    const float top = l->Top();
    const bool stay = l->mode == kLiftModeStay;
    if (!Lift_active(l)) {
        // Outside the staying mode a lift switched off freezes where it is, with its timer kept,
        // and goes on from there when switched on again. In the staying mode one already at the
        // bottom has nothing left to do.
        if (!stay || l->phase == kLiftAtBottom)
            return;
        // Switched off in the staying mode: down once, from where it is.
        if (l->phase != kLiftLowering) {
            l->phase = kLiftLowering;
            l->timer = 0.0f;
            l->duration = l->offset * kLiftTimePerMetre;
        }
    }
    const float before = l->offset;
    const char* arrived = nullptr;  // the end of travel this step reached
    switch (l->phase) {
        case kLiftAtBottom:
            l->offset = 0.0f;
            l->timer += dt;
            // A staying lift doesn't wait at the bottom: it rises in the first step in which it is
            // active.
            if (l->timer >= l->duration || stay) {
                l->phase = kLiftRising;
                Lift_sound(l, kLiftSfxStart);
                l->timer = 0.0f;
                l->duration = top * kLiftTimePerMetre;
            }
            break;
        case kLiftRising: {
            bool done = false;
            // With no travel the duration is 0, which would be divided by in the easing. The other
            // branch moves by dt instead and is done at once when top is 0.
            if (l->duration > 0.0f) {
                l->timer += dt;
                done = l->timer >= l->duration;
                if (!done)
                    l->offset = Lift_eased(top, l->timer, l->duration, true);
            } else {
                l->offset += dt;
                done = l->offset >= top;
            }
            if (done) {
                // Set exactly, so that neither rounding nor a long frame leaves the platform short
                // of the end or past it.
                l->offset = top;
                l->timer = 0.0f;
                l->duration = kLiftWait;
                l->phase = kLiftAtTop;
                Lift_sound(l, kLiftSfxStop);
                arrived = "at the top";
            } else {
                // Asked for at each step of the travel except the arriving one, with the lift's
                // own moveSound, so that lifts moving together don't share one.
                Sfx_PlayEx(kLiftSfxMove, &l->position, &l->moveSound, 0);
            }
            break;
        }
        case kLiftAtTop:
            // Top is read afresh at each step, so a lift standing up there follows any change to
            // it.
            l->offset = top;
            // A staying lift runs no timer here and comes down through the switched-off case
            // above.
            if (!stay) {
                l->timer += dt;
                if (l->timer >= l->duration) {
                    l->phase = kLiftLowering;
                    Lift_sound(l, kLiftSfxStart);
                    l->timer = 0.0f;
                    l->duration = top * kLiftTimePerMetre;
                }
            }
            break;
        case kLiftLowering: {
            bool done = false;
            if (l->duration > 0.0f) {
                l->timer += dt;
                done = l->timer >= l->duration;
                if (!done)
                    l->offset = Lift_eased(top, l->timer, l->duration, false);
            } else {
                l->offset -= dt;
                done = l->offset <= 0.0f;
            }
            if (done) {
                l->offset = 0.0f;
                l->timer = 0.0f;
                l->duration = kLiftWait;
                l->phase = kLiftAtBottom;
                Lift_sound(l, kLiftSfxStop);
                arrived = "at the bottom";
            } else {
                Sfx_PlayEx(kLiftSfxMove, &l->position, &l->moveSound, 0);
            }
            break;
        }
        default:
            // An unknown phase restarts the cycle; the offset goes to 0 when the bottom case runs
            // in a later step.
            l->phase = kLiftAtBottom;
            break;
    }
    // A resting lift skips the matrix work and leaves its bodies alone.
    if (l->offset != before)
        l->UpdatePlacement();
    // Recorded once the parts stand where this step put them.
    if (arrived)
        Lift_record(arrived, l);
}

// ---------------------------------------------------------------------------
// The manager

void GizmoLiftManager::PostUpdate(WorldInfo*, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        GizmoLift_Step(Lift_of(g), dt);
}

// The parts' copies are stand-alone objects no scene list draws: each
// visible lift draws its parts where they stand.
void GizmoLiftManager::Draw(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        // The cutscene test is needed because hiding for a cutscene doesn't clear the visible
        // flag.
        if (!(g->flags & kGizmoVisible) || g->IsCutsceneHidden())
            continue;
        for (int32_t i = 0; i < kLiftParts; ++i)
            if (const QoHSpecial* h =
                    Lift_of(g)->parts[i] ? Lift_of(g)->parts[i]->GetHandle() : nullptr) {
                QoMtx m;
                GizmoLift_PartMatrix(Lift_of(g), i, &m);
                QoSpecialDrawAt(h, &m);
            }
    }
}

void* GizmoLiftManager::CreateProgress(WorldInfo*) {
    // Two rows of bits, active and visible, with one bit per lift; with no lifts there is no
    // record, and storing and restoring both accept null.
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateArrays(2, gizmos.GetCount()) : nullptr;
}

void GizmoLiftManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoLift_ResetProgress(world, record);
    int32_t i = 0;
    // Bits go by the lift's place in the list, so restoring needs the lifts in the same order. The
    // third lift, for example, has bit 2 in both rows.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        if (GizmoProgressItem* item = record->Item(0))
            item->SetBit(i, (g->flags & kGizmoActive) ? 1 : 0);
        if (GizmoProgressItem* item = record->Item(1))
            item->SetBit(i, (g->flags & kGizmoVisible) ? 1 : 0);
    }
}

void GizmoLiftManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoLift* l = Lift_of(g);
        // The point in the cycle isn't stored, so each lift starts again from the bottom. Without
        // a record it stays as Init leaves it, active and visible; this must come before the
        // flags, because Init sets both.
        l->Init(world);
        if (!record)
            continue;
        const GizmoProgressItem* a = record->Item(0);
        const GizmoProgressItem* v = record->Item(1);
        l->SetActive(a && a->GetBit(i));
        l->SetVisible(v && v->GetBit(i));
    }
}

int GizmoLiftManager::GetSectionVersion() { return kLiftSectionVersion; }

void GizmoLiftManager::OnSceneReset(void* aiManager) {
    auto* ai = static_cast<AIManager*>(aiManager);
    if (!ai)
        return;
    // Only the platform asks for a node, being the part that is stood on. OnSceneLinked finds that
    // node again by the same owner.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (ConvexNodeOwner* owner = Lift_nodeOwner(Lift_of(g)->parts[0]))
            ai->GetDynamicNodeFor(owner);
}

// Builds the ways on and off each lift: jumps to nearby lifts in the first group, jumps to and
// from the ground in the second, then links for the moving platform's node. A lift without a
// platform gets none of them.
void GizmoLiftManager::OnSceneLinked(void* aiManager) {
    auto* ai = static_cast<AIManager*>(aiManager);
    if (!ai)
        return;
    const float probe = NamedSetups_GetStandardHeight();
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoLift* l = Lift_of(g);
        if (!l->parts[0])
            continue;
        Game_ConvexEdgePtrList* groups[2] = {ai->NewEdgeGroup(true, kLiftGroupValueA),
                                             ai->NewEdgeGroup(true, kLiftGroupValueB)};
        for (Game_ConvexEdgePtrList* group : groups)
            if (group)
                group->SetName(l->name);
        if (groups[0] && groups[0]->IsAuto())
            static_cast<AutoEdgeGroup*>(groups[0])->radius = kLiftGroupRadius;
        // A platform of one by one stands in when the part has no handle to take bounds from.
        QoVec lo = {-0.5f, 0.0f, -0.5f};
        QoVec hi = {0.5f, 0.0f, 0.5f};
        if (const QoHSpecial* h = l->parts[0]->GetHandle())
            QoSpecialGetBounds(h, &lo, &hi);
        const float w = hi.x - lo.x;
        const float d = hi.z - lo.z;
        ConvexNode* node = Lift_nodeBelow(ai, l->position, probe);
        // Without a node below there is nothing to link from. The two groups exist by now and stay
        // empty.
        if (!node)
            continue;
        VuVec from = Lift_vu(l->position);
        node->ProjectOnto(&from);
        const uint32_t owner = Lift_ownerWord(l);
        // Nodes already linked from this lift, so that a wide node isn't linked twice when several
        // probes land on it. Past 16 nodes no more are noted, which keeps the array within its
        // bounds.
        ConvexNode* linked[16] = {};
        int32_t linkedCount = 0;
        const auto known = [&](const ConvexNode* n) {
            for (int32_t i = 0; i < linkedCount; ++i)
                if (linked[i] == n)
                    return true;
            return false;
        };
        const auto remember = [&](ConvexNode* n) {
            if (linkedCount < 16)
                linked[linkedCount++] = n;
        };
        // Neighbouring lifts: a jump across.
        for (GizmoBase* o = gizmos.Head(); o; o = o->Next()) {
            if (o == g)
                continue;
            const float dx = o->position.x - l->position.x;
            const float dz = o->position.z - l->position.z;
            const float sq = dx * dx + dz * dz;
            if (sq > kLiftNeighbourReachSqr)
                continue;
            ConvexNode* other = Lift_nodeBelow(ai, o->position, 0.1f);
            // Two lifts over the same node need no link between them.
            if (!other || other == node)
                continue;
            VuVec to = Lift_vu(o->position);
            other->ProjectOnto(&to);
            // The link runs one way; the way back is added when the outer loop reaches the other
            // lift.
            if (ConvexLink* link =
                    ai->AddDynamicLink(node, other, from, to, kLiftLinkWidth, kLiftLinkWidth, 0.0f,
                                       0.0f, kGameLinkJump | kGameLinkDoubleJump,
                                       sq < kLiftNeighbourCloseSqr ? 0.05f : 0.5f, owner, false)) {
                if (groups[0])
                    groups[0]->AddEdge(static_cast<ConvexEdge*>(link));
                remember(other);
            }
        }
        // The ground round the lift, one, two and three platform sizes out.
        const QoVec sides[4] = {{w, 0, 0}, {-w, 0, 0}, {0, 0, d}, {0, 0, -d}};
        bool sideDone[4] = {};
        // Nearer rings are tried on all four sides first, and a side is done once it has a link.
        // For a platform 1 wide at x = 10 the +x side looks at 11, 12 and 13, and the links from
        // 12 on also allow a double jump.
        for (int32_t k = 1; k <= 3; ++k)
            for (int32_t s = 0; s < 4; ++s) {
                if (sideDone[s])
                    continue;
                const QoVec at = {l->position.x + sides[s].x * float(k), l->position.y,
                                  l->position.z + sides[s].z * float(k)};
                ConvexNode* found = Lift_nodeBelow(ai, at, probe);
                if (!found || found == node || known(found))
                    continue;
                VuVec to = Lift_vu(at);
                found->ProjectOnto(&to);
                const uint32_t jump =
                    kGameLinkNoDestCheck | kGameLinkJump | (k > 1 ? kGameLinkDoubleJump : 0u);
                if (ConvexLink* link =
                        ai->AddDynamicLink(node, found, from, to, kLiftLinkWidth, kLiftLinkWidth,
                                           0.0f, 0.0f, jump, 0.6f, owner, false)) {
                    if (groups[1])
                        groups[1]->AddEdge(static_cast<ConvexEdge*>(link));
                    // The way back up needs ground no more than 0.4 below the start: ground 0.3
                    // lower gets both links, ground 0.5 lower just the one down. Ground above the
                    // start passes too, as the difference is negative.
                    if (from.y - to.y <= kLiftMaxDrop)
                        if (ConvexLink* back = ai->AddDynamicLink(
                                found, node, to, from, kLiftLinkWidth, kLiftLinkWidth, 0.0f, 0.0f,
                                jump, 0.6f, owner, false))
                            if (groups[1])
                                groups[1]->AddEdge(static_cast<ConvexEdge*>(back));
                    remember(found);
                    sideDone[s] = true;
                }
            }
        // The platform's own node, carried up and down, links to the ground
        // round it as a moving platform does.
        if (ConvexNodeOwner* ownerObject = Lift_nodeOwner(l->parts[0]))
            if (ConvexDynamicNode* carried = ai->FindNodeByOwner(ownerObject)) {
                Game_ConvexEdgePtrList* group = groups[0];
                NamedObject_LinkAround(ai, l, &group, static_cast<ConvexNode*>(carried), 0.35f,
                                       0.3f, 0.5f, 4, kLiftLinkWidth, kLiftLinkWidth, kGameLinkJump,
                                       kGameLinkJump, nullptr, false, 10000.0f, 0xF, 15);
            }
    }
}

void GizmoLiftManager::OnGizmoDeleted(GizmoBase*) {}

GizmoBase* GizmoLiftManager::CreateGizmo(WorldInfo* world, const QoVec*, uint16_t) {
    auto* l = new GizmoLift;
    if (!l)
        return nullptr;
    auto* list = world ? static_cast<ZuboSpecialList*>(world->specialList) : nullptr;
    // A part the level doesn't have is left out, and without a world or its list the lift has no
    // parts at all. The copies belong to the lift until its destructor gives them back.
    for (int32_t i = 0; i < kLiftParts && list; ++i) {
        const ZuboSpecial* definition = Transport_LevelSpecial(world, kLiftPartNames[i]);
        if (definition)
            l->parts[i] = list->Add(definition, nullptr, nullptr, 0);
    }
    return l;
}

GizmoBase* GizmoLiftManager::CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                                        uint16_t, uint16_t yaw, uint16_t, void*) {
    GizmoLift* from = GizmoLift_From(source);
    GizmoLiftManager* m = GizmoLift_GetManager(world);
    if (!from || !m)
        return nullptr;
    // The copy goes through the manager of the given world, which need not be this one. Height is
    // what carries over from the source; the place and turn come from the caller.
    GizmoLift* l = GizmoLift_From(m->AddGizmo(world, position, yaw, 0));
    if (l)
        l->height = from->height;
    return l;
}

int GizmoLiftManager::DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX,
                                  uint16_t angleY, uint16_t angleZ, float scale, uint32_t, int flag,
                                  float heightIn) {
    GizmoLift* l = GizmoLift_From(gizmo);
    if (!l || !position)
        return 1;
    // A height given by the caller takes the place of the lift's own, so a preview can show one
    // not yet set.
    const float h = heightIn > 0.0f ? heightIn : float(l->height);
    QoMtx turn;
    Gizmo_MtxFromAngles(&turn, angleX, angleY, angleZ);
    const auto placed = [&](float y) {
        QoMtx m = turn;
        for (int r = 0; r < 3 && scale != 1.0f; ++r)
            for (int c = 0; c < 3; ++c)
                m.m[r][c] *= scale;
        // The part is moved along the turned up axis, so a tilted lift stays in one piece. The
        // unscaled turn is used because y already includes the scale.
        m.m[3][0] = position->x + turn.m[1][0] * y;
        m.m[3][1] = position->y + turn.m[1][1] * y;
        m.m[3][2] = position->z + turn.m[1][2] * y;
        return m;
    };
    for (int32_t i = 0; i < kLiftParts; ++i) {
        if (i == 2 && flag)
            continue;
        if (!QoSpecialExists(&partHandles[i]))
            continue;
        const float y = kLiftPartOffsets[i] * scale + (i == 1 ? 0.0f : scale * h * kLiftUnit);
        const QoMtx m = placed(y);
        QoSpecialDraw(&partHandles[i], &m, 0);
        if (i != 0)
            continue;
        float at = y + scale * kLiftUnit;
        // Fills the column from the top down with the longest piece that fits. A height of 5 needs
        // 7 units, drawn as 4, 2 and 1. This belongs to the platform's pass, so without a platform
        // there is no column.
        for (int32_t left = int32_t(h) + 2; left > 0;) {
            const int32_t units = left >= 8 ? 8 : left >= 4 ? 4 : left >= 2 ? 2 : 1;
            const int32_t piece = units == 8 ? 3 : units == 4 ? 2 : units == 2 ? 1 : 0;
            if (struts[piece])
                if (const QoHSpecial* sh = struts[piece]->GetHandle()) {
                    const QoMtx sm = placed(at);
                    QoSpecialDraw(sh, &sm, 0);
                }
            // Done even when the piece is missing from the level, so that the ones below keep
            // their places.
            at -= scale * float(units) * kLiftUnit;
            left -= units;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The kind

GizmoLift* GizmoLift_From(const void* gizmo) {
    auto* header = static_cast<const GIZMO*>(gizmo);
    // The test for a negative kind must stay: cut to a byte, -1 becomes 255 and could match a
    // gizmo's index.
    if (!header || !header->classFlag || GizKind_Lift < 0 ||
        header->kindIndex != uint8_t(GizKind_Lift))
        return nullptr;
    return static_cast<GizmoLift*>(static_cast<GizmoBase*>(const_cast<GIZMO*>(header)));
}

GizmoLiftManager* GizmoLift_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Lift < 0)
        return nullptr;
    // Gives null if the manager stored under the kind is of another class.
    return dynamic_cast<GizmoLiftManager*>(Gizmos_GetManager(world->gizmos, GizKind_Lift));
}

int32_t GizLift_StateWord(const GIZMO* lift) {
    const GizmoLift* l = GizmoLift_From(lift);
    // Anything that isn't a lift gives 0, so the result alone doesn't tell whether there was one.
    return l ? l->phase : 0;
}

void GizmoLift_ResetProgress(WorldInfo*, void* progress) {
    // Both rows start as ones, matching Init: a lift with nothing stored is active and visible.
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

GizmoManager* GizmoLiftManager_Create(WorldInfo* world) {
    // The kind must have been numbered by GizmoLift_Describe first, and the number must fit the
    // table of kinds.
    if (GizKind_Lift < 0 || GizKind_Lift >= kGizTypeMaxKinds)
        return nullptr;
    auto* m = new GizmoLiftManager(world, uint16_t(GizKind_Lift));
    // Without a world the manager is still made, but its preview handles and struts aren't looked
    // up.
    if (!m || !world)
        return m;
    for (int32_t i = 0; i < kLiftParts; ++i)
        Level_FindSceneObject(nullptr, world, &m->partHandles[i], kLiftPartNames[i]);
    for (int32_t i = 0; i < 4; ++i)
        m->struts[i] = Transport_LevelSpecial(world, kLiftStrutNames[i]);
    return m;
}

void GizmoLift_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Lift";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoLiftManager_Create;
    desc->callbacks.progressDefaults = GizmoLift_ResetProgress;
    desc->callbacks.flags = 0x182;
    // The number given here is what lifts are recognised by afterwards, so it has to agree with
    // the place the kind is registered at.
    GizKind_Lift = kind;
}
