/*
 * Runs winch stations that a character operates to wind an obstacle or drive another character.
 * Loading fills a station from its record, then PostLoad resolves its target by name and creates
 * its scene objects from the specials that ResetForLoad looked up. In play
 * GizmoTechno_UpdateCharacter puts a character into the Techno state with the station as its
 * context object. The manager's Update rebuilds operators, in-use flags and the driven-character
 * list from those states, and PostUpdate relies on that when it winds the target and poses the
 * parts. Handle ownership moves from a character's capability bit to a station flag, which
 * progress records keep.
 */
#include "game/gizmokinds/GizTechno.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/GameObjects.h"
#include "game/characters/RemoteControl.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/LevelObjectNames.h"
#include "game/levels/PropGroups.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstring>

// The winch: the operator stands 0.6 in front of the station.
const TechnoType TechnoTypes[kTechnoTypeCount] = {
    {"Winch",
     {0.0f, 0.0f, 0.6f},
     255,
     0,
     "techno_wind",
     -1,
     {{kTechnoWinchSpecials + 0, 3, 1, 0, {}},
      {kTechnoWinchSpecials + 1, 3, 1, 0, {}},
      {kTechnoWinchSpecials + 2, 3, 1, 0, {}},
      {kTechnoWinchSpecials + 3, 3, 1, 0, {}}},
     {{kTechnoWinchSpecials + 4, 2, 0, 0, {}}, {kTechnoWinchSpecials + 5, 2, 0, 0, {}}},
     -1},
};

namespace {

// GizmoTechno::LoadData rejects records below this version, and SaveData writes the layout that
// goes with it, so a change to the field order touches all three places.
constexpr int32_t kGizTechnoSectionVersion = 10;
// One bit array each for active, visible and handle attached, in that order; StoreProgress and
// RestoreProgress index them by the same numbers.
constexpr int32_t kGizTechnoProgressArrays = 3;
constexpr int32_t kGizTechnoDrivenMax = 8;
// Added to the character's radius to get its reach: a radius of 0.2 reaches 0.5 from the handle
// point.
constexpr float kGizTechnoReachPad = 0.3f;
constexpr int32_t kGizTechnoHintFind = 12;
constexpr int32_t kGizTechnoHintAttach = 13;
constexpr int32_t kGizTechnoHintWind = 14;
constexpr int32_t kGizTechnoRefuseSfx = 71;
constexpr int32_t kGizTechnoWindSfx = 189;
// Set in a character's capabilityMask while it carries a loose handle; attaching the handle to a
// station clears it.
constexpr uint64_t kGizTechnoHandleCapability = 0x400;
constexpr int32_t kGizTechnoRestRate = 0x20000;
// Glow change per second, so a full fade from 0 to 1 takes a third of a second; a frame of 0.05 s
// allows a step of 0.15.
constexpr float kGizTechnoFadeRate = 3.0f;
// The full swing of a gate in 65536ths of a turn: 29127 is about 160 degrees.
constexpr float kGizTechnoGateSwing = 29127.0f;
// Kept squared because it is compared with a squared distance, which spares the square root.
constexpr float kGizTechnoGlowReachSq = 1.5f * 1.5f;

// The characters the stations drive this frame.
GameObject* GizTechno_driven[kGizTechnoDrivenMax] = {};
// Emptied and refilled by each GizmoTechnoManager::Update, so Char_IsTechnoDriven answers for the
// latest Update. Entries at or past this count are stale pointers and must not be read.
int32_t GizTechno_drivenCount = 0;

// Reads a string from the gizmo section, false when it fails. The buffer is cleared first, so a
// failed read with nothing left leaves an empty string rather than old bytes.
bool GizTechno_readString(char* buffer, int32_t capacity) {
    std::memset(buffer, 0, size_t(capacity));
    if (GizLoad_BytesLeft() < 1)
        return false;
    // A negative count of bytes left means the string ran over the end of the section, which fails
    // it even if the read itself succeeded.
    return GizRead_String(buffer, capacity) >= 0 && GizLoad_BytesLeft() >= 0;
}

// A negative context id means the state is not registered; without that test it would be compared
// with the character's state as if it were a real one.
bool GizTechno_inState(const GameObject* ch) {
    return CharContextId_Techno >= 0 && leap::In(ch, CharContextId_Techno);
}

// How far from the handle point a character can still use a station.
float GizTechno_reach(const GameObject* ch) { return ch->radius + kGizTechnoReachPad; }

// A level special drawn at a pose of the station.
void GizTechno_drawSpecial(WorldInfo* world, int32_t special, const QoMtx* m) {
    const QoHSpecial* h = GameDraw_Special(world, special, nullptr);
    if (h)
        GameDraw.specialDraw(h, m, nullptr);
}

// The level's special of a registry id (-1 none): null when the level has
// none of that name.
ZuboSpecial* GizTechno_levelSpecial(WorldInfo* world, int16_t id) {
    return id >= 0 ? Level_FindSpecial(nullptr, world, GameSpecials_GetName(id)) : nullptr;
}

// Height is ignored, and the result is squared: compare it with a squared range.
float GizTechno_flatDistSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

}  // namespace

