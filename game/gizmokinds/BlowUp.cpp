/*
 * Runs the breakable objects of a level, from the section that describes them to the hit that
 * destroys them, the decal left behind and the return after a delay. Settings sit in a BlowUpData
 * block that a source object owns and its clones share, while timers, hits left and placement
 * belong to the single BlowUp. A hit reaches BlowUp::Hit from OnObjectHit, from the proximity
 * trigger that PostUpdate reads or from BlowUps_BlowUpAt, and changes the state bits and starts
 * the effects. Update then counts down decal growth and respawn, PostUpdate brings the active and
 * proximity lists up to date, and Draw shows the decals. GizBlowUp_Describe has to run first,
 * because the manager is created and found through the kind index it stores.
 */
#include "game/gizmokinds/BlowUp.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/SfxIdList.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/levels/BlastRing.h"
#include "game/levels/LevelReleaseSeams.h"
#include "game/levels/ScorchSpot.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"
#include "game/progress/CoinDropSeams.h"
#include "physics/dynamics/entity.h"

#include <cmath>
#include <cstring>

// BlowUp_FlagByName compares these texts with strcmp, so case and spaces count: "NoFlash" is found
// and "No Flash" is not. kBlowUpFlagNameCount has to equal the number of rows, since a larger
// count would leave rows with a null name for strcmp to read.
const BlowUpFlagName BlowUp_FlagNames[kBlowUpFlagNameCount] = {
    {"Player Proximity", kBlowUpPlayerProximity},
    {"Vehicle Proximity", kBlowUpVehicleProximity},
    {"Set Midpos to Origin", kBlowUpMidposToOrigin},
    {"Shootable", kBlowUpShootable},
    {"Punch", kBlowUpPunch},
    {"No Decal", kBlowUpNoDecal},
    {"Whip", kBlowUpWhip},
    {"Shiny", kBlowUpShiny},
    {"Ignore Explosion", kBlowUpIgnoreExplosion},
    {"Ignore Prox On Original", kBlowUpIgnoreProxOnOriginal},
    {"No Line Of Sight", kBlowUpNoLineOfSight},
    {"Fire", kBlowUpFire},
    {"Cannot Throw At", kBlowUpCannotThrowAt},
    {"Super Vehicle", kBlowUpSuperVehicle},
    {"NoFlash", kBlowUpNoFlash},
    {"Don't Draw Blowup", kBlowUpDontDraw},
    {"No Shadow", kBlowUpNoShadow},
    {"Reflect", kBlowUpReflect},
    {"Create Stuff", kBlowUpCreateStuff},
    {"Boomerang", kBlowUpBoomerang},
    {"Drag Bomb Only", kBlowUpDragBombOnly},
    {"Terrain", kBlowUpTerrain},
    {"Torpedo", kBlowUpTorpedo},
    {"Sonar", kBlowUpSonar},
};

// Walks the table in order and gives the bit of the first equal name. Null and unknown names both
// give 0, which sets no bit when it is or-ed into a flag word.
uint64_t BlowUp_FlagByName(const char* name) {
    if (!name)
        return 0;
    for (const BlowUpFlagName& f : BlowUp_FlagNames)
        if (std::strcmp(f.name, name) == 0)
            return f.value;
    return 0;
}

// Refilled by ResetForLoad, and left empty when the level has no special called DefaultDecal.
constinit QoHSpecial BlowUps_DefaultDecal = {};
// PostUpdate picks the entry by bit 0 of the level area's flags; -1 turns the sparkles off for
// that kind of area.
constinit int32_t BlowUps_SparkleTypes[2] = {-1, -1};
// Nonzero makes BlowUpSparkle cast its ray from the camera eye, zero from above the object.
constinit int32_t BlowUps_SparkleCameraMode = 0;
// Null until GizBlowUp_Describe sets it; BlowUp_GizmoState answers 0 until then.
constinit BlowUpStateReader BlowUp_GizmoStateReader = nullptr;

namespace {

// The highest version LoadData tests for. SaveData writes the fields of this version
// unconditionally, so a new field needs a higher number here, a matching version test in LoadData
// and a write at the same place in SaveData.
constexpr int32_t kBlowUpSectionVersion = 12;
// Draw multiplies the time left by 28.571428, which is 1 / 0.035, so that factor has to change
// together with this one.
constexpr float kBlowUpDecalGrowTime = 0.035f;
constexpr float kBlowUpBlinkTime = 2.0f;
constexpr int32_t kBlowUpSparkleCandidates = 16;
// The result of ProbeGroundHeight is compared with this exact value to tell that there is no
// ground under a dropped item.
constexpr float kBlowUpNoGround = 2000000.0f;
// One array each for active, visible, destroyed and blown, in the order StoreProgress and
// RestoreProgress index them.
constexpr int32_t kBlowUpProgressArrays = 4;

uint8_t BlowUpStateOf(const GizmoBase* gizmo) {
    // Null or a gizmo of another kind gives 0. The cast to uint8_t keeps the low eight state bits,
    // so higher ones do not reach the caller.
    const BlowUp* b = BlowUp_From(gizmo);
    return b ? uint8_t(b->state) : 0;
}

// The matrix from the gizmo's angles at its position (through the
// attachment when that is active).
void BlowUpPlacedMatrix(BlowUp* b, QoMtx* m, const QoVec* at) {
    // The angles come first because both branches build on that matrix; the plain one adds the
    // position to its translation row.
    Gizmo_MtxFromAngles(m, b->angleX, b->angleY, b->angleZ);
    if (b->IsAttachmentActive()) {
        QoVec placed;
        b->ApplyAttachment(m, &placed, 0);
    } else {
        m->m[3][0] += at->x;
        m->m[3][1] += at->y;
        m->m[3][2] += at->z;
    }
}

const QoHSpecial* BlowUpDataHandle(const BlowUpData* d) {
    return d && d->special ? d->special->GetHandle() : nullptr;
}

// A string field of the section into a buffer of `capacity` bytes; false
// for a damaged length byte or one that passes the section's end.
bool BlowUpReadString(char* buffer, int32_t capacity) {
    // The length byte has to be there before GizRead_String can look at it.
    if (GizLoad_BytesLeft() < 1)
        return false;
    const int32_t r = GizRead_String(buffer, capacity);
    return r >= 0 && GizLoad_BytesLeft() >= 0;
}

int16_t BlowUpParticleByName(const char* name) {
    if (!name[0])
        return -1;
    const int32_t t = Particles_FindType(name);
    // Index 0 counts as not found, and the upper limit keeps the value inside int16_t, where
    // 0x8000 would turn negative. So 5 stays 5, while 0 and 40000 both give -1.
    return int16_t(t > 0 && t < 0x8000 ? t : -1);
}

// An unused slot is written as an empty name, which BlowUpParticleByName reads back as -1, so
// empty slots survive a save and a load.
const char* BlowUpParticleName(int16_t type) {
    if (type < 0)
        return "";
    const ParticleType* t = Particles_GetType(type);
    return t ? t->name : "";
}

const char* BlowUpPartName(int16_t part) { return Parts_NameOf(part); }

void BlowUpWriteName(const char* name) {
    // Zero filled, so a null name goes out as an empty one.
    char cut[kGizNameField] = {};
    if (name)
        QoStrNCpy(cut, name, kGizNameField);
    GizWrite_String(cut);
}

}  // namespace

// ---------------------------------------------------------------------------
// BlowUpData