// Matches without regard to case. A null, empty or unknown name gives the first type, so the
// result is not null and a record with a strange type name still loads, as a winch.
const TechnoType* TechnoType_Find(const char* name) {
    if (name && name[0])
        for (const TechnoType& t : TechnoTypes)
            if (QoStrICmp(t.name, name) == 0)
                return &t;
    return &TechnoTypes[0];
}

// ---------------------------------------------------------------------------
// The gizmo

GizmoTechno* GizmoTechno_From(GizmoBase* gizmo) { return dynamic_cast<GizmoTechno*>(gizmo); }

// The result points into the gizmo itself, so it must not be kept beyond the gizmo's life.
TechnoGizmo* TechnoGizmo_Of(GizmoBase* gizmo) {
    GizmoTechno* t = GizmoTechno_From(gizmo);
    return t ? &t->link : nullptr;
}

// The obstacle this station winds, or null when it is set up for another use, its target is
// unresolved, or the target gizmo is of a different kind. Callers take null as "nothing to wind",
// not as an error.
GizmoObstacle* GizmoTechno::TargetObstacle() const {
    if (targetUse != 3 || link.targetKind != kTechnoTargetGizmo)
        return nullptr;
    // The link holds an untyped pointer that stands for a GIZMO, so it is cast back to that type
    // first and only then down to GizmoBase; a direct cast from void to GizmoBase would skip any
    // pointer adjustment between the two.
    return GizmoObstacle_From(static_cast<GizmoBase*>(static_cast<GIZMO*>(link.target)));
}

namespace {

// A player carrying a handle stands near the station.
bool GizTechno_handleCarrierNear(const GizmoTechno* t) {
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        const GameObject* c = &GameObjects[i];
        if ((c->charFlags & kCharFlagPlayerControlled) && (c->charFlags & kCharFlagInUse) &&
            (c->capabilityMask & kGizTechnoHandleCapability) &&
            GizTechno_flatDistSq(c->pos, t->position) < kGizTechnoGlowReachSq)
            return true;
    }
    return false;
}

}  // namespace

// Turns the progress of the operator's wind animation into a part angle, so the crank follows the
// hands. Gives 0 and leaves *angle alone when there is no model, no playing frame or an animation
// of one frame or less.
int32_t GizmoTechno_WindTurn(const GizmoTechno* t, GameObject* ch, int32_t* angle) {
    if (!t || !ch || !t->type || !ch->model)
        return 0;
    const int32_t anim = ch->ctx.ctxAnim;
    float* frame = anim >= 0 ? CharAnimPlayer_GetFramePtr(&ch->anim, anim, 1, 0) : nullptr;
    const float frames = anim >= 0 ? CharModel_GetAnimFrames(ch->model, anim) : 0.0f;
    // Written as a negated comparison so that a NaN length is refused too; a length of 1 would
    // divide by zero below.
    if (!frame || !(frames > 1.0f))
        return 0;
    // The last frame counts as a full turn. With 31 frames, frame 15 gives 15 / 30 * 65536 =
    // 32768; a half-turn type halves that to 16384, and a reversed one negates it, which the mask
    // below turns into 49152 for a base angle of 0. At frame 30 the 65536 wraps to 0, so the loop
    // closes without a jump.
    int32_t a = int32_t(*frame / (frames - 1.0f) * 65536.0f);
    if (t->type->flags & kTechnoHalfTurn)
        a /= 2;
    if (t->type->flags & kTechnoReversed)
        a = -a;
    if (angle)
        *angle = (a + t->type->parts[0].baseAngle) & 0xFFFF;
    return 1;
}

// Eases the gate with a half cosine, slow at both ends. An opening of 0 gives 0, 0.25 gives about
// 4265, 0.5 about 14563 and 1 the full swing of 29127. Expects gateOpen within 0 to 1; past 1 the
// cosine would swing the gate back.
uint16_t GizmoTechno_GateAngle(float gateOpen) {
    const float f = 1.0f - (std::cos(gateOpen * 3.14159265f) + 1.0f) * 0.5f;
    return uint16_t(int32_t(f * kGizTechnoGateSwing));
}

// World pose of one gate: its rest pose from PartMatrix with the opening swing put in front. An
// index out of range leaves the matrix untouched.
void GizmoTechno::GateMatrix(int32_t index, QoMtx* matrix) const {
    if (!matrix || index < 0 || index >= kTechnoGates)
        return;
    PartMatrix(index, matrix, 0, 1);
    // The gates swing open by gateOpen, the second the other way.
    const uint16_t swing = GizmoTechno_GateAngle(gateOpen);
    QoMtx r, out;
    // The negated swing wraps to 16 bits, so 14563 becomes 50973, the same angle the other way
    // round.
    QoMtxSetRotY(&r, index == 0 ? swing : uint16_t(-swing));
    // The swing is the left factor and so acts first, about the gate's own origin; with the
    // factors exchanged the gate would orbit the world origin. The product goes to a separate
    // matrix because the destination is also an operand.
    QoMtxMul(&out, &r, matrix);
    *matrix = out;
}

// Moves the scene objects the station owns to their current poses. Slots without an object are
// skipped here and drawn by GizmoTechnoManager::Draw instead.
void GizmoTechno::PlaceParts() {
    for (int32_t i = 0; i < kTechnoParts; ++i)
        if (parts[i]) {
            QoMtx m;
            PartMatrix(i, &m, 0);
            parts[i]->SetWorldMatrix(&m);
        }
    for (int32_t i = 0; i < kTechnoGates; ++i)
        if (gates[i]) {
            QoMtx m;
            GateMatrix(i, &m);
            gates[i]->SetWorldMatrix(&m);
        }
}

int GizmoTechno::GetOutputCount() { return 3; }

// All three outputs read 0 while the station is hidden, inactive or without a target, even "Got
// Handle" with the handle attached.
int GizmoTechno::GetOutput(int index, int) {
    if (!Shown() || !Active() || !link.target)
        return 0;
    switch (index) {
        case 0:
            if (targetUse == 1)
                return (runFlags & kTechnoStationActive) ? 1 : 0;
            // An obstacle target reports active while it stands at its end position, so the output
            // drops again once the obstacle runs back.
            if (const GizmoObstacle* o = TargetObstacle())
                return o->AtEnd() ? 1 : 0;
            return 0;
        case 1:
            if (!operatorChar)
                return 0;
            // For a player the held button is enough, so the output stays 1 at the end of the
            // obstacle's travel, where the wind speed is 0. An AI operator has no button and
            // counts only while it really winds; there the output falls to 0.
            return leap::IsPlayer(operatorChar)
                       ? ((leap::Held(operatorChar) & kPadInputCarry) || windSpeed > 0.0f ? 1 : 0)
                       : (windSpeed != 0.0f ? 1 : 0);
        case 2:
            return (runFlags & kTechnoStationHandle) ? 1 : 0;
        default:
            return 0;
    }
}

const char* GizmoTechno::GetOutputName(int index) {
    switch (index) {
        case 0:
            return "Active";
        case 1:
            return "Special Button Down";
        case 2:
            return "Got Handle";
        default:
            return "Unknown";
    }
}

// Keeps the scene objects and the visible flag in step. The handle is switched here with the rest,
// but the next Update of a shown station sets it again from the handle flag.
void GizmoTechno::SetVisible(int on) {
    for (ZuboSpecial* s : parts)
        if (s && s->sceneObject)
            s->sceneObject->SetVisible(on ? 1 : 0);
    for (ZuboSpecial* s : gates)
        if (s && s->sceneObject)
            s->sceneObject->SetVisible(on ? 1 : 0);
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
}

// Works out where the operator stands: the type's offset turned by the station's yaw, then dropped
// onto the floor. With the winch's offset of 0.6 along z and angleY 16384 (a quarter turn), the
// point lies 0.6 along x from the station. Depends on type, position and angleY, so it has to run
// again when one of them changes.
void GizmoTechno::PlaceHandlePoint() {
    const QoVec o = type ? type->handleOffset : QoVec{};
    const float a = float(angleY) * (6.2831853f / 65536.0f);
    handlePoint = {position.x + o.x * std::cos(a) + o.z * std::sin(a), position.y + o.y,
                   position.z - o.x * std::sin(a) + o.z * std::cos(a)};
    // A probe result of 2000000 means no ground was found; the point then keeps the height of the
    // station plus the offset.
    const float h = ProbeGroundHeight(nullptr, &handlePoint, 0.2f, 0);
    if (h != 2000000.0f)
        handlePoint.y = h;
    // Lifted slightly so the point does not lie exactly in the floor.
    handlePoint.y += 0.005f;
}

// Puts the station into its starting state. RestoreProgress calls it before it applies the saved
// bits, so whatever is reset here must either be in the progress record or be fine to lose.
void GizmoTechno::Init(WorldInfo* world) {
    (void)world;
    PlaceHandlePoint();
    gateOpen = 0.0f;
    flags |= kGizmoVisible | kGizmoActive;
    // Drops all run flags but the in-use one; the handle flag is then set again from the file
    // flags.
    runFlags = uint8_t(runFlags & kTechnoStationInUse);
    if (!(technoFlags & kTechnoNoHandle))
        runFlags |= kTechnoStationHandle;
    // A random start angle; without an operator PostUpdate turns the parts from here back to 0.
    partAngle = uint16_t(Rand16() & 0xFFFF);
    QoStrNCpy(link.targetName, fileTargetName, kTechnoTargetNameSize);
    glow = glow2 = 0.0f;
    QoMtxSetRotY(&baseMatrix, angleY);
    baseMatrix.m[3][0] = position.x;
    baseMatrix.m[3][1] = position.y;
    baseMatrix.m[3][2] = position.z;
}