BlowUpData* BlowUpData_New() {
    // The block comes from the framework pool and gets no constructor, so the memset and the loops
    // below give it its start values. No pool or no room gives null, which LoadData reports as a
    // failed load.
    void* p = g_frameworkPool
                  ? g_frameworkPool->AllocMem(int32_t(sizeof(BlowUpData)), 16, "BlowUpData")
                  : nullptr;
    if (!p)
        return nullptr;
    auto* d = static_cast<BlowUpData*>(p);
    std::memset(d, 0, sizeof *d);
    // -1 marks an unused slot. PlayEffects, Respawn and Update skip that value alone, so a slot
    // left at the memset's 0 would be played as effect 0.
    for (int16_t& s : d->debrisParts)
        s = -1;
    for (int16_t& s : d->respawnEffects)
        s = -1;
    for (int16_t& s : d->hitEffects)
        s = -1;
    for (int16_t& s : d->ambientEffects)
        s = -1;
    d->soundSample = -1;
    d->soundHandle = -1;
    return d;
}

// Blocks from BlowUpData_New have to come back through here and not through delete, with the same
// size that was asked for.
void BlowUpData_Free(BlowUpData* data) {
    if (data && g_frameworkPool)
        g_frameworkPool->FreeMem(data, int32_t(sizeof(BlowUpData)));
}

// ---------------------------------------------------------------------------
// BlowUp

BlowUp::BlowUp() {
    spellItLink.position = {0.0f, 0.0f, 0.0f, 1.0f};
    // The link keeps a pointer to the position inside this same object, so a BlowUp must stay at
    // its address, and a link copied as a whole would point into the other object. CloneGizmo
    // copies the name and the position separately.
    spellItLink.link.ownerPosition = reinterpret_cast<const QoVec*>(&spellItLink.position);
}

BlowUp::~BlowUp() {
    // The proximity list is linked through the objects' own members, so a listed object has to
    // leave before its memory goes. A null manager, or one of another type, fails the cast and is
    // skipped.
    if (BlowUpManager* m = dynamic_cast<BlowUpManager*>(manager))
        m->ProxRemove(this);
    // Clones point at their source's data with ownsData clear, so the block is freed once, by the
    // object that allocated it.
    if (ownsData && data)
        BlowUpData_Free(data);
    data = nullptr;
    ownsData = 0;
    // Covers the special made for a clone, which goes back through its owner when it has one. A
    // scene special taken from the data is not owned and only has its pointer dropped.
    if (ownsSpecial && special) {
        if (special->owner)
            special->owner->Delete(special);
        else
            delete special;
    }
    special = nullptr;
    SpellItLink_Detach(&spellItLink.link);
}

BlowUp* BlowUp_From(GizmoBase* gizmo) { return dynamic_cast<BlowUp*>(gizmo); }
const BlowUp* BlowUp_From(const GizmoBase* gizmo) { return dynamic_cast<const BlowUp*>(gizmo); }

uint8_t BlowUp_GizmoState(const GizmoBase* gizmo) {
    return gizmo && BlowUp_GizmoStateReader ? BlowUp_GizmoStateReader(gizmo) : 0;
}

// An object without data reads as having no flags set, so callers need no null test of their own.
uint64_t BlowUp::Flags() const { return data ? data->flags : 0; }

Entity* BlowUp::Body() const { return special ? special->GetBody() : nullptr; }

int BlowUp::GetOutputCount() { return 4; }

int BlowUp::GetOutput(int index, int) {
    if (index < 0 || index > 3)
        return 0;
    // Output 0 is state bit 1 and output 3 is bit 4: with a state of 0x2, output 0 gives 1 and the
    // others 0. The order of kNames below depends on this layout of the bits.
    return (state >> (index + 1)) & 1;
}

const char* BlowUp::GetOutputName(int index) {
    static const char* const kNames[4] = {"BlownUp", "Punched", "Plugging", "BeenPickedUp"};
    return index >= 0 && index < 4 ? kNames[index] : nullptr;
}

// Returns 2 when the active flag changes and 0 when it already had the wanted value. A change in
// either direction wipes the destroyed and blown bits, so code that wants them set has to do that
// afterwards.
int BlowUp::SetActive(int on) {
    const bool was = (flags & kGizmoActive) != 0;
    if (was == (on != 0))
        return 0;
    state = uint16_t(state & ~(kBlowUpStateDestroyed | kBlowUpStateBlown));
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    return 2;
}

// Finished is the opposite of active. With bit 0 of testFlags set nothing is changed and the
// answer tells whether the call would make a difference: for an active object, finished 1 gives 1
// and finished 0 gives 0.
int BlowUp::SetFinished(int finished, int testFlags) {
    const bool active = (flags & kGizmoActive) != 0;
    if (testFlags & 1)
        return active ? finished : !finished;
    SetActive(!finished);
    return 1;
}

void BlowUp::SetVisible(int on) {
    if (special && special->sceneObject)
        special->sceneObject->SetVisible(on ? 1 : 0);
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
}

void BlowUp::SetLayer(int layerValue, int keepHigher) {
    if (special)
        special->SetMinAnimLevel(layerValue, keepHigher);
}

// The special takes a hold and not an update switch, so the sense is turned round: updating on
// means hold off.
void BlowUp::SetAnimUpdating(int on) {
    if (special)
        special->SetAnimHold(on ? 0 : 1);
}

// kGizmoVisible is read but not written here, so after the cutscene the scene object returns to
// the visibility it had, and one that was hidden before stays hidden.
void BlowUp::SetHiddenByCutscene(int on) {
    if (special && special->sceneObject)
        special->sceneObject->SetVisible(on ? 0 : ((flags & kGizmoVisible) ? 1 : 0));
    SetCutsceneHiddenFlag(on != 0);
}

void BlowUp::SetCollisionGroup(int group) {
    if (Entity* body = Body())
        body->SetCollisionGroup(group);
}