// Builds the pose of a part, or of a gate when gate is set. With local 0 the matrix is output only
// and receives the world pose, part first and then baseMatrix. With local set the caller's matrix
// is an operand and must be filled in beforehand. Without a type or with a bad index nothing is
// written, so callers with an uninitialised matrix must check both first.
void GizmoTechno::PartMatrix(int32_t index, QoMtx* matrix, int32_t local, int32_t gate) const {
    if (!matrix || !type || index < 0 || index >= (gate ? kTechnoGates : kTechnoParts))
        return;
    const TechnoPartEntry& e = gate ? type->gates[index] : type->parts[index];
    // partAngle is scaled per part, so one crank angle can drive parts at different rates: with a
    // base of 0 and a multiplier of 2, 16384 turns the part by 32768. The sum may leave 16 bits or
    // go negative; the masks below wrap it.
    int32_t angle = e.baseAngle + e.multiplier * partAngle;
    if (e.axis < 0)
        angle = -angle;
    // The sign of the axis gives the direction and its size the axis: 1 is x, 2 is y, anything
    // else z. So -3 turns about z backwards.
    const int32_t axis = e.axis < 0 ? -e.axis : e.axis;
    QoMtx r;
    if (axis == 1)
        QoMtxSetRotX(&r, angle & 0xFFFF);
    else if (axis == 2)
        QoMtxSetRotY(&r, angle & 0xFFFF);
    else
        QoMtxSetRotZ(&r, angle & 0xFFFF);
    // The offset goes in after the rotation is set, so the part turns about its own origin and is
    // then moved to its place on the station.
    r.m[3][0] = e.offset.x;
    r.m[3][1] = e.offset.y;
    r.m[3][2] = e.offset.z;
    QoMtx out;
    if (local) {
        QoMtxMul(&out, matrix, &r);
    } else {
        QoMtxMul(&out, &r, &baseMatrix);
    }
    *matrix = out;
}

// Reads the fields in the order SaveData writes them. A result of 0 fails the record, which may by
// then be partly filled. The target is only a name at this point; PostLoad finds the object.
int GizmoTechno::LoadData(WorldInfo*, int version) {
    // Reads past the end of the section fail the record.
    const int64_t pastEnd = BinFileBytesPastEnd();
    if (version < kGizTechnoSectionVersion)
        return 0;
    angleY = BinFileReadUShort();
    char text[64];
    if (!GizTechno_readString(text, sizeof text))
        return 0;
    type = TechnoType_Find(text);
    targetUse = BinFileReadByte();
    // The target's name: a count and that many bytes, bounded by the
    // section and cut to the field.
    const int32_t n = BinFileReadInt();
    // Checked before the loop, so a damaged count can neither be negative nor run the reads past
    // the section.
    if (n < 0 || GizLoad_BytesLeft() < n)
        return 0;
    std::memset(fileTargetName, 0, sizeof fileTargetName);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = BinFileReadByte();
        // Bytes that do not fit are still read and dropped, otherwise the fields after the name
        // would be read from the wrong place. The last byte of the field stays 0 from the clear
        // above.
        if (i < kTechnoTargetNameSize - 1)
            fileTargetName[i] = char(c);
    }
    QoStrNCpy(link.targetName, fileTargetName, kTechnoTargetNameSize);
    useMode = BinFileReadByte();
    windRate = BinFileReadFloat();
    technoFlags = BinFileReadInt();
    range = BinFileReadFloat();
    // A type can force its use mode over the one in the file; 255 means it leaves the file's value
    // alone.
    if (type && type->useMode != 255)
        useMode = type->useMode;
    return BinFileBytesPastEnd() == pastEnd ? 1 : 0;
}

int GizmoTechno::SaveData(GizSaveContext*) {
    GizWrite_UShort(angleY);
    GizWrite_String(type ? type->name : nullptr);
    GizWrite_UChar(targetUse);
    // The count includes the terminating zero: a four-letter name is written as 5 and five bytes,
    // an empty one as 1 and a single zero. The bounded length keeps the write inside the field
    // even if no terminator is there.
    const int32_t n = int32_t(strnlen(fileTargetName, sizeof fileTargetName - 1)) + 1;
    GizWrite_Int(n);
    GizWrite_Bytes(fileTargetName, n);
    GizWrite_UChar(useMode);
    GizWrite_Float(windRate);
    GizWrite_Int(technoFlags);
    GizWrite_Float(range);
    return 1;
}

// Call after the position or yaw has changed. The base matrix is rebuilt before PlaceParts, which
// would otherwise pose the parts at the old place. Run flags and handle are left as they are,
// unlike in Init.
void GizmoTechno::UpdatePlacement() {
    PlaceHandlePoint();
    QoMtxSetRotY(&baseMatrix, angleY);
    baseMatrix.m[3][0] = position.x;
    baseMatrix.m[3][1] = position.y;
    baseMatrix.m[3][2] = position.z;
    PlaceParts();
}

// ---------------------------------------------------------------------------
// The manager

GizmoTechnoManager* GizTechno_GetManager(const WorldInfo* world) {
    // The kind id is set by GizTechno_Describe; before that there is no manager to look up.
    if (!world || !world->gizmos || GizKind_Techno < 0)
        return nullptr;
    return dynamic_cast<GizmoTechnoManager*>(Gizmos_GetManager(world->gizmos, GizKind_Techno));
}

int GizmoTechnoManager::GetSectionVersion() { return kGizTechnoSectionVersion; }

void GizmoTechnoManager::PrepareLoad(WorldInfo*) {}

GizmoBase* GizmoTechnoManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoTechno;
}

// Copies what a record holds, the settings and the target's name. The resolved target, scene
// objects, operator and run flags are not taken over from the source, so the copy does not share
// objects with it.
GizmoBase* GizmoTechnoManager::CloneGizmo(WorldInfo* w, GizmoBase* source, const QoVec* position,
                                          uint16_t, uint16_t yaw, uint16_t, void*) {
    GizmoTechno* from = GizmoTechno_From(source);
    if (!w || !from)
        return nullptr;
    GizmoTechno* t = GizmoTechno_From(AddGizmo(w, position, yaw, 0));
    if (!t)
        return nullptr;
    t->type = from->type;
    t->targetUse = from->targetUse;
    std::memcpy(t->fileTargetName, from->fileTargetName, sizeof t->fileTargetName);
    std::memcpy(t->link.targetName, from->fileTargetName, sizeof t->link.targetName);
    t->useMode = from->useMode;
    t->windRate = from->windRate;
    t->technoFlags = from->technoFlags;
    t->range = from->range;
    return t;
}

// Looks up the level's specials once per type so that PostLoad need not search by name for each
// station. It has to run before PostLoad; slots stay null where the type has no special or the
// level has none of that name.
void GizmoTechnoManager::ResetForLoad(WorldInfo* world) {
    for (int32_t slot = 0; slot < kTypeSlots; ++slot) {
        const TechnoType& type = TechnoTypes[slot];
        for (int32_t i = 0; i < kTechnoParts; ++i)
            typeParts[slot][i] = GizTechno_levelSpecial(world, type.parts[i].special);
        for (int32_t i = 0; i < kTechnoGates; ++i)
            typeGates[slot][i] = GizTechno_levelSpecial(world, type.gates[i].special);
    }
}

// Completes the stations once they are loaded: finds their targets and gives them scene objects of
// their own.
void GizmoTechnoManager::PostLoad(WorldInfo* world) {
    auto* list = world ? static_cast<ZuboSpecialList*>(world->specialList) : nullptr;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTechno* t = GizmoTechno_From(g);
        if (!t)
            continue;
        t->link.targetKind = kTechnoTargetNone;
        TechnoTarget_Resolve(world, &t->link);
        // The slot is the type's index in TechnoTypes, so type must point into that table.
        const int32_t slot = t->type ? int32_t(t->type - TechnoTypes) : -1;
        if (!list || slot < 0 || slot >= kTypeSlots)
            continue;
        // Filled slots are skipped, so a second call does not add the same objects again.
        for (int32_t i = 0; i < kTechnoParts; ++i)
            if (!t->parts[i] && typeParts[slot][i]) {
                QoMtx m;
                t->PartMatrix(i, &m, 0);
                t->parts[i] = list->Add(typeParts[slot][i], &m, t, 0);
            }
        for (int32_t i = 0; i < kTechnoGates; ++i)
            if (!t->gates[i] && typeGates[slot][i]) {
                QoMtx m;
                t->GateMatrix(i, &m);
                t->gates[i] = list->Add(typeGates[slot][i], &m, t, 0);
            }
    }
}

// Clears the links to a gizmo that goes away, so that no station winds a dangling pointer. With
// the target null, the station refuses to be wound and its outputs read 0.
void GizmoTechnoManager::OnGizmoRemoved(GizmoBase* gizmo) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTechno* t = GizmoTechno_From(g);
        if (t && t->targetUse == 3 && t->link.target == static_cast<GIZMO*>(gizmo)) {
            t->link.target = nullptr;
            t->link.targetKind = kTechnoTargetNone;
            t->targetUse = 0;
        }
    }
}

// Works in two passes: the first forgets last frame's operators, the second finds them again from
// the characters' states. The character state is thus the one source for who operates what, and a
// station is free again without being told when its operator dies or leaves.
void GizmoTechnoManager::Update(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTechno* t = GizmoTechno_From(g);
        if (!t || !t->Shown())
            continue;
        if (ZuboSpecial* handle = t->parts[3]; handle && handle->sceneObject)
            handle->sceneObject->SetVisible((t->runFlags & kTechnoStationHandle) ? 1 : 0);
        t->runFlags = uint8_t(t->runFlags & ~(kTechnoStationInUse | kTechnoStationSilent));
        t->operatorChar = nullptr;
        t->windSpeed = 0.0f;
    }
    GizTechno_drivenCount = 0;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (!(c->charFlags & kCharFlagInUse) || !(c->charFlags & kCharFlagActive) || c->deadKind ||
            !GizTechno_inState(c))
            continue;
        GizmoTechno* t = GizmoTechno_OfCharacter(c);
        if (!t)
            continue;
        // Should two characters hold the same station, the later one in the object table becomes
        // the operator.
        t->operatorChar = c;
        t->runFlags |= kTechnoStationInUse;
        // A station that drives a character lists it here for Char_IsTechnoDriven; once the list
        // is full, further ones are left out.
        if (t->targetUse == 1 && t->link.targetKind == kTechnoTargetCharacter && t->link.target &&
            GizTechno_drivenCount < kGizTechnoDrivenMax)
            GizTechno_driven[GizTechno_drivenCount++] = static_cast<GameObject*>(t->link.target);
    }
}