void BlowUp::SetMatrix(const QoMtx* matrix) {
    if (!matrix)
        return;
    // Of the object's own members only midpoint is written here; position, the angles and the box
    // keep their values.
    midpoint = {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
    if (special)
        special->SetWorldMatrix(matrix);
}

void BlowUp::MoveTo(const QoVec* point) {
    if (!point)
        return;
    QoMtx m;
    // Starting from identity drops any rotation the special had.
    QoMtxSetIdentity(&m);
    m.m[3][0] = point->x;
    m.m[3][1] = point->y;
    m.m[3][2] = point->z;
    SetMatrix(&m);
}

// The bounds are computed from the special's world matrix, so the matrix is set first; the other
// way round the box would lag one move behind.
void BlowUp::UpdatePlacement() {
    if (special) {
        QoMtx m;
        BlowUpPlacedMatrix(this, &m, &position);
        special->SetWorldMatrix(&m);
    }
    UpdateBounds();
}

void* BlowUp::GetSpellItLink() { return &spellItLink; }

// Tries the object's own special, then the one in the data, then the stored position. The answer
// is 1 even for a null out, which is then left unwritten.
int BlowUp::GetFocusPosition(QoVec* out) {
    if (!out)
        return 1;
    if (special)
        *out = special->GetPosition();
    else if (data && data->special)
        *out = data->special->GetPosition();
    else
        *out = position;
    return 1;
}

// Turns the special's local box into a world box and a midpoint. It also stores the bounding
// sphere's radius in the data, so source and clones share one value, which IsPointInside and
// BlowUpSparkle read.
void BlowUp::UpdateBounds() {
    const QoMtx* m = nullptr;
    if (special)
        m = special->GetWorldMatrix();
    else if (data && data->special)
        m = data->special->GetWorldMatrix();
    const QoHSpecial* handle = BlowUpDataHandle(data);
    // With no special there is no matrix, so the box and the midpoint shrink to the position.
    if (!m) {
        midpoint = boundsMin = boundsMax = position;
        return;
    }
    // Without a scene instance both corners stay zero, and the box becomes a single point at the
    // matrix origin.
    QoVec lo = {}, hi = {};
    if (handle && handle->instance) {
        QoSpecialGetBounds(handle, &lo, &hi);
        QoVec centre;
        float r = 0.0f;
        QoSpecialGetBoundSphere(handle, &centre, &r);
        data->radius = r;
    }
    // The flag puts the midpoint at the special's origin in place of the middle of its box;
    // effects, blast and point tests then work from there.
    if (Flags() & kBlowUpMidposToOrigin) {
        midpoint = {m->m[3][0], m->m[3][1], m->m[3][2]};
        QoVecMtxTransform(&boundsMin, &lo, m);
        QoVecMtxTransform(&boundsMax, &hi, m);
        return;
    }
    // The limits start inside out, so the first corner replaces all six values.
    QoVec mn = {1e9f, 1e9f, 1e9f}, mx = {-1e9f, -1e9f, -1e9f};
    for (int32_t i = 0; i < 8; ++i) {
        // The three bits of i pick low or high on x, y and z: i = 5 gives hi.x, lo.y, hi.z. All
        // eight corners are needed because a rotated box can have its extremes at any of them.
        const QoVec c = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        QoVec w;
        QoVecMtxTransform(&w, &c, m);
        mn = {std::fmin(mn.x, w.x), std::fmin(mn.y, w.y), std::fmin(mn.z, w.z)};
        mx = {std::fmax(mx.x, w.x), std::fmax(mx.y, w.y), std::fmax(mx.z, w.z)};
    }
    boundsMin = mn;
    boundsMax = mx;
    midpoint = {(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f};
}

// Puts the object back into its unbroken state, for RestoreProgress and for Respawn.
// kBlowUpStateReducedPay is not among the bits cleared, so an object that has paid out once stays
// on the lower pay.
void BlowUp::Init(WorldInfo*) {
    // An object without a template works on the scene special of its data; one with a template has
    // a special of its own that is placed again from position and angles.
    if (!templateGizmo) {
        if (data && data->special)
            special = data->special;
    } else if (special) {
        QoMtx m;
        BlowUpPlacedMatrix(this, &m, &position);
        special->SetWorldMatrix(&m);
    }
    // Comes after the special is settled, since it shows that special's scene object.
    SetVisible(1);
    flags |= kGizmoActive;
    state = uint16_t(state & ~(kBlowUpStateDestroyed | kBlowUpStateBlown |
                               kBlowUpStateProxTriggered | kBlowUpStateDecalGrowing));
    respawnTimer = 0.0f;
    UpdateBounds();
    hitsLeft = data ? data->hits : 0;
    // These flags sit in the data block, so the change holds for each object that uses the same
    // block.
    if (data && (data->flags & kBlowUpPunch))
        data->flags &= ~(kBlowUpShiny | kBlowUpSonar);
}

// A dropped item rests on the ground: lifted by its special's box bottom
// (its own height offset without one), moved there, and that is its spawn
// place.
static void BlowUpRestItem(GizItem* item, const QoVec* ground) {
    QoVec at = *ground;
    // Ground at 2.0 and a box bottom of -0.25 put the item at 2.25; without an object, a
    // baseHeight of 0.1 puts it at 2.1.
    at.y -= item->object ? item->boundsMin.y : -item->baseHeight;
    item->MoveTo(&at);
    item->home = at;
}

// Destruction: the object's own sound at its middle (the kind's hook).
static void BlowUpDestroyed(BlowUp* b, const QoVec* at) {
    if (!b->data || b->data->soundSample < 0 || !g_soundInterface)
        return;
    g_soundInterface->PlaySampleNoHandle(b->data->soundSample, &at->x, 1.0f, 1.0f, 0, 0);
}

// Takes one hit and returns 1 when that hit destroys the object. With data->hits at 3 the first
// two hits lower hitsLeft to 2 and 1 and return 0, and the third goes on to the destruction below.
// A count of 0 or 1 breaks at the first hit.
int32_t BlowUp::Hit(WorldInfo* world) {
    // An object already broken or switched off takes no more hits, so the destruction does not run
    // twice in one life.
    if (!(flags & kGizmoActive) || (state & (kBlowUpStateDestroyed | kBlowUpStateBlown)))
        return 0;
    if (hitsLeft > 0) {
        --hitsLeft;
        if (hitsLeft > 0) {
            PlayEffects(world, 1);
            return 0;
        }
    }
    flags = uint16_t(flags & ~kGizmoActive);
    SetActive(0);
    // With NoFlash the broken object stays visible, and Update leaves out the blinking for it as
    // well.
    if (!(Flags() & kBlowUpNoFlash)) {
        flags = uint16_t(flags & ~kGizmoVisible);
        SetVisible(0);
    }
    // Written after SetActive, which clears both bits when the active flag changes.
    state =
        uint16_t((state & ~kBlowUpStateProxTriggered) | kBlowUpStateDestroyed | kBlowUpStateBlown);
    if (!(Flags() & kBlowUpNoDecal)) {
        // In a builder level the decal is placed anew at the break; in other levels it uses the
        // place found by Update's pass after loading.
        if (BlowUp_InBuilderLevel(world))
            PlaceDecal(0);
        if (data && data->decal.instance) {
            state |= kBlowUpStateDecalGrowing;
            decalGrow = kBlowUpDecalGrowTime;
        }
    }
    // A timer of 0 means gone for good, since Update counts down only timers above 0.
    respawnTimer = data && data->respawnTime > 0.0f ? data->respawnTime : 0.0f;
    const QoVec at = midpoint;
    BlowUpDestroyed(this, &at);
    PlayEffects(world, 7);
    return 1;
}

// The bits of mask choose the hit effects (1), the debris (2) and the coins (4). A hit that leaves
// the object standing passes 1, the final one 7.
void BlowUp::PlayEffects(WorldInfo* world, int32_t mask) {
    const QoVec at = midpoint;
    BlowUpData* d = data;
    if (d && (mask & 1))
        for (int16_t t : d->hitEffects)
            if (t != -1)
                Particles_StartEffect(nullptr, t, &at);  // one shot: it releases itself
    if (d && (mask & 2))
        for (int16_t p : d->debrisParts)
            if (p != -1)
                Parts_SpawnDebris(p, &at, 1);
    if (SpellItLink_GetWord(&spellItLink.link)) {
        // The link points at this member, so the current place is copied in before
        // SpellItLink_Place runs.
        spellItLink.position = {position.x, position.y, position.z, 1.0f};
        SpellItLink_Place(&spellItLink.link, world);
    }
    if (d && d->coinValue != 0 && !(state & kBlowUpStateNoCoins) && (mask & 4)) {
        int32_t amount = int32_t(d->coinValue) * d->coinCount;
        int32_t kind = d->coinKind;
        QoMtx rx, ry, r;
        QoMtxSetRotX(&rx, d->coinSprayPitch);
        QoMtxSetRotY(&ry, d->coinSprayYaw);
        // The spray direction is straight up, turned by the pitch about x and then by the yaw
        // about y. With a pitch of 0 the coins go up whatever the yaw is.
        QoMtxMul(&r, &rx, &ry);
        const QoVec up = {0.0f, 1.0f, 0.0f};
        QoVec dir;
        QoVecMtxRotate(&dir, &up, &r);
        if (state & kBlowUpStateReducedPay) {
            // A tenth of the sum, rounded down to a multiple of 10: 1250 gives 125 and then 120,
            // and amounts from 0 to 99 give 0.
            amount = int32_t(float(amount) * 0.1f);
            amount -= amount % 10;
            kind = 0;
        }
        Pickups_SpawnCoins(amount, kind, 0, 0, 0, &position, &dir, 0.0f, -1, 1.5f, kBlowUpNoGround,
                           0, 1, 1);
        // Set after the coins are spawned, so the first break pays in full and the breaks after a
        // respawn pay the reduced sum.
        if (d->respawnTime > 0.0f)
            state |= kBlowUpStateReducedPay;
    }
    if (itemType != -1 && world) {
        GizItemType* type = GizItemTypes_FindByIndex(world, itemType);
        if (type && type->name[0]) {
            QoVec spot = position;
            // The item goes to the ground height found here; where the probe finds none it keeps
            // the height of the object.
            const float h = ProbeGroundHeight(nullptr, &position, 0.2f, 0);
            if (h != kBlowUpNoGround)
                spot.y = h;
            if (GizItem* item = GizItems_Spawn(world, type, nullptr, 0, &spot))
                BlowUpRestItem(item, &spot);
        }
    }
    if (d && d->blastRadius > 0.0f)
        Blasts_Add(&at, d->blastRadius, 0.5f, nullptr, -1, 39, -1);
}

void BlowUp::Respawn() {
    // Init comes first because it recomputes midpoint, where the effects below start.
    Init(WorldInfo_Current);
    if (!data)
        return;
    const QoVec at = midpoint;
    for (int16_t t : data->respawnEffects)
        if (t != -1)
            Particles_StartEffect(nullptr, t, &at);  // one shot: it releases itself
}

// The object's own body counts as inside at once. Otherwise the point is shifted by offset and
// compared with a sphere of data->radius around midpoint: with a radius of 2 a point 1.9 away is
// inside and one exactly 2 away is not. context has to be given but is not read.
int32_t BlowUp::IsPointInside(const QoVec* point, const void* context, const QoVec* offset,
                              const Entity* body) const {
    if (!point || !context || !offset || !body)
        return 0;
    if (Body() == body)
        return 1;
    if (!data)
        return 0;
    const float r = data->radius;
    const QoVec q = {point->x + offset->x - midpoint.x, point->y + offset->y - midpoint.y,
                     point->z + offset->z - midpoint.z};
    return q.x * q.x + q.y * q.y + q.z * q.z < r * r && std::fabs(q.x) < r && std::fabs(q.y) < r &&
                   std::fabs(q.z) < r
               ? 1
               : 0;
}

void BlowUp::PlaceDecal(int32_t randomise) { BlowUp_PlaceDecal(this, randomise); }

// ---- The section ----------------------------------------------------------------

int BlowUp::LoadData(WorldInfo* world, int version) {
    // The fields are read in the order SaveData writes them. They carry no marks, so one read too
    // many or too few shifts everything after it. The version tests below skip fields that a
    // section of a lower version does not hold.
    if (version < 2)
        return 0;
    // An object with a template does not allocate, since its data is meant to be that of its
    // source; with neither, the load fails below.
    if (!data && !templateGizmo) {
        data = BlowUpData_New();
        ownsData = data ? 1 : 0;
    }
    BlowUpData* d = data;
    if (!d)
        return 0;
    char text[128];
    if (!BlowUpReadString(name, kGizmoNameSize))
        return 0;
    if (!BlowUpReadString(text, kGizmoNameSize))
        return 0;
    BinFileReadVec(&position);
    if (text[0] && world && world->levelScene) {
        QoHSpecial handle = {};
        auto* list = static_cast<ZuboSpecialList*>(world->specialList);
        if (QoSpecialFind(world->levelScene, &handle, text) && list) {
            // The list is searched by position, so the position has to be read before the name is
            // resolved.
            d->special = list->FindAtPosition(position);
            // A scene special the level has not listed yet gets its level
            // special object now.
            if (!d->special) {
                SpecialList_Add(list, &handle);
                d->special = list->FindBySpecial(&handle);
            }
        }
    }
    d->storedWord = BinFileReadInt();
    d->proximityRadius = BinFileReadFloat();
    if (version >= 3) {
        if (!BlowUpReadString(text, kSpellItNameSize))
            return 0;
        if (text[0])
            SpellItLink_SetName(&spellItLink.link, text);
    }
    if (version >= 4) {
        // Seven particle slots come first and then two debris slots. The test i < 7 below relies
        // on this split, and SaveData writes the names in the same order.
        int16_t* slots[9] = {&d->hitEffects[0],     &d->hitEffects[1],     &d->hitEffects[2],
                             &d->respawnEffects[0], &d->respawnEffects[1], &d->ambientEffects[0],
                             &d->ambientEffects[1], &d->debrisParts[0],    &d->debrisParts[1]};
        for (int32_t i = 0; i < 9; ++i) {
            if (!BlowUpReadString(text, sizeof text))
                return 0;
            *slots[i] =
                i < 7
                    ? BlowUpParticleByName(text)
                    : int16_t(text[0] ? Parts_FindForLevel(world ? world->partList : nullptr, text)
                                      : -1);
        }
        const uint32_t high = BinFileReadUInt();
        const uint32_t low = BinFileReadUInt();
        // The high half comes first in the section: a 1 followed by a 2 gives 0x100000002.
        d->flags = (uint64_t(high) << 32) | low;
        d->coinValue = BinFileReadUInt();
        d->coinCount = BinFileReadChar();
        d->coinKind = BinFileReadChar();
    }
    if (version >= 5) {
        if (!BlowUpReadString(text, kGizmoNameSize))
            return 0;
        // Cleared first, so an empty or unknown name leaves no decal; Hit, Update and Draw
        // recognise that by the missing instance.
        d->decal = {};
        if (text[0]) {
            QoHSpecial h = {};
            if (world && world->levelScene && QoSpecialFind(world->levelScene, &h, text))
                d->decal = h;
        }
        d->decalDirection = uint8_t(BinFileReadByte() & 7);
        d->decalScale = BinFileReadFloat();
        d->decalOffset = BinFileReadFloat();
    }
    if (version >= 6) {
        d->decalPlacedA = uint8_t(BinFileReadByte() & 1);
        d->decalPlacedB = uint8_t(BinFileReadByte() & 1);
    }
    if (version >= 8)
        d->soundSample = BinFileReadShort();
    if (version >= 9) {
        // From version 9 on the index read above is dropped and the sample is looked up by name.
        // The short still has to be read, because it keeps its place in the section.
        d->soundSample = -1;
        const int8_t n = BinFileReadChar();
        if (n > 0) {
            // The count is bounded by the section, the name by its buffer;
            // no terminator in the file is trusted.
            if (GizLoad_BytesLeft() < n)
                return 0;
            // As an int8_t, n is at most 127, so this zero filled buffer of 128 bytes keeps a zero
            // after the name.
            char sample[128] = {};
            BinFileRead(sample, n);
            sample[n < int8_t(sizeof sample) ? n : int8_t(sizeof sample - 1)] = 0;
            sample[sizeof sample - 1] = 0;
            if (g_soundInterface) {
                const int32_t s = g_soundInterface->FindSample(sample);
                d->soundSample = int16_t(s >= 0 && s < 0x8000 ? s : -1);
            }
        }
    }
    if (version >= 10)
        d->respawnTime = BinFileReadFloat();
    if (version >= 12) {
        d->blastRadius = BinFileReadFloat();
        d->hits = BinFileReadChar();
    }
    d->soundHandle = -1;
    // The numeric reads above are not checked one by one; a count below zero here means they ran
    // past the section, and the load fails.
    return GizLoad_BytesLeft() >= 0 ? 1 : 0;
}

int BlowUp::SaveData(GizSaveContext*) {
    const BlowUpData* d = data;
    // Used when the object has no data, so the section still gets its full set of fields and a
    // reader stays in step. It is built once, at the first call.
    static const BlowUpData kEmpty = [] {
        BlowUpData e{};
        for (int16_t& s : e.debrisParts)
            s = -1;
        for (int16_t& s : e.respawnEffects)
            s = -1;
        for (int16_t& s : e.hitEffects)
            s = -1;
        for (int16_t& s : e.ambientEffects)
            s = -1;
        e.soundSample = -1;
        return e;
    }();
    if (!d)
        d = &kEmpty;
    BlowUpWriteName(name);
    if (d->special) {
        BlowUpWriteName(d->special->GetName());
        GizWrite_Vec3(&position);
    } else {
        BlowUpWriteName("");
        const QoVec zero = {};
        GizWrite_Vec3(&zero);
    }
    GizWrite_Int(d->storedWord);
    GizWrite_Float(d->proximityRadius);
    const char* wordName = "";
    // A resolved link is saved under the name its owning gizmo has now, or an empty one if no
    // owner is found. An unresolved link keeps the name stored in it, so it is not lost by saving.
    if (SpellItWord* word = SpellItLink_GetWord(&spellItLink.link)) {
        WorldInfo* w = Gizmo_GetWorld(this);
        GizmoBase* owner = w ? Gizmos_FindBySpellItRecord(w->gizmos, word) : nullptr;
        wordName = owner ? owner->name : "";
    } else {
        wordName = spellItLink.link.name;
    }
    BlowUpWriteName(wordName);
    const int16_t effects[7] = {d->hitEffects[0],     d->hitEffects[1],     d->hitEffects[2],
                                d->respawnEffects[0], d->respawnEffects[1], d->ambientEffects[0],
                                d->ambientEffects[1]};
    for (int16_t t : effects)
        GizWrite_String(BlowUpParticleName(t));
    for (int16_t p : d->debrisParts)
        GizWrite_String(BlowUpPartName(p));
    GizWrite_UInt(uint32_t(d->flags >> 32));
    GizWrite_UInt(uint32_t(d->flags));
    GizWrite_UInt(d->coinValue);
    GizWrite_Char(d->coinCount);
    GizWrite_Char(d->coinKind);
    const char* decalName = d->decal.instance || d->decal.entry ? QoSpecialGetName(&d->decal) : "";
    BlowUpWriteName(decalName ? decalName : "");
    GizWrite_UChar(d->decalDirection & 7);
    GizWrite_Float(d->decalScale);
    GizWrite_Float(d->decalOffset);
    GizWrite_UChar(d->decalPlacedA & 1);
    GizWrite_UChar(d->decalPlacedB & 1);
    GizWrite_Short(d->soundSample);
    const char* sample = d->soundSample >= 0 && g_soundInterface
                             ? g_soundInterface->GetSampleName(d->soundSample)
                             : nullptr;
    const size_t n = sample ? std::strlen(sample) : 0;
    // The length counts the closing zero and has to fit int8_t: a five letter name writes 6, then
    // five bytes, then a zero. A missing name or one of 127 letters or more is written as length
    // 0, which loads as no sound.
    if (d->soundSample >= 0 && n > 0 && n < 127) {
        GizWrite_Char(int8_t(n + 1));
        GizWrite_Bytes(sample, int32_t(n));
        GizWrite_Char(0);
    } else {
        GizWrite_Char(0);
    }
    GizWrite_Float(d->respawnTime);
    GizWrite_Float(d->blastRadius);
    GizWrite_Char(d->hits);
    return 1;
}

void BlowUp::LoadInstanceData(WorldInfo* world, int version) {
    // Sections up to version 10 hold neither field, so nothing may be read for them.
    if (version <= 10)
        return;
    // Bit 0 of the byte replaces the no-coins bit; the other state bits stay as they are.
    state = uint16_t((state & ~kBlowUpStateNoCoins) |
                     ((BinFileReadByte() & 1) ? kBlowUpStateNoCoins : 0));
    char text[kGizNameField];
    if (GizRead_String(text, sizeof text) < 0)
        return;
    if (text[0]) {
        // 0xFFFF is the answer for a name without a type and becomes -1, the value PlayEffects
        // takes as no item.
        const uint16_t t = GizItems_FindTypeIndex(world, text);
        itemType = t == 0xFFFF ? int16_t(-1) : int16_t(t);
    } else {
        itemType = -1;
    }
}

void BlowUp::SaveInstanceData(GizSaveContext*) {
    GizWrite_UChar((state & kBlowUpStateNoCoins) ? 1 : 0);
    // Saved by name and not by index, since LoadInstanceData looks the index up again in the world
    // it loads into.
    const GizItemType* t =
        itemType >= 0 ? GizItemTypes_FindByIndex(Gizmo_GetWorld(this), itemType) : nullptr;
    BlowUpWriteName(t ? t->name : "");
}

// ---------------------------------------------------------------------------
// The manager

GizmoManager* BlowUps_CreateManager(WorldInfo* world) {
    // Slot 2 is filled by GizBlowUp_Describe; an index outside the kind table falls back to 0.
    const int32_t kind = Gizmo_LinkedKindIndex[2];
    return new BlowUpManager(world, uint16_t(kind >= 0 && kind < kGizTypeMaxKinds ? kind : 0));
}

BlowUpManager::~BlowUpManager() {
    // ProxRemove moves proxHead on, which ends the loop, and leaves the objects with null links
    // and their listed bit clear.
    while (proxHead)
        ProxRemove(proxHead);
}

BlowUpManager* BlowUps_GetManager(const WorldInfo* world) {
    if (!world || !world->gizmos)
        return nullptr;
    return dynamic_cast<BlowUpManager*>(Gizmos_GetManager(world->gizmos, Gizmo_LinkedKindIndex[2]));
}

BlowUpManager* BlowUps_CurrentManager() { return BlowUps_GetManager(WorldInfo_Current); }

// Appends at the tail. kBlowUpStateProxListed records membership, so a second add does nothing and
// ProxRemove may be called for an object that is not listed. Clearing the bit by hand on a listed
// object would leave it linked with no way out.
void BlowUpManager::ProxAdd(BlowUp* b) {
    if (!b || (b->state & kBlowUpStateProxListed))
        return;
    b->proxPrev = proxTail;
    b->proxNext = nullptr;
    if (proxTail)
        proxTail->proxNext = b;
    else
        proxHead = b;
    proxTail = b;
    ++proxCount;
    b->state |= kBlowUpStateProxListed;
}

// Unlinks without a search. An object with no neighbour on one side is the head or the tail, so
// that end of the list moves instead; removing the last entry leaves both ends null.
void BlowUpManager::ProxRemove(BlowUp* b) {
    if (!b || !(b->state & kBlowUpStateProxListed))
        return;
    if (b->proxPrev)
        b->proxPrev->proxNext = b->proxNext;
    else
        proxHead = b->proxNext;
    if (b->proxNext)
        b->proxNext->proxPrev = b->proxPrev;
    else
        proxTail = b->proxPrev;
    b->proxNext = b->proxPrev = nullptr;
    --proxCount;
    b->state = uint16_t(b->state & ~kBlowUpStateProxListed);
}

// Gives a bare object without data or special and does not add it to the gizmo list itself, which
// BlowUps_BlowUpAt relies on.
GizmoBase* BlowUpManager::CreateGizmo(WorldInfo*, const QoVec* at, uint16_t yaw) {
    BlowUp* b = new BlowUp;
    if (!b)
        return nullptr;
    if (at)
        b->position = *at;
    b->angleY = yaw;
    b->flags |= kGizmoVisible | kGizmoActive;
    b->state =
        uint16_t(b->state & ~(kBlowUpStateBlown | kBlowUpStateProxArmed | kBlowUpStateProxListed));
    b->itemType = -1;
    return b;
}

// Makes an object that shares the source's data but gets a special of its own, so that it can be
// moved and hidden alone. ownsData is not set here, so the shared block stays with the source.
GizmoBase* BlowUpManager::CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* at, uint16_t,
                                     uint16_t yaw, uint16_t, void*) {
    BlowUp* from = BlowUp_From(source);
    if (!world || !from)
        return nullptr;
    BlowUp* b = BlowUp_From(AddGizmo(world, at, yaw, 0));
    if (!b)
        return nullptr;
    b->data = from->data;
    b->special = from->special;
    b->midpoint = from->midpoint;
    b->boundsMin = from->boundsMin;
    b->boundsMax = from->boundsMax;
    b->decalPos = from->decalPos;
    b->decalTiltA = from->decalTiltA;
    b->decalTiltB = from->decalTiltB;
    b->decalYaw = from->decalYaw;
    b->decalJitter = from->decalJitter;
    // The listed bit is not taken over, because the clone is not linked yet and ProxRemove on an
    // unlinked object would move the ends of the list.
    b->state = uint16_t(from->state & 0x7FF & ~kBlowUpStateProxListed);
    b->itemType = from->itemType;
    b->respawnTimer = from->respawnTimer;
    b->decalGrow = from->decalGrow;
    b->hitsLeft = from->hitsLeft;
    b->losIndex = from->losIndex;
    SpellItLink_SetName(&b->spellItLink.link, from->spellItLink.link.name);
    b->spellItLink.position = from->spellItLink.position;
    b->special = nullptr;
    if (b->data && b->data->special) {
        if (auto* list = static_cast<ZuboSpecialList*>(world->specialList)) {
            QoMtx m;
            QoMtxSetRotY(&m, yaw);
            if (at) {
                m.m[3][0] = at->x;
                m.m[3][1] = at->y;
                m.m[3][2] = at->z;
            }
            // ownsSpecial makes the destructor give the new special back. If Add fails the clone
            // goes on without one, and OnObjectHit then passes it over.
            if (ZuboSpecial* s = list->Add(b->data->special, &m, b, 0)) {
                s->SetAnimHold(1);
                b->special = s;
                b->ownsSpecial = 1;
            }
        }
    }
    b->flags |= kGizmoVisible | kGizmoActive;
    b->state =
        uint16_t(b->state & ~(kBlowUpStateBlown | kBlowUpStateProxArmed | kBlowUpStateProxListed));
    b->itemType = -1;
    return b;
}

int BlowUpManager::GetSectionVersion() { return kBlowUpSectionVersion; }

void BlowUpManager::ResetForLoad(WorldInfo* w) {
    // Emptied before the search, so a level without this special does not keep a handle from the
    // level before.
    BlowUps_DefaultDecal = {};
    if (w && w->levelScene)
        QoSpecialFind(w->levelScene, &BlowUps_DefaultDecal, "DefaultDecal");
}

void BlowUpManager::PostLoad(WorldInfo* world) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        BlowUp* b = BlowUp_OfManaged(g);
        if (!b)
            continue;
        // Unlinking comes before the bits are cleared, because ProxRemove does nothing for an
        // object whose listed bit is off.
        ProxRemove(b);
        b->state = uint16_t(b->state & ~(kBlowUpStateProxArmed | kBlowUpStateProxListed));
        if (b->Flags() & kBlowUpProximityKinds)
            b->state |= kBlowUpStateProxArmed;
        if (!b->templateGizmo && b->data) {
            b->data->soundHandle = -1;
            b->special = b->data->special;
        }
        b->UpdateBounds();
        SpellItLink_Resolve(&b->spellItLink.link, world);
    }
    // Asks the next Update for one pass that places the decals of the loaded objects.
    managerFlags |= 1;
}

void BlowUpManager::CollectSounds(WorldInfo*, int32_t* list, int32_t* count, int max) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (const BlowUp* b = BlowUp_OfManaged(g))
            if (b->data && b->data->soundSample != -1)
                IdList_AddUnique(list, count, max, b->data->soundSample);
}

// Clones use the data block their source owns, so they are removed along with it; otherwise they
// would be left pointing at freed memory. A clone itself has a template and leaves at the first
// test.
void BlowUpManager::OnGizmoRemoved(GizmoBase* gizmo) {
    BlowUp* source = BlowUp_From(gizmo);
    if (!source || source->templateGizmo || gizmo->manager != this || !source->data)
        return;
    // The scan starts again from the head after each removal, because RemoveGizmo changes the list
    // being walked.
    for (;;) {
        GizmoBase* victim = nullptr;
        for (GizmoBase* g = gizmos.Head(); g && !victim; g = g->Next()) {
            const BlowUp* b = BlowUp_OfManaged(g);
            if (b && b != source && b->templateGizmo && b->data == source->data)
                victim = g;
        }
        if (!victim)
            break;
        RemoveGizmo(victim, 0);
    }
}

void BlowUpManager::OnGizmoDeleted(GizmoBase* gizmo) {
    if (BlowUp* b = BlowUp_From(gizmo))
        ProxRemove(b);
}