// Winds the targets and poses the parts, using the operators that Update has just found. Placing
// the parts comes last, so they show this frame's angle.
void GizmoTechnoManager::PostUpdate(WorldInfo*, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTechno* t = GizmoTechno_From(g);
        if (!t)
            continue;
        GizmoObstacle* o = t->TargetObstacle();
        if (o && t->Active()) {
            if (t->operatorChar) {
                float s = 0.0f;
                GizmoTechno_WindInput(t->operatorChar, &s);
                t->windSpeed = s;
                // windSpeed keeps the plain input of -1 to 1 for the outputs; the station's own
                // rate is applied just for the obstacle.
                o->ScriptSetSpeed(t->operatorChar, s * t->windRate);
            } else if (!(t->technoFlags & kTechnoWindBack) && o->kind == 4 && o->animSet &&
                       o->animSet->head) {
                // Nobody winds: the target runs back down.
                o->ScriptPlay(-1.0f);
                // Holds back the wind sound in GizmoTechno_WindInput until the next Update clears
                // the flag.
                t->runFlags |= kTechnoStationSilent;
            }
        }
        // The parts turn with the operator's wind animation, and come back
        // to rest without one.
        int32_t turn = 0;
        if (t->operatorChar && GizmoTechno_WindTurn(t, t->operatorChar, &turn)) {
            t->partAngle = uint16_t(turn);
        } else if (t->partAngle != 0) {
            t->partAngle = uint16_t(AngleSeek16(t->partAngle, 0, kGizTechnoRestRate, nullptr));
        }
        const bool attached = (t->runFlags & kTechnoStationHandle) != 0;
        const bool handleNear = !attached && GizTechno_handleCarrierNear(t);
        t->glow = SeekValue(t->glow, handleNear ? 1.0f : 0.0f, kGizTechnoFadeRate * dt);
        // The second glow has three levels: full with the handle attached, half while a carrier is
        // near an empty station, else dark. The first glow lights for the near carrier alone and
        // fades out once the handle is on.
        t->glow2 = SeekValue(t->glow2,
                             attached     ? 1.0f
                             : handleNear ? 0.5f
                                          : 0.0f,
                             kGizTechnoFadeRate * dt);
        t->PlaceParts();
    }
}

void GizmoTechnoManager::Draw(WorldInfo* world, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTechno* t = GizmoTechno_From(g);
        if (!t || !t->Shown() || !t->type)
            continue;
        // Parts without an object of the station's own are drawn from the
        // level's specials at their poses; the handle only while attached.
        for (int32_t i = 0; i < kTechnoParts; ++i) {
            const int16_t special = t->type->parts[i].special;
            // A part with its own scene object is already placed by PlaceParts; drawing it here
            // too would show it twice.
            if (t->parts[i] || special < 0 || (i == 3 && !(t->runFlags & kTechnoStationHandle)))
                continue;
            QoMtx m;
            t->PartMatrix(i, &m, 0);
            GizTechno_drawSpecial(world, special, &m);
        }
        for (int32_t i = 0; i < kTechnoGates; ++i) {
            const int16_t special = t->type->gates[i].special;
            if (t->gates[i] || special < 0)
                continue;
            QoMtx m;
            t->GateMatrix(i, &m);
            GizTechno_drawSpecial(world, special, &m);
        }
    }
}

// ---- Progress ----

void GizTechno_ResetProgress(WorldInfo*, void* progress) {
    // The first two arrays, active and visible, start set and the handle array clear, so a fresh
    // record restores a station as present and usable.
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

// Sized by the number of gizmos at this moment; null when there are none, which StoreProgress and
// RestoreProgress accept.
void* GizmoTechnoManager::CreateProgress(WorldInfo*) {
    const int32_t n = gizmos.GetCount();
    if (n <= 0)
        return nullptr;
    GizmoProgress* record = GizmoProgress_CreateArrays(kGizTechnoProgressArrays, n);
    GizTechno_ResetProgress(nullptr, record);
    return record;
}

void GizmoTechnoManager::StoreProgress(WorldInfo* w, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizTechno_ResetProgress(w, record);
    int32_t i = 0;
    // The bit index is the place in the gizmo list and advances for skipped gizmos as well.
    // RestoreProgress counts the same way, so the list order must not change between the two.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i)
        if (const GizmoTechno* t = GizmoTechno_From(g)) {
            const int32_t bits[3] = {(t->flags & kGizmoActive) ? 1 : 0,
                                     (t->flags & kGizmoVisible) ? 1 : 0,
                                     (t->runFlags & kTechnoStationHandle) ? 1 : 0};
            for (int32_t k = 0; k < 3; ++k)
                if (GizmoProgressItem* item = record->Item(k))
                    item->SetBit(i, bits[k]);
        }
}

void GizmoTechnoManager::RestoreProgress(WorldInfo* w, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoTechno* t = GizmoTechno_From(g);
        if (!t)
            continue;
        // Without a record this reset is all that happens; with one, the saved bits then override
        // the flags Init has set.
        t->Init(w);
        if (!record)
            continue;
        // A missing array reads as 0, the same as a cleared bit.
        auto bit = [&](int32_t k) {
            GizmoProgressItem* item = record->Item(k);
            return item ? item->GetBit(i) : 0;
        };
        t->flags = uint16_t(bit(0) ? t->flags | kGizmoActive : t->flags & ~kGizmoActive);
        t->SetVisible(bit(1));
        // A station that starts with its handle keeps it.
        if (bit(2) || !(t->technoFlags & kTechnoNoHandle))
            t->runFlags |= kTechnoStationHandle;
        else
            t->runFlags = uint8_t(t->runFlags & ~kTechnoStationHandle);
    }
}