// hit is taken as an Entity pointer and compared by identity with the bodies of the active list.
// Returns 1 when a shootable object here has that body, even if the hit did not break it.
int BlowUpManager::OnObjectHit(WorldInfo* w, void* hit, void*) {
    if (!hit)
        return 0;
    for (auto* n = activeList.Head(); n; n = BlowUp_NextTarget(n)) {
        BlowUp* b = BlowUp_OfManaged(n->value);
        if (!b || !b->special || !(b->flags & kGizmoVisible) || !(b->flags & kGizmoActive) ||
            !(b->Flags() & kBlowUpShootable))
            continue;
        if (b->Body() && b->Body() == static_cast<Entity*>(hit)) {
            b->Hit(w);
            return 1;
        }
    }
    return 0;
}

// Draws the special from the object's data at a given place. With an active attachment the
// attachment decides the place and at is not used.
int BlowUpManager::PlaceGizmo(GizmoBase* gizmo, const QoVec* at, int ax, int ay, int az, float,
                              int colour, int, float) {
    BlowUp* b = BlowUp_From(gizmo);
    const QoHSpecial* h = b ? BlowUpDataHandle(b->data) : nullptr;
    if (!h || !at)
        return 0;
    QoMtx m;
    Gizmo_MtxFromAngles(&m, uint16_t(ax), uint16_t(ay), uint16_t(az));
    if (b->IsAttachmentActive()) {
        QoVec placed;
        b->ApplyAttachment(&m, &placed, 0);
    } else {
        m.m[3][0] += at->x;
        m.m[3][1] += at->y;
        m.m[3][2] += at->z;
    }
    // The top byte of colour is the opacity: 0x80000000 gives 128 / 255, about 0.5. The unsigned
    // cast keeps the shift from carrying the sign bit down.
    QoRndrDrawInstanceFaded(h, &m, float(uint32_t(colour) >> 24) / 255.0f, 0);
    return 1;
}

void BlowUpManager::Update(WorldInfo* world, float dt) {
    // Decals of all objects are placed once after a load. Later, in builder levels, one broken
    // object is done per frame, which keeps the cost of a frame at one placement.
    if (managerFlags & 1) {
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
            if (BlowUp* b = BlowUp_OfManaged(g))
                b->PlaceDecal(1);
        managerFlags &= ~1u;
    } else if (BlowUp_InBuilderLevel(world)) {
        int32_t eligible = 0;
        BlowUp* chosen = nullptr;
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
            BlowUp* b = BlowUp_OfManaged(g);
            if (!b || !b->IsBlownUp() || (b->Flags() & kBlowUpNoDecal) || !b->data ||
                !b->data->decal.instance)
                continue;
            // decalTurn counts within the eligible objects. With three of them the turns go 0, 1,
            // 2 and back to 0. If their number falls to the turn or below, none is chosen in that
            // frame and the turn starts over.
            if (eligible == decalTurn)
                chosen = b;
            ++eligible;
        }
        if (chosen)
            chosen->PlaceDecal(0);
        ++decalTurn;
        if (decalTurn >= eligible)
            decalTurn = 0;
    }
    const int32_t frame = world ? world->frameCounter : 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        BlowUp* b = BlowUp_OfManaged(g);
        if (!b)
            continue;
        if (b->state & kBlowUpStateDecalGrowing) {
            b->decalGrow -= dt;
            if (b->decalGrow <= 0.0f) {
                b->decalGrow = 0.0f;
                b->state = uint16_t(b->state & ~kBlowUpStateDecalGrowing);
            }
        }
        const bool active = (b->flags & kGizmoActive) != 0;
        // Inactive with a timer above 0 means waiting to respawn. Inactive without one means gone
        // for good, and such an object skips the ambient effects too.
        if (!active && b->respawnTimer > 0.0f) {
            b->respawnTimer -= dt;
            // In the last stretch of the wait the object shows for three frames and hides for
            // three, by the frame counter modulo 6. When the timer runs out Respawn takes over and
            // show stays 1.
            if (b->respawnTimer <= kBlowUpBlinkTime) {
                int32_t show = 1;
                if (b->respawnTimer <= 0.0f)
                    b->Respawn();
                else
                    show = (frame % 6) < 3 ? 1 : 0;
                if (!(b->Flags() & kBlowUpNoFlash))
                    b->SetVisible(show);
            }
        } else if (!active) {
            continue;
        }
        if (b->data)
            for (int16_t t : b->data->ambientEffects)
                if (t != -1) {
                    const VuVec* at = reinterpret_cast<const VuVec*>(&b->midpoint);
                    Particles_EmitRotated(t, at, 60, dt, 0, 0, nullptr);
                }
    }
}