// ---- The kind ----

GizmoManager* GizTechno_CreateManager(WorldInfo* world) {
    if (GizKind_Techno < 0 || GizKind_Techno >= kGizTypeMaxKinds)
        return nullptr;
    auto* m = new GizmoTechnoManager(world, uint16_t(GizKind_Techno));
    if (m)
        m->winchSwitch = 1;
    return m;
}

// Starts from the defaults and then sets what differs. Storing the kind id matters beyond the
// description: GizTechno_CreateManager and GizTechno_GetManager give null until it is set.
void GizTechno_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Techno";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizTechno_CreateManager;
    desc->callbacks.progressDefaults = GizTechno_ResetProgress;
    desc->callbacks.flags = 0x61C0;
    GizKind_Techno = kind;
}

// ---------------------------------------------------------------------------
// The character side

GizmoTechno* GizmoTechno_OfCharacter(const GameObject* ch) {
    // The context object is untyped and may belong to another state, so it is read as a gizmo only
    // while the character is in the Techno state.
    if (!ch || !GizTechno_inState(ch))
        return nullptr;
    return GizmoTechno_From(static_cast<GizmoBase*>(ch->ctx.ctxObject));
}

// Prefers the station named by the character's own state, provided it is in this manager's list;
// failing that, the first one that still has the character as its operator from the last Update.
GizmoTechno* GizmoTechno_FindByUser(GizmoManager* manager, const GameObject* ch) {
    if (!manager || !ch)
        return nullptr;
    GizmoTechno* operated = GizmoTechno_OfCharacter(ch);
    GizmoTechno* byOperator = nullptr;
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        GizmoTechno* t = GizmoTechno_From(g);
        if (t && t == operated)
            return t;
        if (t && !byOperator && t->operatorChar == ch)
            byOperator = t;
    }
    return byOperator;
}

int32_t Char_IsTechnoDriven(const GameObject* ch) {
    for (int32_t i = 0; ch && i < GizTechno_drivenCount; ++i)
        if (GizTechno_driven[i] == ch)
            return 1;
    return 0;
}

// Gives the wind speed of a character at its station, -1 to 1, and 0 when the obstacle can move no
// further. Not a pure query: it starts the wind sound. *speed is written as 0 when the character
// has no station, and the result tells the two cases apart.
int32_t GizmoTechno_WindInput(GameObject* ch, float* speed) {
    float s = 0.0f;
    GizmoTechno* t = GizmoTechno_OfCharacter(ch);
    if (t) {
        if (leap::IsPlayer(ch))
            s = (leap::Held(ch) & kPadInputCarry) ? 1.0f : 0.0f;
        else
            s = 1.0f;
        const GizmoObstacle* o = t->TargetObstacle();
        const bool moves = !o || (s > 0.0f && !o->AtEnd()) ||
                           (s < 0.0f && !o->AtStart() && (t->technoFlags & kTechnoWindBack));
        if (!moves)
            s = 0.0f;
        else if (!(t->runFlags & kTechnoStationSilent) && s != 0.0f && ch->ctx.ctxHit == 0) {
            // ctxHit is 0 on entering the state and set here, so the sound starts once per
            // operation rather than on each frame.
            Sfx_Play(kGizTechnoWindSfx, &t->position, 0);
            ch->ctx.ctxHit = 1;
        }
        // Reversed after the end test, which works on the unreversed direction: a held button
        // gives 1, passes the test while the obstacle is short of its end, and only then becomes
        // -1.
        if (t->type && (t->type->flags & kTechnoReversed))
            s = -s;
        s = std::fmax(-1.0f, std::fmin(1.0f, s));
    }
    if (speed)
        *speed = s;
    return t ? 1 : 0;
}

// Steers the operator onto the handle point. The wanted speed is five times the distance left, so
// 0.2 away asks for 1.0 and the character slows as it arrives. Height is left alone, and jump-on
// types stand still instead.
int32_t GizmoTechno_StateControl(GameObject* ch, uint16_t, PadInput*, float, float*) {
    GizmoTechno* t = GizmoTechno_OfCharacter(ch);
    if (!t)
        return 1;
    if (t->type && (t->type->flags & kTechnoJumpOn)) {
        ch->wantedVel = {};
    } else {
        ch->wantedVel.x = 5.0f * (t->handlePoint.x - ch->pos.x);
        ch->wantedVel.z = 5.0f * (t->handlePoint.z - ch->pos.z);
    }
    return 1;
}

// Handles one character per call. One already winding stays or leaves; any other looks for the
// nearest free station and may attach a handle or start to wind.
void GizmoTechno_UpdateCharacter(WorldInfo* world, GameObject* ch) {
    if (!ch || CharContextId_Techno < 0)
        return;
    if (GizTechno_inState(ch)) {
        GizmoTechno* t = GizmoTechno_OfCharacter(ch);
        // An AI character counts as holding the button, so here it leaves only when its station is
        // gone; a player leaves on letting go.
        const bool holding = !leap::IsPlayer(ch) || (leap::Held(ch) & kPadInputCarry);
        if (!t || !holding) {
            leap::Leave(ch);
            return;
        }
        ch->ctx.ctxTimer += GameFrameTime;
        return;
    }
    GizmoTechnoManager* m = GizTechno_GetManager(world);
    if (!m || !Char_InHoldingState(ch))
        return;
    const float reach = GizTechno_reach(ch);
    GizmoTechno* best = nullptr;
    // The search looks half as far again as the reach, but the test after the loop accepts only
    // what lies within it: with a radius of 0.2 the search covers 0.75 and use needs 0.5. Of
    // equally near stations the first in the list stays.
    float bestSq = (1.5f * reach) * (1.5f * reach);
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        GizmoTechno* t = GizmoTechno_From(g);
        if (!t || !t->Active() || (t->runFlags & kTechnoStationInUse))
            continue;
        const float d = GizTechno_flatDistSq(t->handlePoint, ch->pos);
        if (d < bestSq) {
            bestSq = d;
            best = t;
        }
    }
    if (!best || bestSq > reach * reach)
        return;
    if (!(best->runFlags & kTechnoStationHandle)) {
        if (!(ch->capabilityMask & kGizTechnoHandleCapability))
            return;
        Character_SetInteractTarget(ch, best, kTechnoInteractAttach);
        // The carried handle goes onto the station.
        if (!leap::IsPlayer(ch) || (leap::Pressed(ch) & kPadInputCarry)) {
            // Both sides change together, so the handle is either carried or attached, never both.
            // Winding takes a further press, since this call ends here.
            best->runFlags |= kTechnoStationHandle;
            ch->capabilityMask &= ~kGizTechnoHandleCapability;
        }
        return;
    }
    Character_SetInteractTarget(ch, best, kTechnoInteractWind);
    if (!leap::IsPlayer(ch) || !(leap::Pressed(ch) & kPadInputCarry))
        return;
    // Without a target there is nothing to wind: the refusal sound plays and the character does
    // not enter the state.
    if (!best->link.target) {
        Sfx_Play(kGizTechnoRefuseSfx, &best->position, 0);
        return;
    }
    leap::Enter(ch, CharContextId_Techno);
    // GizmoTechno_OfCharacter finds the station through this pointer; left unset, the next update
    // would take the character out of the state again.
    ch->ctx.ctxObject = best;
    ch->ctx.ctxAnim = int16_t(CharAnim_FindIdByName(best->type ? best->type->windAnim : nullptr));
    ch->ctx.ctxHit = 0;
    const float dx = best->position.x - ch->pos.x, dz = best->position.z - ch->pos.z;
    // Faces the station. The factor is 65536 / 2 pi, with heading 0 along +z: a station straight
    // along +x gives pi/2 * 10430.378 = 16384. Standing exactly on its position gives no
    // direction, so the heading is kept.
    if (dx != 0.0f || dz != 0.0f)
        ch->heading = uint16_t(int32_t(std::atan2(dx, dz) * 10430.378f));
    if (best->useMode == 2)
        Hint_Show(kGizTechnoHintWind);
}

// ---- The hints ----

namespace {

// 1 when a player character stands within 0.5 vertically and 1
// horizontally of an active station with a target that passes the test.
template <typename Test>
int32_t GizTechno_hint(Test test) {
    // Stations without a target are passed over, so no hint invites a player to a winch that would
    // refuse. The distance is taken to the station itself, not to its handle point.
    GizmoTechnoManager* m = GizTechno_GetManager(WorldInfo_Current);
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        const GizmoTechno* t = GizmoTechno_From(g);
        if (!t || !(t->flags & kGizmoActive) || !t->link.target)
            continue;
        for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
            const GameObject* c = &GameObjects[i];
            if (!(c->charFlags & kCharFlagPlayerControlled) || !(c->charFlags & kCharFlagInUse))
                continue;
            if (std::fabs(c->pos.y - t->position.y) > 0.5f ||
                GizTechno_flatDistSq(c->pos, t->position) > 1.0f)
                continue;
            if (test(t, c))
                return 1;
        }
    }
    return 0;
}

}  // namespace

// The handle is missing and this player does not carry one. The test is per player, so with two
// near, one carrying it, this hint and the attach hint can both hold.
int32_t GizTechno_FindHandleHint(HintRecord*) {
    return GizTechno_hint([](const GizmoTechno* t, const GameObject* c) {
        return !(t->runFlags & kTechnoStationHandle) &&
               !(c->capabilityMask & kGizTechnoHandleCapability);
    });
}

int32_t GizTechno_AttachHandleHint(HintRecord*) {
    return GizTechno_hint([](const GizmoTechno* t, const GameObject* c) {
        return !(t->runFlags & kTechnoStationHandle) &&
               (c->capabilityMask & kGizTechnoHandleCapability);
    });
}

// Tests the station alone, so it also holds while someone is already winding there.
int32_t GizTechno_WindHandleHint(HintRecord*) {
    return GizTechno_hint([](const GizmoTechno* t, const GameObject*) {
        return (t->runFlags & kTechnoStationHandle) != 0;
    });
}