// One sparkle on the candidate: a point on or near the object found by a
// ray (from the camera in camera mode, else from above).
static void BlowUpSparkle(BlowUp* b, int32_t type) {
    const float r = b->data ? b->data->radius : 0.0f;
    // Even in distance and not in area, so the points lie denser towards the middle.
    const float dist = float(Rand16()) / 65535.0f * r;
    const int angle = Rand16();
    QoVec start, ray;
    if (BlowUps_SparkleCameraMode) {
        QoMtx rz, ry, m;
        // The offset is turned by the random angle about z and then by the camera's yaw, which
        // spreads the points over an upright disc facing the camera.
        QoMtxSetRotZ(&rz, angle);
        QoMtxSetRotY(&ry, GameCam_Main.yaw);
        QoMtxMul(&m, &rz, &ry);
        const QoVec off = {dist, 0.0f, 0.0f};
        QoVec turned;
        QoVecMtxRotate(&turned, &off, &m);
        const QoVec target = {b->midpoint.x + turned.x, b->midpoint.y + turned.y,
                              b->midpoint.z + turned.z};
        start = GameCam_Main.eye;
        // Half as long again as the way to the target, so a surface somewhat behind that point is
        // still reached.
        ray = {(target.x - start.x) * 1.5f, (target.y - start.y) * 1.5f,
               (target.z - start.z) * 1.5f};
        if (WorldRayCast(&start, &ray, 0.0f, nullptr, 31, 0xFFFF) == kWorldRayMiss)
            return;
    } else {
        // Starts two radii above the midpoint: with a radius of 2 the ray runs from 4 above it to
        // 6 below.
        start = {b->midpoint.x + QoSinAng(angle) * dist, b->midpoint.y + 2.0f * r,
                 b->midpoint.z + QoCosAng(angle) * dist};
        ray = {0.0f, -10.0f, 0.0f};
        if (WorldRayCast(&start, &ray, 0.0f, nullptr, 31, 0xFFFF) == kWorldRayMiss)
            return;
    }
    // Something else may be in the way, and then there is no sparkle this time. For an object
    // without a body, whatever the ray hit is accepted.
    Entity* body = b->Body();
    if (body && WorldRayCast_GetHitEntityAny() != body)
        return;
    // After a hit, ray is read as the offset from start to the point that was hit.
    const QoVec hitAt = {start.x + ray.x, start.y + ray.y, start.z + ray.z};
    Particles_EmitRotated(type, reinterpret_cast<const VuVec*>(&hitAt), 1, 0.0f, 0, 0, nullptr);
}

// The order of steps matters: triggered objects are hit first, the wanted flags follow from the
// result, SyncActiveList runs on those, and then the proximity list is matched to
// kGizmoInActiveList.
void BlowUpManager::PostUpdate(WorldInfo* world, float dt) {
    BlowUp* candidates[kBlowUpSparkleCandidates];
    int32_t n = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        // Cleared here and set again below for objects still standing, so a broken one drops out
        // without further work.
        g->flags = uint16_t(g->flags & ~kGizmoWantsActive);
        BlowUp* b = BlowUp_OfManaged(g);
        if (!b || !(b->flags & kGizmoActive))
            continue;
        // The first 16 shiny, drawn objects in list order can sparkle; later ones are left out for
        // this frame.
        if (n < kBlowUpSparkleCandidates && (b->Flags() & kBlowUpShiny) && b->special &&
            b->special->sceneObject && (b->special->sceneObject->sceneFlags & SceneObject::kDrawn))
            candidates[n++] = b;
        // The trigger bit stays set until the object breaks, so one with three hits left takes a
        // hit per frame and breaks in the third.
        if ((b->state & kBlowUpStateProxTriggered) && !(b->state & kBlowUpStateDestroyed))
            b->Hit(world);
        if (!(b->state & kBlowUpStateDestroyed)) {
            b->flags |= kGizmoWantsActive;
            if (b->Flags() & kBlowUpProximityKinds)
                b->state |= kBlowUpStateProxArmed;
        }
    }
    SyncActiveList();
    // The proximity list: the armed standing objects.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (BlowUp* b = BlowUp_OfManaged(g)) {
            const bool wanted = (b->state & kBlowUpStateProxArmed) &&
                                (b->flags & kGizmoInActiveList) &&
                                (b->Flags() & kBlowUpProximityKinds);
            if (wanted)
                ProxAdd(b);
            else
                ProxRemove(b);
        }
    const LevelData* level = world ? world->level : nullptr;
    const int32_t area = level && level->area && (level->area->flags & 1) ? 1 : 0;
    const int32_t type = BlowUps_SparkleTypes[area];
    if (n > 0 && type != -1) {
        // The + 1 keeps the index below n: for n = 3 the divisor is 21846 and the largest random
        // value, 65535, gives 2, while 21845 would give 3.
        BlowUp* pick = candidates[Rand16() / (0xFFFF / n + 1)];
        // The rate grows with the number of candidates, but a frame makes one sparkle at most.
        if (RandomEventCount(10.0f * float(n), dt) > 0)
            BlowUpSparkle(pick, type);
    }
}

void BlowUpManager::Draw(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        BlowUp* b = BlowUp_OfManaged(g);
        if (!b)
            continue;
        // An attached object is moved here, just before drawing, and midpoint follows its special
        // so that effects and the decal test below use the new place.
        if (b->special && b->IsAttachmentActive()) {
            QoMtx m;
            Gizmo_MtxFromAngles(&m, b->angleX, b->angleY, b->angleZ);
            QoVec placed = b->midpoint;
            b->ApplyAttachment(&m, &placed, 0);
            b->midpoint = {m.m[3][0], m.m[3][1], m.m[3][2]};
            b->special->SetWorldMatrix(&m);
        }
        if (!b->IsBlownUp() || (b->Flags() & kBlowUpNoDecal) || !b->data ||
            !b->data->decal.instance)
            continue;
        const float h = std::fabs(b->boundsMax.y - b->boundsMin.y);
        // Outside builder levels the decal is left out when it lies more than one object height
        // below the midpoint: a box 2 high with a drop of 2.5 shows none.
        const float drop = b->midpoint.y - b->decalPos.y;
        if (!BlowUp_InBuilderLevel(Gizmo_GetWorld(b)) && drop > h)
            continue;
        QoMtx yaw, tiltZ, tiltY, a, m;
        QoMtxSetRotY(&yaw, int(b->decalYaw & 0xFFFF));
        QoMtxSetRotZ(&tiltZ, int(b->decalTiltA & 0xFFFF));
        QoMtxSetRotY(&tiltY, int(b->decalTiltB & 0xFFFF));
        QoMtxMul(&a, &yaw, &tiltZ);
        QoMtxMul(&m, &a, &tiltY);
        // At the break decalGrow is 0.035 and the size about 0, at 0.0175 it is half, and at 0 it
        // is the full decalScale plus the object's own jitter.
        const float s = (b->decalJitter + b->data->decalScale) * (1.0f - b->decalGrow * 28.571428f);
        QoMtxScale3x3(&m, s);
        m.m[3][0] = b->decalPos.x;
        m.m[3][1] = b->decalPos.y;
        m.m[3][2] = b->decalPos.z;
        QoSpecialDraw(&b->data->decal, &m, 0);
    }
}

// ---- Progress ----------------------------------------------------------------

void BlowUps_ResetProgress(WorldInfo*, void* progress) {
    // The 2 goes with the array order in StoreProgress, where active and visible come first.
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

void* BlowUpManager::CreateProgress(WorldInfo*) {
    // The arrays hold one bit per gizmo. Without gizmos there is no record; StoreProgress then
    // returns at once and RestoreProgress leaves what Init set.
    const int32_t n = gizmos.GetCount();
    if (n <= 0)
        return nullptr;
    return GizmoProgress_CreateArrays(kBlowUpProgressArrays, n);
}

// A gizmo is known only by its place in the list, so i also counts gizmos that are not a BlowUp,
// and RestoreProgress has to meet the same gizmos in the same order.
void BlowUpManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    BlowUps_ResetProgress(world, record);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const BlowUp* b = BlowUp_OfManaged(g);
        const uint16_t st = b ? b->state : 0;
        const int32_t bits[kBlowUpProgressArrays] = {
            (g->flags & kGizmoActive) ? 1 : 0, (g->flags & kGizmoVisible) ? 1 : 0,
            (st & kBlowUpStateDestroyed) ? 1 : 0, (st & kBlowUpStateBlown) ? 1 : 0};
        for (int32_t k = 0; k < kBlowUpProgressArrays; ++k)
            if (GizmoProgressItem* item = record->Item(k))
                item->SetBit(i, bits[k]);
    }
}

void BlowUpManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        // Init gives a fresh object first, with or without a record, and the stored bits then
        // overwrite what they cover. hitsLeft and respawnTimer are not in the record, so they keep
        // the values from Init.
        g->Init(world);
        BlowUp* b = BlowUp_OfManaged(g);
        if (!record || !b)
            continue;
        GizmoProgressItem* items[kBlowUpProgressArrays];
        for (int32_t k = 0; k < kBlowUpProgressArrays; ++k)
            items[k] = record->Item(k);
        if (items[0])
            b->flags =
                uint16_t(items[0]->GetBit(i) ? b->flags | kGizmoActive : b->flags & ~kGizmoActive);
        // Goes through SetVisible and not the flag alone, so that the scene object follows.
        if (items[1])
            b->SetVisible(items[1]->GetBit(i));
        if (items[2])
            b->state = uint16_t(items[2]->GetBit(i) ? b->state | kBlowUpStateDestroyed
                                                    : b->state & ~kBlowUpStateDestroyed);
        if (items[3])
            b->state = uint16_t(items[3]->GetBit(i) ? b->state | kBlowUpStateBlown
                                                    : b->state & ~kBlowUpStateBlown);
    }
    decalTurn = 0;
}

// ---- Registration and the helpers -----------------------------------------------

void GizBlowUp_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Blowup";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = BlowUps_CreateManager;
    desc->callbacks.progressDefaults = BlowUps_ResetProgress;
    desc->callbacks.flags = 0x49C0;
    // BlowUps_CreateManager and BlowUps_GetManager read this slot, so it has to be set before a
    // manager is made or looked up.
    Gizmo_LinkedKindIndex[2] = kind;
    BlowUp_GizmoStateReader = BlowUpStateOf;
}

// Plays the destruction of a template at a point through a short-lived object that borrows the
// template's data, takes a Hit and is deleted again.
void BlowUps_BlowUpAt(WorldInfo* world, GizmoBase* templateRef, const QoVec* point) {
    BlowUp* from = BlowUp_From(templateRef);
    BlowUpManager* m = BlowUps_GetManager(world);
    if (!world || !from || !point || !m)
        return;
    BlowUp* b = BlowUp_From(m->CreateGizmo(world, point, 0));
    if (!b)
        return;
    b->manager = m;
    // UpdateBounds is not called for this object, so midpoint, where the effects and the blast
    // start, is set by hand.
    b->midpoint = *point;
    b->templateGizmo = from;
    b->data = from->data;
    b->flags |= kGizmoActive;
    b->Hit(world);
    b->flags = uint16_t(b->flags & ~(kGizmoActive | kGizmoVisible));
    // Takes the object out of the proximity list while its manager is still at hand; after the
    // pointer is cleared the destructor no longer does this.
    m->OnGizmoDeleted(b);
    // The borrowed pointers are let go before the delete, so the destructor finds no data and no
    // manager to act on and the template keeps its block.
    b->templateGizmo = nullptr;
    b->data = nullptr;
    b->manager = nullptr;
    delete b;
}

// Measures from position, not midpoint, and passes over broken and inactive objects. Distances
// stay squared: with a reach of 3 the limit starts at 9, so an object exactly 3 away still counts,
// and of two equally near the later one in the list wins.
BlowUp* BlowUps_FindNearest(WorldInfo* world, const QoVec* point, float reach) {
    BlowUpManager* m = BlowUps_GetManager(world ? world : WorldInfo_Current);
    // A negative reach is refused here, since its square would pass for that of a positive one.
    if (!m || !point || reach < 0.0f)
        return nullptr;
    BlowUp* best = nullptr;
    float bestSq = reach * reach;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        BlowUp* b = BlowUp_OfManaged(g);
        if (!b || b->IsBlownUp() || !(b->flags & kGizmoActive))
            continue;
        const float dx = b->position.x - point->x, dy = b->position.y - point->y,
                    dz = b->position.z - point->z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d <= bestSq) {
            bestSq = d;
            best = b;
        }
    }
    return best;
}
